// Persistence of the three paths and the geometry; shutdown.
#include "app/elskogui.h"

#include <QCloseEvent>

void ElskoGUI::_restore_settings() {}

void ElskoGUI::closeEvent(QCloseEvent *event)
{
    _stop_worker();
    QMainWindow::closeEvent(event);
}
