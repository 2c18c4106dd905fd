// Console throughput: a child floods 100,000 and then 200,000 lines through a real run (Calculate, the
// worker, the console) of the real window, offscreen. Prints the wall times, their ratio, the worst stall
// of the event loop (lateness of a 10 ms timer) and how long after the child's end the last line showed.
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

namespace {

struct Figures {
    qint64 wallMs = 0;      // Calculate to the run's completion handler, every line on screen
    qint64 afterEndMs = 0;  // the worker's completion (the child has ended) to the same moment
    qint64 worstStallMs = 0;
    qint64 startMs = 0;     // Calculate itself, which clears the console of the previous run
    bool complete = false;  // every line there, in order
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

Figures flood(ElskoGUI &window, const QTemporaryDir &dir, int lines)
{
    const QString tool = writeScript(dir.filePath(QStringLiteral("flood%1").arg(lines)),
                                     "#!/bin/sh\nseq 1 " + QByteArray::number(lines) + "\n");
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
    ticker.start();
    window._run();
    f.startMs = clock.elapsed();
    if (!window._worker) qFatal("the run did not start");
    // Direct: noted on the worker's thread the moment the child has ended and its output is read.
    QObject::connect(window._worker, &ElskoWorker::finished, window._worker,
                     [&](const QString &) { endAt = clock.elapsed(); }, Qt::DirectConnection);
    loop.exec();

    const QTextDocument *doc = window.console->document();
    f.complete = doc->blockCount() >= lines;
    int expected = 1;
    for (QTextBlock b = doc->begin(); f.complete && expected <= lines; b = b.next(), ++expected) {
        if (b.text() != QString::number(expected)) f.complete = false;
    }
    return f;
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
    return 0;
}
