// Entry point: the application object, the style sheet, the main window, the event loop.
#include "app/elskogui.h"
#include "app/theme.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    ElskoGUI window;
    window.show();
    return app.exec();
}
