// The built program itself, started as a user starts it: what the test processes set up for
// themselves (an ignored signal, a settings location) must not stand in for what the program does.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define KELLMARK_HAVE_XLIB 1
#endif

namespace {

// Whether the process `pid` ignores or catches `signal`, from the SigIgn and SigCgt masks of
// /proc/<pid>/status: either way the signal no longer ends it.
bool handles(pid_t pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigIgn:") && !line.startsWith("SigCgt:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        if (ok && (mask >> (signal - 1) & 1) != 0) return true;
    }
    return false;
}

// Starts the program with the offscreen platform, or on `display` with the X11 one, in a settings and
// cache location of its own, with the signal's default action and files limited to `fileSizeLimit` bytes.
pid_t startProgram(const QString &home, const QByteArray &display, rlim_t fileSizeLimit)
{
    const QByteArray program = QByteArrayLiteral(KELLMARK_APP);
    const QByteArray config = QFile::encodeName(home + QStringLiteral("/config"));
    const QByteArray cache = QFile::encodeName(home + QStringLiteral("/cache"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The test's own locations, never the user's.
        ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        if (display.isEmpty()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::setenv("DISPLAY", display.constData(), 1);
        }
        // Started with the signal's default action, whatever this process set.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execl(program.constData(), "kellmark", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Waits up to `ms` for `pid` to end; true with its `status` when it has.
bool waitForEnd(pid_t pid, int &status, int ms)
{
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QTest::qSleep(20))
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    // Under a file-size limit, a write past it raises SIGXFSZ, whose default action ends the process
    // without a word. The program handles it, so the write fails with "File too large" instead and the
    // save's error box shows it.
    void fileSizeLimitDoesNotEndTheProgram()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/status"))) QSKIP("no /proc to read the signal mask from");
        QTemporaryDir home;
        const pid_t pid = startProgram(home.path(), QByteArray(), 4096);
        QVERIFY(pid > 0);
        int status = 0;
        bool handled = false;
        bool ended = false;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            if ((handled = handles(pid, SIGXFSZ))) break;
            QTest::qSleep(20);
        }
        if (!ended && handled) {
            // Sent now, the signal is dropped or caught; left at its default, it would end the program.
            ::kill(pid, SIGXFSZ);
            ended = waitForEnd(pid, status, 1000);
        }
        if (!ended) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
        }
        QVERIFY2(!ended, "the program ended before it was stopped");
        QVERIFY2(handled, "the program leaves SIGXFSZ at its default action");
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }

    // The whole way, on a display of its own: the window is closed as a window manager closes it, and
    // the close stores the settings, a file larger than the limit. The write fails, which the store does
    // not report, and the program ends normally instead of being killed by the signal.
    void closingUnderFileSizeLimitEndsNormally()
    {
#ifndef KELLMARK_HAVE_XLIB
        QSKIP("built without the X11 client headers");
#else
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) QSKIP("no Xvfb");
        void *x11 = ::dlopen("libX11.so.6", RTLD_NOW);
        if (!x11) QSKIP("no libX11");
        const auto resolve = [x11](const char *name) { return ::dlsym(x11, name); };
        const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(resolve("XOpenDisplay"));
        const auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(resolve("XCloseDisplay"));
        const auto queryTree = reinterpret_cast<decltype(&XQueryTree)>(resolve("XQueryTree"));
        const auto wmName = reinterpret_cast<decltype(&XGetWMName)>(resolve("XGetWMName"));
        const auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(resolve("XInternAtom"));
        const auto sendEvent = reinterpret_cast<decltype(&XSendEvent)>(resolve("XSendEvent"));
        const auto flush = reinterpret_cast<decltype(&XFlush)>(resolve("XFlush"));
        const auto xfree = reinterpret_cast<decltype(&XFree)>(resolve("XFree"));
        QVERIFY(openDisplay && closeDisplay && queryTree && wmName && internAtom && sendEvent && flush && xfree);

        // A display of its own, whose number the server writes once it listens.
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1024x768x24")});
        QVERIFY(server.waitForStarted());
        QByteArray number;
        for (QDeadlineTimer deadline(20000); !number.endsWith('\n') && !deadline.hasExpired();)
            if (server.waitForReadyRead(100)) number += server.readAllStandardOutput();
        if (!number.endsWith('\n')) QSKIP("Xvfb did not start");
        const QByteArray display = ':' + number.trimmed();
        Display *dpy = openDisplay(display.constData());
        QVERIFY(dpy);

        QTemporaryDir home;
        // The settings the close writes take a few hundred bytes.
        const pid_t pid = startProgram(home.path(), display, 64);
        QVERIFY(pid > 0);

        // The main window, by its title, once the program has made it.
        Window window = 0;
        int status = 0;
        bool ended = false;
        for (QDeadlineTimer deadline(30000); !window && !deadline.hasExpired() && !ended; QTest::qSleep(50)) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            Window root = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            if (!queryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) continue;
            for (unsigned int i = 0; i < count && !window; ++i) {
                // The title as Qt sets it, in UTF-8.
                XTextProperty name{};
                if (wmName(dpy, children[i], &name) && name.value) {
                    if (QByteArray(reinterpret_cast<const char *>(name.value), int(name.nitems)).startsWith("Kellmark"))
                        window = children[i];
                    xfree(name.value);
                }
            }
            if (children) xfree(children);
        }
        if (window) {
            // What a window manager sends when the user clicks the close button.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = internAtom(dpy, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(internAtom(dpy, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            sendEvent(dpy, window, False, NoEventMask, &event);
            flush(dpy);
            ended = waitForEnd(pid, status, 30000);
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        closeDisplay(dpy);
        server.terminate();
        server.waitForFinished();
        QVERIFY2(window, "the program showed no window");
        QVERIFY2(ended, "the program did not end after its window was closed");
        QVERIFY2(!WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ, "the program was killed by SIGXFSZ");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The settings (the geometry alone is longer than the limit) were not written whole: nothing at the
        // store's path, or no more than the limit let through. The exit above is the point of the test.
        const QFileInfo stored(home.filePath(QStringLiteral("config/Nimbrel/Kellmark.conf")));
        QVERIFY2(!stored.exists() || stored.size() <= 64, qPrintable(QString::number(stored.size())));
#endif
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
