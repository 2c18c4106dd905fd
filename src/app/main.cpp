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
#include <cstdlib>
#include <tuple>

namespace {
#ifdef SIGXFSZ
extern "C" void onFileSizeLimit(int) {}
#endif

// While the application object is made, a window system that is named but does not answer (a DISPLAY
// whose server is gone) ends the program through a fatal message and an abort; it is said in words first
// and ends with a failure status instead. The toolkit's other messages of that moment are held, and
// follow that sentence, or go to the earlier handler once the application object stands.
struct Connecting {
    QtMessageHandler previous = nullptr;
    QList<std::tuple<QtMsgType, QString, QString>> held; // type, category, text
};
Connecting connecting;

void whileConnecting(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        connecting.held.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
        return;
    }
    std::fprintf(stderr, "kellmark: the window system could not be reached.\n");
    for (const auto &[heldType, category, text] : connecting.held) std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    std::_Exit(1);
}

void connected()
{
    qInstallMessageHandler(connecting.previous);
    for (const auto &[type, category, text] : connecting.held) {
        const QByteArray name = category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, name.isEmpty() ? nullptr : name.constData());
        qt_message_output(type, context, text);
    }
    connecting.held.clear();
}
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

    connecting.previous = qInstallMessageHandler(whileConnecting);
    QApplication app(argc, argv);
    connected();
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
