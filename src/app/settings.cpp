// Persistence of the three paths and the window geometry; shutdown.
#include "app/elskogui.h"
#include "common/textfile.h"

#include <QCloseEvent>
#include <QLineEdit>

void ElskoGUI::_restore_settings()
{
    // Setting the PGN field first runs the Elsko detection, which the stored Elsko and result paths
    // then override.
    for (const QString &key : FIELD_KEYS) {
        const QString value = settings.value(QStringLiteral("file_") + key, QString()).toString();
        if (!value.isEmpty()) _fle.value(key)->setText(value);
    }

    const QString result = _fle.value(QStringLiteral("out_txt"))->text().trimmed();
    if (!result.isEmpty() && textfile::isRegularFile(result)) _load_from_rating_file(result);

    const QVariant geometry = settings.value(QStringLiteral("geometry"));
    if (geometry.metaType().id() == QMetaType::QByteArray) {
        const QByteArray block = geometry.toByteArray();
        if (!block.isEmpty()) restoreGeometry(block);
    }
}

void ElskoGUI::closeEvent(QCloseEvent *event)
{
    for (const QString &key : FIELD_KEYS) {
        settings.setValue(QStringLiteral("file_") + key, _fle.value(key)->text());
    }
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.sync();

    // The paths are stored before a run is stopped, so they survive however the stop goes.
    _stop_worker();
    QMainWindow::closeEvent(event);
}
