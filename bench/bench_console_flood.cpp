// The console under a calculator that prints without end or prints a great deal, through real runs of the
// real window, offscreen. For an endless flood (yes) stopped after each of the given seconds: the
// resident memory as the flood goes on, how long Stop takes to end the run and until the console is
// settled, and the worst stall of the event loop; the same for one that ignores SIGTERM and so prints
// throughout the grace; and for one line that never ends. Then 2,500,000 lines followed by a ranking: the times
// from Calculate to the first line on the console, to the ranking shown and to the console settled, the
// worst stall, and whether the console's last lines are the last lines printed, in order.
//   bench_console_flood [--seconds 1,3,10] [--lines 2500000]
#include "../tests/support/procstatus.h"
#include "app/elskogui.h"
#include "benchapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

using benchapp::writeScript;

double mb(const char *field) { return double(procstatus::statusKb(field)) / 1024; }

// Runs the event loop until `done` holds (looked at every 10 ms), or `limitMs` has passed; the worst
// lateness of a 10 ms timer meanwhile goes into `worstStall`. Whether `done` held.
bool loopUntil(const std::function<bool()> &done, qint64 limitMs, qint64 &worstStall,
               const std::function<void(qint64)> &tick = {})
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    bool ok = false;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstStall = qMax(worstStall, now - last - 10);
        last = now;
        if (tick) tick(now);
        if (done()) {
            ok = true;
            loop.quit();
        } else if (now > limitMs) {
            loop.quit();
        }
    });
    ticker.start();
    loop.exec();
    return ok;
}

void endless(ElskoGUI &window, const QString &tool, int seconds, const char *name = "yes")
{
    window._fle.value(QStringLiteral("elsko"))->setText(tool);
    qint64 stall = 0;
    window._run();
    int nextSample = 1;
    QElapsedTimer flood;
    flood.start();
    std::printf("%s, stopped after %2d s: RSS", name, seconds);
    loopUntil([&] { return flood.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000, stall,
              [&](qint64 now) {
                  if (now >= nextSample * 1000) {
                      if (nextSample == 1 || nextSample % 5 == 0 || nextSample == seconds)
                          std::printf(" %ds %.0f MB,", nextSample, mb("VmRSS:"));
                      std::fflush(stdout);
                      ++nextSample;
                  }
              });
    const double rss = mb("VmRSS:");
    QElapsedTimer stop;
    stop.start();
    window._stop();
    qint64 stopStall = 0;
    const bool ended = loopUntil([&] { return window.btn_run->isEnabled(); }, 600000, stopStall);
    const qint64 endedMs = stop.elapsed();
    const bool settled = loopUntil([&] { return !window.console->hasQueued(); }, 600000, stopStall);
    std::printf(" at Stop %.0f MB (peak %.0f MB)   Stop to the run's end %lld ms%s, to the console settled %lld ms%s"
                "   worst stall %lld ms during the flood, %lld ms after Stop\n",
                rss, mb("VmHWM:"), endedMs, ended ? "" : " (NOT ENDED)", stop.elapsed(),
                settled ? "" : " (NOT SETTLED)", stall, stopStall);
    std::fflush(stdout);
}

void manyLines(ElskoGUI &window, const QString &tool, int lines)
{
    window._fle.value(QStringLiteral("elsko"))->setText(tool);
    window.table->setRowCount(0);
    qint64 stall = 0;
    QElapsedTimer clock;
    clock.start();
    window._run();
    const qint64 calculate = clock.elapsed();
    qint64 firstLine = -1;
    qint64 ranked = -1;
    const bool ended = loopUntil([&] { return ranked >= 0; }, 600000, stall,
                                 [&](qint64) {
                                     if (firstLine < 0 && !window.console->document()->isEmpty())
                                         firstLine = clock.elapsed();
                                     if (ranked < 0 && window.table->rowCount() > 0) ranked = clock.elapsed();
                                 });
    const bool settled = loopUntil([&] { return !window.console->hasQueued(); }, 600000, stall);
    const qint64 settledMs = clock.elapsed();
    // The last lines, in order, up to the last one; before them only a note of the earlier lines.
    const QTextDocument *doc = window.console->document();
    bool inOrder = true;
    int expected = lines;
    for (QTextBlock b = doc->lastBlock(); b.isValid() && b != doc->begin(); b = b.previous(), --expected)
        inOrder = inOrder && b.text() == QString::number(expected);
    std::printf("%d lines, then a ranking: Calculate %lld ms, first line shown %lld ms, ranking shown %lld ms%s"
                " (%lld ms after the first line), console settled %lld ms%s   worst stall %lld ms   %s, "
                "%d paragraphs\n",
                lines, calculate, firstLine, ranked, ended ? "" : " (NOT SHOWN)", ranked - firstLine, settledMs,
                settled ? "" : " (NOT SETTLED)", stall, inOrder ? "last lines in order" : "LINES MISSING",
                doc->blockCount());
    std::fflush(stdout);
}

QList<int> numbers(const QByteArray &text)
{
    QList<int> out;
    for (const QByteArray &part : text.split(',')) out << part.toInt();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    benchapp::isolate(config.path());
    QApplication app(argc, argv);
    QList<int> seconds{1, 3, 10};
    int lines = 2500000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--seconds") seconds = numbers(argv[i + 1]);
        if (option == "--lines") lines = QByteArray(argv[i + 1]).toInt();
    }

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rating.txt"));
    writeScript(dir.filePath(QStringLiteral("games.pgn")), "[White \"A\"]\n");
    const QString yes = writeScript(dir.filePath(QStringLiteral("yes")), "#!/bin/sh\nexec yes\n");
    // One line that never ends.
    const QString noEnd =
        writeScript(dir.filePath(QStringLiteral("noend")), "#!/bin/sh\nexec tr -d '\\n' </dev/zero\n");
    // Killed only after the grace, all of which it spends printing.
    const QString stubborn =
        writeScript(dir.filePath(QStringLiteral("stubborn")), "#!/bin/sh\ntrap '' TERM\nexec yes\n");
    const QString many = writeScript(dir.filePath(QStringLiteral("many")),
                                     "#!/bin/sh\nseq 1 " + QByteArray::number(lines) +
                                         "\nprintf '   1 A : 2900.0 6.0 10 60%%\\n   2 B : 2800.0 4.0 10 40%%\\n' > " +
                                         QFile::encodeName(out) + "\n");

    ElskoGUI window;
    window.show();
    window._fle.value(QStringLiteral("pgn"))->setText(dir.filePath(QStringLiteral("games.pgn")));
    window._fle.value(QStringLiteral("out_txt"))->setText(out);
    std::printf("start: RSS %.0f MB\n", mb("VmRSS:"));
    manyLines(window, many, lines);
    for (const int s : seconds) endless(window, yes, s);
    for (const int s : seconds) endless(window, stubborn, s, "yes ignoring SIGTERM");
    for (const int s : seconds) endless(window, noEnd, s, "no line end");
    return 0;
}
