// Console throughput: a child floods 100,000 and then 200,000 lines through a real run (Calculate, the
// worker, the console) of the real window, offscreen. Prints the wall times to the run's end, their
// ratio, the worst stall of the event loop after Calculate has returned (lateness of a 10 ms timer),
// Calculate's own time, how long after the child's end the run ended, when the last line showed, and
// the console's paragraphs and height at the end.
// Then 2,500,000 lines, and the same amount of text (300 MB, or the megabytes given as the first argument)
// as one line without a break and as ordinary lines of 100 characters. Last, how long the window takes to
// close after Ctrl+Q, pressed 1, 10, 30 and 60 s into the 2,500,000 lines and into the one line.
// A second argument picks the cases: any of "flood", "many", "lines", "line" and "close", joined by commas
// (all of them by default). Each figure is printed as soon as it is measured.
#include "app/elskogui.h"
#include "benchapp.h"
#include "run/elskoworker.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

struct Figures {
    qint64 wallMs = 0;     // Calculate to the run's completion handler
    qint64 settledMs = 0;  // Calculate to every line on screen
    qint64 afterEndMs = 0; // the worker's completion (the child has ended) to the completion handler
    // From the return of Calculate on, so not counting Calculate's own time.
    qint64 worstStallMs = 0;
    qint64 startMs = 0;    // Calculate itself, which clears the console of the previous run
    bool complete = false; // every line there, in order
    int paragraphs = 0;    // on the console at the end
    qint64 heightPx = 0;   // of the console's document at the end
};

using benchapp::writeScript;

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
    // The run's end does not wait for the console: the check looks once it has taken in the rest.
    while (window.console->hasQueued()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    f.settledMs = clock.elapsed();
    const QTextDocument *doc = window.console->document();
    f.complete = check(doc);
    f.paragraphs = doc->blockCount();
    f.heightPx = qint64(doc->documentLayout()->documentSize().height());
    return f;
}

Figures flood(ElskoGUI &window, const QTemporaryDir &dir, int lines)
{
    const QString tool = writeScript(dir.filePath(QStringLiteral("flood%1").arg(lines)),
                                     "#!/bin/sh\nseq 1 " + QByteArray::number(lines) + "\n");
    return runTool(window, tool, [lines](const QTextDocument *doc) {
        // The last lines, in order, up to the last one; before them only a note of the earlier lines.
        QTextBlock b = doc->lastBlock().previous(); // the last is the note that no rating text was written
        for (int expected = lines; b.isValid(); b = b.previous(), --expected) {
            if (b.text() == QString::number(expected)) continue;
            return expected < lines && b == doc->begin() && !b.text().front().isDigit();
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
    return runTool(window, textTool(dir, megabytes, oneLine), [](const QTextDocument *doc) {
        // The last paragraph is the note that the tool wrote no rating text; before it, letters.
        const QTextBlock last = doc->lastBlock().previous();
        return last.isValid() && (last.text().startsWith(u'x') || last.text().startsWith(u'['));
    });
}

// Calculate with `tool`, then Ctrl+Q `afterMs` later, as a user's key press comes: from outside, at any
// moment, perhaps in the middle of a pass. How long from that moment until the window has closed (the
// rest of a pass that was running, then the close itself), or -1 if it was still open 10 minutes later.
qint64 quitAfter(const QTemporaryDir &dir, const QString &tool, qint64 afterMs)
{
    ElskoGUI window;
    window.show();
    window._fle.value(QStringLiteral("pgn"))->setText(dir.filePath(QStringLiteral("games.pgn")));
    window._fle.value(QStringLiteral("out_txt"))->setText(dir.filePath(QStringLiteral("rating.txt")));
    window._fle.value(QStringLiteral("elsko"))->setText(tool);
    QElapsedTimer clock;
    clock.start();
    window._run();
    std::atomic<qint64> pressedAt{-1};
    std::thread presser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        pressedAt = clock.elapsed();
        QMetaObject::invokeMethod(
            &window, [&window] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); }, Qt::QueuedConnection);
    });
    while ((pressedAt.load() < 0 || window.isVisible()) && clock.elapsed() < afterMs + 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    presser.join();
    return window.isVisible() ? -1 : clock.elapsed() - pressedAt.load();
}

bool wanted(const QByteArray &cases, const char *name) { return cases.isEmpty() || cases.split(',').contains(name); }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the user's own settings out of it: the window opens the per-user store.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    ElskoGUI window;
    window.show();

    QTemporaryDir dir;
    writeScript(dir.filePath(QStringLiteral("games.pgn")), "[White \"A\"]\n");
    window._fle.value(QStringLiteral("pgn"))->setText(dir.filePath(QStringLiteral("games.pgn")));
    window._fle.value(QStringLiteral("out_txt"))->setText(dir.filePath(QStringLiteral("rating.txt")));

    const QByteArray cases = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const auto print = [](const char *name, const Figures &f) {
        std::printf("%-16s wall %7lld ms (Calculate %3lld ms)   ended %6lld ms after the child's end   "
                    "all on screen at %7lld ms   worst stall %5lld ms   %s   %d paragraphs, %lld px\n",
                    name, f.wallMs, f.startMs, f.afterEndMs, f.settledMs, f.worstStallMs,
                    f.complete ? "last lines in order" : "LINES MISSING", f.paragraphs, f.heightPx);
        std::fflush(stdout);
    };
    if (wanted(cases, "flood")) {
        const Figures small = flood(window, dir, 100000);
        print("100,000 lines", small);
        const Figures large = flood(window, dir, 200000);
        print("200,000 lines", large);
        std::printf("ratio 200k/100k: %.2f\n", small.wallMs > 0 ? double(large.wallMs) / double(small.wallMs) : 0.0);
    }
    if (wanted(cases, "many")) print("2,500,000 lines", flood(window, dir, 2500000));

    const int megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 300;
    Figures lines, one;
    if (wanted(cases, "lines")) {
        lines = text(window, dir, megabytes, false);
        print((QByteArray::number(megabytes) + " MB, lines").constData(), lines);
    }
    if (wanted(cases, "line")) {
        one = text(window, dir, megabytes, true);
        print((QByteArray::number(megabytes) + " MB, 1 line").constData(), one);
    }
    if (lines.wallMs > 0 && one.wallMs > 0)
        std::printf("ratio one line/lines: %.2f\n", double(one.wallMs) / double(lines.wallMs));

    if (wanted(cases, "close")) {
        const auto report = [](const QByteArray &when, qint64 ms) {
            std::printf("Ctrl+Q %-30s closed %lld ms later\n", when.constData(), ms);
            std::fflush(stdout);
        };
        const QString many = writeScript(dir.filePath(QStringLiteral("many")), "#!/bin/sh\nseq 1 2500000\n");
        const QString line = textTool(dir, megabytes, true);
        for (const qint64 ms : {1000, 10000, 30000, 60000}) {
            report(QByteArray::number(ms / 1000) + " s into 2,500,000 lines:", quitAfter(dir, many, ms));
            report(QByteArray::number(ms / 1000) + " s into the one line:", quitAfter(dir, line, ms));
        }
    }
    return 0;
}
