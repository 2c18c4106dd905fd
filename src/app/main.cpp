// Entry point: the command line, the application object, the style sheet, the main window, the event loop.
#include "app/appicon.h"
#include "app/elskogui.h"
#include "app/startoptions.h"
#include "run/processgroup.h"
#include "ui/theme.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QThreadPool>

#include <csignal>
#include <cstdio>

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
    // From the start, before any run: a process that a calculator leaves behind in a session of its own
    // is adopted here when its parent goes, so that the run's end finds it and ends it.
    ProcessGroup::adoptOrphans();
    // Help and version are answered before the window system is reached, so they need no display.
    QStringList given;
    for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    const startoptions::Ask early = startoptions::read(given).ask;
    if (early != startoptions::Ask::Window && early != startoptions::Ask::Error)
        startoptions::answer(argc, argv, early);
    // The application object aborts when the window system cannot be reached: said in words first.
    const QString noDisplay = startoptions::missingDisplay(given, QProcessEnvironment::systemEnvironment());
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "kellmark: %s\n", qPrintable(noDisplay));
        return 1;
    }

    QApplication app(argc, argv);
    // Read again without the toolkit's own options, which the application object has taken.
    const startoptions::Start start = startoptions::read(QCoreApplication::arguments());
    if (start.ask == startoptions::Ask::Error) {
        std::fprintf(stderr, "kellmark: %s\nTry 'kellmark --help'.\n", qPrintable(start.error));
        return 1;
    }
    // Wayland compositors and task switchers find the entry, and with it the icon, by this id.
    QGuiApplication::setDesktopFileName(QLatin1String(appicon::DESKTOP_ID));
    app.setWindowIcon(appicon::windowIcon());
    app.setStyleSheet(theme::applicationSheet());
    int status = 0;
    {
        ElskoGUI window;
        window.show();
        // After the restore, exactly as if browsed: the detection beside it and the proposed result path.
        if (!start.file.isEmpty()) window._open_pgn(start.file);
        status = app.exec();
    }
    // The windows told their workers to stop as they went; those end here, before the fonts and images
    // they may still be using go with the application object.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
