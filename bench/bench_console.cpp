// Console throughput: a child floods 100,000 and then 200,000 lines through a real run (Calculate, the
// worker, the console) of the real window, offscreen. Prints the wall times, their ratio, the worst stall
// of the event loop after Calculate has returned (lateness of a 10 ms timer), Calculate's own time, and
// how long after the child's end the last line showed.
// Then the same amount of text (100 MB, or the megabytes given as the first argument) as one line without
// a break and as 1,000,000 ordinary lines, and how long a close takes in the middle of the one line.
#include "app/elskogui.h"
#include "run/elskoworker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>

namespace {

struct Figures {
    qint64 wallMs = 0;     // Calculate to the run's completion handler, every line on screen
    qint64 afterEndMs = 0; // the worker's completion (the child has ended) to the same moment
    // From the return of Calculate on, so not counting Calculate's own time.
    qint64 worstStallMs = 0;
    qint64 startMs = 0;    // Calculate itself, which clears the console of the previous run
    bool complete = false; // every line there, in order
};

QString writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs `tool` to its end; `check` then looks at the console's document.
Figures runTool(ElskoGUI &window, const QString &tool, const std::function<bool(const QTextDocument *)> &check)
{
    window._fle.value(QStringLiteral("elsko"))->setText(tool);

    Figures f;
    QEventLoop loop;
    QElapsedTimer clock;
    std::atomic<qint64> endAt{-1};
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        f.worstStallMs = qMax(f.worstStallMs, now - lastTick - 10);
        lastTick = now;
        if (window.btn_run->isEnabled()) {
            f.wallMs = now;
            f.afterEndMs = now - endAt.load();
            loop.quit();
        }
    });

    clock.start();
    window._run();
    f.startMs = clock.elapsed();
    // The stall clock starts here: Calculate's own time is reported apart.
    lastTick = f.startMs;
    ticker.start();
    if (!window._worker) qFatal("the run did not start");
    // Direct: noted on the worker's thread the moment the child has ended and its output is read.
    QObject::connect(
        window._worker, &ElskoWorker::finished, window._worker, [&](const QString &) { endAt = clock.elapsed(); },
        Qt::DirectConnection);
    loop.exec();
    f.complete = check(window.console->document());
    return f;
}

Figures flood(ElskoGUI &window, const QTemporaryDir &dir, int lines)
{
    const QString tool = writeScript(dir.filePath(QStringLiteral("flood%1").arg(lines)),
                                     "#!/bin/sh\nseq 1 " + QByteArray::number(lines) + "\n");
    return runTool(window, tool, [lines](const QTextDocument *doc) {
        if (doc->blockCount() < lines) return false;
        int expected = 1;
        for (QTextBlock b = doc->begin(); expected <= lines; b = b.next(), ++expected) {
            if (b.text() != QString::number(expected)) return false;
        }
        return true;
    });
}

// `megabytes` million letters 'x', as one line or as lines of 99 letters and a line feed.
QString textTool(const QTemporaryDir &dir, int megabytes, bool oneLine)
{
    const QByteArray bytes = QByteArray::number(qint64(megabytes) * 1000000);
    const QByteArray body = oneLine ? "head -c " + bytes + " /dev/zero | tr '\\0' x\n"
                                    : "yes " + QByteArray(99, 'x') + " | head -c " + bytes + "\n";
    return writeScript(dir.filePath(QStringLiteral("text%1%2").arg(megabytes).arg(oneLine ? "line" : "lines")),
                       "#!/bin/sh\n" + body);
}

Figures text(ElskoGUI &window, const QTemporaryDir &dir, int megabytes, bool oneLine)
{
    const qint64 size = qint64(megabytes) * 1000000;
    return runTool(window, textTool(dir, megabytes, oneLine), [size, oneLine](const QTextDocument *doc) {
        // Every letter there; the last paragraph is the note that the tool wrote no rating text.
        qint64 letters = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && b.next().isValid(); b = b.next()) {
            if (b.text().count(u'x') != b.length() - 1) return false;
            letters += b.length() - 1;
        }
        return letters == (oneLine ? size : size / 100 * 99);
    });
}

// Calculate, then a close once `megabytes / 4` of the one line are on the console; the close's duration.
qint64 closeMidway(const QTemporaryDir &dir, int megabytes)
{
    ElskoGUI window;
    window.show();
    window._fle.value(QStringLiteral("pgn"))->setText(dir.filePath(QStringLiteral("games.pgn")));
    window._fle.value(QStringLiteral("out_txt"))->setText(dir.filePath(QStringLiteral("rating.txt")));
    window._fle.value(QStringLiteral("elsko"))->setText(textTool(dir, megabytes, true));
    window._run();
    const qint64 quarter = qint64(megabytes) * 250000;
    QElapsedTimer waited;
    waited.start();
    while (window.console->document()->characterCount() < quarter && waited.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer clock;
    clock.start();
    window.close();
    return clock.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the user's own settings out of it: the window opens the per-user store.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    ElskoGUI window;
    window.show();

    QTemporaryDir dir;
    writeScript(dir.filePath(QStringLiteral("games.pgn")), "[White \"A\"]\n");
    window._fle.value(QStringLiteral("pgn"))->setText(dir.filePath(QStringLiteral("games.pgn")));
    window._fle.value(QStringLiteral("out_txt"))->setText(dir.filePath(QStringLiteral("rating.txt")));

    const Figures small = flood(window, dir, 100000);
    const Figures large = flood(window, dir, 200000);
    const auto print = [](const char *name, const Figures &f) {
        std::printf("%-14s wall %6lld ms (Calculate %3lld ms)   on screen %6lld ms after the child's end   "
                    "worst stall %4lld ms   %s\n",
                    name, f.wallMs, f.startMs, f.afterEndMs, f.worstStallMs,
                    f.complete ? "all lines in order" : "LINES MISSING");
    };
    print("100,000 lines", small);
    print("200,000 lines", large);
    std::printf("ratio 200k/100k: %.2f\n", small.wallMs > 0 ? double(large.wallMs) / double(small.wallMs) : 0.0);

    const int megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 100;
    const Figures lines = text(window, dir, megabytes, false);
    const Figures one = text(window, dir, megabytes, true);
    const QByteArray linesName = QByteArray::number(megabytes) + " MB, lines";
    const QByteArray oneName = QByteArray::number(megabytes) + " MB, 1 line";
    print(linesName.constData(), lines);
    print(oneName.constData(), one);
    std::printf("ratio one line/lines: %.2f\n", lines.wallMs > 0 ? double(one.wallMs) / double(lines.wallMs) : 0.0);
    std::printf("close a quarter into the one line: %lld ms\n", closeMidway(dir, megabytes));
    return 0;
}
