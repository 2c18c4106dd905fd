// Entry point: the application object, the style sheet, the main window, the event loop.
#include "app/appicon.h"
#include "app/elskogui.h"
#include "app/theme.h"

#include <QApplication>

#include <csignal>

namespace {
#ifdef SIGXFSZ
extern "C" void onFileSizeLimit(int) {}
#endif
} // namespace

int main(int argc, char **argv)
{
#ifdef SIGXFSZ
    // A write past the file-size limit would end the process without a word. With the signal caught
    // (and nothing done), the write fails with "File too large" and the save reports it, as when the
    // signal is ignored; unlike an ignored signal, a caught one is back to its default action in the
    // calculator that a run starts, so its own writes past the limit end it as they would anywhere.
    std::signal(SIGXFSZ, onFileSizeLimit);
#endif
    QApplication app(argc, argv);
    // Wayland compositors and task switchers find the entry, and with it the icon, by this id.
    QGuiApplication::setDesktopFileName(QLatin1String(appicon::DESKTOP_ID));
    app.setWindowIcon(appicon::windowIcon());
    app.setStyleSheet(theme::QSS);
    ElskoGUI window;
    window.show();
    return app.exec();
}
