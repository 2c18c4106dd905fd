// The engine list: filled from the PGN's tags or from a rating text, offered in every anchor row.
#include "anchors/anchorpanel.h"
#include "app/elskogui.h"
#include "common/codepoint.h"
#include "common/paths.h"
#include "i18n/catalogue.h"
#include "inputs/enginenames.h"
#include "inputs/filepanel.h"
#include "inputs/pgnscan.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

void ElskoGUI::_load_engines_pgn()
{
    // A second press while the names are read stops the read: the list stays as it was.
    if (_engines_load) {
        _cancel_engines_load();
        status->showMessage(i18n::tr("status_engines_stopped"));
        return;
    }
    const QString path = _field_path(QStringLiteral("pgn"));
    if (!paths::isRegularFile(path)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"), i18n::tr("dlg_pgn_missing_d"));
        return;
    }
    // Read on a worker: a PGN of gigabytes takes seconds, in which the window goes on answering.
    auto control = std::make_shared<enginenames::ScanControl>();
    _engines_load = control;
    const quint64 mine = ++_engines_load_generation;
    _engines_load_file = paths::baseName(path);
    _engines_load_size = QFileInfo(path).size();
    _engines_load_status = status->currentMessage();
    _anchor_panel->showEnginesLoading(true);
    if (!_engines_progress) {
        _engines_progress = new QTimer(this);
        _engines_progress->setInterval(100);
        connect(_engines_progress, &QTimer::timeout, this, &ElskoGUI::_show_engines_progress);
    }
    _show_engines_progress();
    _engines_progress->start();

    QPointer<ElskoGUI> self(this);
    QThreadPool::globalInstance()->start([self, control, mine, path] {
        auto harvest = std::make_shared<const enginenames::Harvest>(enginenames::pgnNamesSettled(path, *control));
        if (control->stop) return;
        // Handed over on the GUI thread, where `self` is read: dropped when the window is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mine, harvest] {
                if (self) self->_take_engines(mine, *harvest);
            },
            Qt::QueuedConnection);
    });
}

void ElskoGUI::_show_engines_progress()
{
    if (!_engines_load) return;
    const qint64 scanned = _engines_load->scanned.load(std::memory_order_relaxed);
    const qint64 percent = _engines_load_size > 0 ? std::min<qint64>(99, scanned * 100 / _engines_load_size) : 0;
    status->showMessage(i18n::tr("status_engines_reading", {{"file", _engines_load_file}, {"pct", percent}}));
}

void ElskoGUI::_end_engines_load()
{
    _engines_load.reset();
    ++_engines_load_generation;
    if (_engines_progress) _engines_progress->stop();
    _anchor_panel->showEnginesLoading(false);
}

void ElskoGUI::_cancel_engines_load()
{
    if (!_engines_load) return;
    _engines_load->stop = true;
    _end_engines_load();
}

void ElskoGUI::_take_engines(quint64 generation, const enginenames::Harvest &harvest)
{
    // A read stopped, or followed by a newer one, is dropped whole: the list is never half built.
    if (!_engines_load || generation != _engines_load_generation) return;
    _end_engines_load();
    if (!harvest.ok()) {
        // A failed read changes nothing, the status included.
        status->showMessage(_engines_load_status);
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_pgn_err"), harvest.error);
        return;
    }
    _set_engines(harvest.names);
    const qint64 n = harvest.names.size();
    QString text = i18n::tr(harvest.changing ? "status_engines_changing" : "status_engines", {{"n", n}});
    if (harvest.longLines > 0) text += u' ' + i18n::tr("status_long_lines", {{"n", harvest.longLines}});
    status->showMessage(text);
}

void ElskoGUI::_load_from_rating_file(const QString &path)
{
    const enginenames::Harvest harvest = enginenames::ratingNamesFromFile(path);
    if (!harvest.ok() || harvest.names.isEmpty()) return;
    _set_engines(harvest.names);
}

void ElskoGUI::_set_engines(const QStringList &engines)
{
    _engines = engines;
    _anchor_panel->setEngines(_engines);
    _last_n_engines = int(_engines.size());
    _file_panel->showEngineCount(_last_n_engines);
}

void ElskoGUI::_add_engines(const QStringList &names)
{
    if (!codepoint::addMissing(_engines, names)) return;
    _anchor_panel->setEngines(_engines);
}
