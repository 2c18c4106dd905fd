// Persistence of the three paths and the window geometry; shutdown.
#include "app/elskogui.h"
#include "app/settingsfile.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "inputs/pathfields.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QFileInfo>
#include <QLineEdit>
#include <QRect>
#include <QStatusBar>

namespace {

// No window system holds a window side longer than this (X11 sizes are 16-bit); corrupt blocks, whose
// numbers are random, nearly always ask for more.
constexpr int MAX_WINDOW_SIDE = 32767;

// Whether a stored geometry block describes a window that can exist. QWidget::restoreGeometry checks only
// the block's magic number and version: it reads the fields of a block cut short as zeros (a 1x1 window)
// and takes any size (a window of 16777215 pixels a side, whose first paint takes minutes). The fields are
// those that saveGeometry writes; a block of another form is left for Qt to reject.
bool plausibleGeometry(const QByteArray &block)
{
    QDataStream in(block);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    in >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen;
    if (major > 1) {
        qint32 screenWidth = 0;
        in >> screenWidth;
    }
    QRect geometry = normal;
    if (major > 2) in >> geometry;
    if (in.status() != QDataStream::Ok) return false;
    const auto possible = [](const QRect &r) {
        return r.width() > 0 && r.height() > 0 && r.width() <= MAX_WINDOW_SIDE && r.height() <= MAX_WINDOW_SIDE;
    };
    return possible(frame) && possible(normal) && possible(geometry);
}

// The settings key under which path field `key` is stored.
QString pathSettingKey(const QString &key) { return QStringLiteral("file_") + key; }

} // namespace

void ElskoGUI::_restore_settings()
{
    for (const QString &key : FIELD_KEYS) {
        const QString value = settings.value(pathSettingKey(key), QString()).toString();
        if (!value.isEmpty()) _fle.value(key)->setText(value);
    }
    // The stored paths were the user's choice last time, except what Kellmark itself would put there:
    // the bundled calculator (_elsko_replaceable() knows it) and the result proposed beside the PGN.
    const QString pgn = _fle.value(QStringLiteral("pgn"))->text();
    const QString proposal = paths::joinPath(paths::dirName(pgn.trimmed()), pathfields::proposedResultName());
    if (_fle.value(QStringLiteral("out_txt"))->text() == proposal) _propose_result(proposal);
    if (!pgn.isEmpty()) _auto_detect_elsko(pgn);

    const QString result = _field_path(QStringLiteral("out_txt"));
    if (!result.isEmpty() && paths::isRegularFile(result)) {
        // A result far beyond any real one is left unread, since reading it would hold up every start.
        const qint64 size = QFileInfo(result).size();
        if (size > textfile::READ_LIMIT) {
            status->showMessage(i18n::tr("status_result_too_large",
                                         {{"file", paths::baseName(result)},
                                          {"size", QString::number(textfile::megabytes(size))},
                                          {"limit", QString::number(textfile::megabytes(textfile::READ_LIMIT))}}));
        } else {
            _load_from_rating_file(result);
        }
    }

    const QVariant geometry = settings.value(QStringLiteral("geometry"));
    if (geometry.metaType().id() == QMetaType::QByteArray) {
        const QByteArray block = geometry.toByteArray();
        if (!block.isEmpty() && plausibleGeometry(block)) restoreGeometry(block);
    }
    _report_settings_store();
}

void ElskoGUI::_report_settings_store()
{
    // Said once, at the start: the store is written only as the window closes, when no one reads the
    // status any more.
    const settingsfile::Guard &guard = _settings_guard;
    const QString limit = QString::number(settingsfile::SIZE_LIMIT >> 20);
    if (guard.tooLarge && !guard.aside.isEmpty()) {
        status->showMessage(i18n::tr("status_settings_too_large", {{"limit", limit}, {"aside", guard.aside}}));
    } else if (guard.tooLarge) {
        status->showMessage(i18n::tr("status_settings_too_large_kept", {{"path", guard.path}, {"limit", limit}}));
    } else if (!guard.path.isEmpty() && !settingsfile::canSave(guard.path)) {
        status->showMessage(i18n::tr("status_settings_unsaved", {{"path", guard.path}}));
    }
}

void ElskoGUI::closeEvent(QCloseEvent *event)
{
    for (const QString &key : FIELD_KEYS) {
        settings.setValue(pathSettingKey(key), _fle.value(key)->text());
    }
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.sync();

    // The paths are stored before a run is stopped, so they survive however the stop goes.
    _cancel_engines_load();
    _stop_worker();
    QMainWindow::closeEvent(event);
}
