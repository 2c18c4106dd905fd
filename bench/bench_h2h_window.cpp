// Times the head-to-head window with many engines: opening it (PGN scan, tables, first paint), switching
// to each tab, and scrolling the crosstable and the chart a page at a time. Usage: bench_h2h_window
// [engines, default 500] [games per engine, default 40]. Runs on the offscreen platform with a settings
// folder of its own.
//     bench_h2h_window engines games-per-engine field [pgn]
// times a dense random field instead (every game between two engines drawn at random, each game of about
// 700 bytes as a tournament writes them), written to `pgn` (kept for the next run when given, read again
// when it exists): each step's time, the longest the event loop was held during it, the superiority tab's
// visible page until filled, reopening the window, and the resident memory at its peak and once settled against
// the PGN.
#include "../tests/support/procstatus.h"
#include "app/elskogui.h"
#include "benchapp.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hwindow.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <time.h>

namespace {

using benchapp::ms;

struct Steps {
    double total = 0, worst = 0;
    int count = 0;
    void add(double v)
    {
        total += v;
        worst = std::max(worst, v);
        ++count;
    }
};

// Scrolls `bar` from its start to its end a page at a time, repainting `viewport` after each step.
Steps scrollThrough(QScrollBar *bar, QWidget *viewport, int maxSteps)
{
    Steps steps;
    bar->setValue(bar->minimum());
    for (int i = 0; i < maxSteps && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + bar->pageStep());
        viewport->repaint();
        steps.add(ms(t));
    }
    return steps;
}

void printSteps(const char *what, const Steps &s)
{
    std::printf("%-28s %6.2f ms a step on average, %6.2f ms the worst  (%d page steps)\n", what,
                s.count ? s.total / s.count : 0.0, s.worst, s.count);
}

using procstatus::resetPeak;
using procstatus::statusMb;

// The GUI thread's own processor time, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest gap between two turns of the event loop while a step runs: a timer due every millisecond
// that is late by as much as the loop was held. With it, the GUI thread's processor time in that gap: far
// less than the gap, the thread waited (for the kernel, a lock, a core) rather than worked.
class LoopWatch {
public:
    LoopWatch()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] { note(); });
    }
    struct Step {
        double ms = 0.0, longest = 0.0, longestCpu = 0.0;
    };
    // Starts `step` from the event loop and turns it until `done`; the step's time and the longest hold.
    Step run(const std::function<void()> &step, const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        longest = longestCpu = 0.0;
        sinceTick.start();
        cpuAtTick = threadCpuMs();
        tick.start();
        bool started = false;
        QTimer::singleShot(0, [&] {
            step();
            started = true;
        });
        while (!started || !done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        tick.stop();
        note();
        return {ms(timer), longest, longestCpu};
    }

private:
    void note()
    {
        const double gap = ms(sinceTick), cpu = threadCpuMs();
        if (gap > longest) {
            longest = gap;
            longestCpu = cpu - cpuAtTick;
        }
        sinceTick.restart();
        cpuAtTick = cpu;
    }
    QTimer tick;
    QElapsedTimer sinceTick;
    double cpuAtTick = 0.0;
    double longest = 0.0, longestCpu = 0.0;
};

// A dense random field: `games` games between engines drawn at random, each with the tags and moves of a
// real game, about 700 bytes.
bool writeField(const QString &path, int engines, qint64 games)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    quint32 seed = 777;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    const QByteArray moves =
        "1. e4 {+0.31/22 1.2s} c5 {-0.28/21 1.1s} 2. Nf3 {+0.35/23 1.3s} d6 {-0.30/22 0.9s} 3. d4 {+0.33/24} cxd4 "
        "4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O 10. O-O-O Nbd7 11. g4 b5 12. g5 b4 "
        "13. Ne2 Ne8 14. f4 a5 15. f5 Bxb3 16. cxb3 a4 17. bxa4 Nc5 18. Ng3 Rxa4 19. Kb1 Qa5 20. Bxc5 dxc5 "
        "21. Bc4 Nd6 22. Bd5 Rb8 23. f6 Bd8 24. Nf5 Nxf5 25. exf5 Qb6 26. fxg7 Kxg7 27. Qg2 Kh8 28. h4 Qe3 "
        "29. Rhf1 Rb6 30. h5 Rf6 31. gxf6 Bxf6 32. Rd3 Qe2 33. Qxe2 c4 34. Rc3 e4 35. Qg4 Bg5 36. h6 Kg8 ";
    QByteArray chunk;
    for (qint64 g = 0; g < games; ++g) {
        const int white = int(next(quint32(engines)));
        int black = int(next(quint32(engines)));
        if (black == white) black = (black + 1) % engines;
        const QByteArray result = results[next(3)];
        chunk += "[Event \"Field\"]\n[Site \"bench\"]\n[Date \"2026.12.01\"]\n[Round \"" + QByteArray::number(g + 1) +
                 "\"]\n[White \"Engine " + QByteArray::number(white) + "\"]\n[Black \"Engine " +
                 QByteArray::number(black) + "\"]\n[Result \"" + result +
                 "\"]\n[TimeControl \"60+0.6\"]\n[PlyCount \"72\"]\n\n" + moves + result + "\n\n";
        if (chunk.size() > (1 << 22)) {
            if (file.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

int runField(QApplication &app, int engines, int perEngine, QString pgnPath)
{
    const qint64 games = qint64(engines) * perEngine / 2;
    QTemporaryDir scratch;
    if (pgnPath.isEmpty()) pgnPath = scratch.filePath(QStringLiteral("field.pgn"));
    if (!QFile::exists(pgnPath)) {
        QElapsedTimer writing;
        writing.start();
        if (!writeField(pgnPath, engines, games)) return 1;
        std::printf("written    %.1f s\n", ms(writing) / 1000.0);
    }
    const double pgnMb = double(QFileInfo(pgnPath).size()) / (1 << 20);
    QByteArray rating;
    for (int e = 0; e < engines; ++e)
        rating += QByteArray::number(e + 1) + " Engine " + QByteArray::number(e) + " : " +
                  QByteArray::number(2900.0 - e * 0.05, 'f', 1) + " " + QByteArray::number(perEngine / 2) + " " +
                  QByteArray::number(perEngine) + " 50\n";

    auto gui = std::make_unique<ElskoGUI>();
    gui->_fle.value(QStringLiteral("pgn"))->setText(pgnPath);
    gui->resize(1000, 800);
    gui->show();
    gui->_display(QString::fromUtf8(rating));
    app.processEvents();
    const double base = statusMb("VmRSS:");
    resetPeak();
    std::printf("field      %d engines, %lld games, PGN %.0f MB (%.0f bytes a game), window process at %.0f MB\n",
                engines, static_cast<long long>(games), pgnMb, pgnMb * (1 << 20) / double(games), base);
    std::fflush(stdout);

    LoopWatch watch;
    HeadToHeadWindow *h = nullptr;
    const auto report = [&](const char *what, const LoopWatch::Step &step) {
        std::printf("%-30s %9.1f ms, longest hold %6.1f ms (%5.1f ms working), resident %5.0f MB, peak %5.0f MB\n",
                    what, step.ms, step.longest, step.longestCpu, statusMb("VmRSS:"), statusMb("VmHWM:"));
        std::fflush(stdout);
    };
    report("open, tables shown",
           watch.run([&] { gui->_btn_h2h->click(); }, [&] { return gui->_h2h && !gui->_h2h->readingOrSaving(); }));
    h = gui->_h2h;
    if (!h) return 1;
    h->resize(1200, 800);
    report("intervals", watch.run([] {}, [&] { return !h->busy(); }));
    report("superiority tab, page filled", watch.run([&] { h->tabs->setCurrentIndex(1); },
                                                     [&] {
                                                         h->los->viewport()->repaint();
                                                         return !h->busy();
                                                     }));
    QScrollBar *bar = h->los->verticalScrollBar();
    for (int i = 0; i < 3; ++i)
        report("superiority page down", watch.run([&] { bar->setValue(bar->value() + bar->pageStep()); },
                                                  [&] {
                                                      h->los->viewport()->repaint();
                                                      return !h->busy();
                                                  }));
    // Three pages scrolled through at once: only the last one shown is computed.
    report("3 pages down, last filled", watch.run(
                                            [&] {
                                                for (int i = 0; i < 3; ++i) {
                                                    bar->setValue(bar->value() + bar->pageStep());
                                                    h->los->viewport()->repaint();
                                                }
                                            },
                                            [&] {
                                                h->los->viewport()->repaint();
                                                return !h->busy();
                                            }));
    QScrollBar *across = h->los->horizontalScrollBar();
    report("superiority page across", watch.run([&] { across->setValue(across->value() + across->pageStep()); },
                                                [&] {
                                                    h->los->viewport()->repaint();
                                                    return !h->busy();
                                                }));
    report("chart tab", watch.run([&] { h->tabs->setCurrentIndex(2); }, [&] { return true; }));
    report("crosstable tab", watch.run([&] { h->tabs->setCurrentIndex(0); }, [&] { return true; }));
    report("refresh, tables shown", watch.run([&] { h->refresh(); }, [&] { return !h->readingOrSaving(); }));
    report("refresh, intervals", watch.run([] {}, [&] { return !h->busy(); }));
    report("close", watch.run([&] { h->close(); }, [&] { return true; }));
    report("reopen, tables shown", watch.run([&] { gui->_btn_h2h->click(); }, [&] { return !h->readingOrSaving(); }));
    report("reopen, intervals", watch.run([] {}, [&] { return !h->busy(); }));
    report("settled (freeing done)", watch.run([] {},
                                               [] {
                                                   QThreadPool::globalInstance()->waitForDone(0);
                                                   return QThreadPool::globalInstance()->activeThreadCount() == 0;
                                               }));
    const double peak = statusMb("VmHWM:") - base;
    const double settled = statusMb("VmRSS:") - base;
    std::printf("memory     peak +%.0f MB over the window process before opening, %.2f x the PGN (%.0f MB); "
                "settled +%.0f MB, %.2f x\n",
                peak, peak / pgnMb, pgnMb, settled, settled / pgnMb);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    benchapp::isolate(dir.filePath(QStringLiteral("config")));
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    const QStringList args = app.arguments();
    const int engines = args.size() > 1 ? std::max(2, args.at(1).toInt()) : 500;
    const int perEngine = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 40;
    if (args.size() > 3 && args.at(3) == QLatin1String("field"))
        return runField(app, engines, perEngine, args.value(4));

    // Each engine meets the next few in a ring, so every row has some opponents and most cells are empty.
    QByteArray pgn;
    QByteArray rating;
    quint32 seed = 12345;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    qint64 games = 0;
    for (int e = 0; e < engines; ++e) {
        for (int g = 0; g < perEngine / 2; ++g) {
            const int other = (e + 1 + int(next(12))) % engines;
            const QByteArray result = results[next(3)];
            pgn += "[Event \"bench\"]\n[White \"Engine " + QByteArray::number(e) + "\"]\n[Black \"Engine " +
                   QByteArray::number(other) + "\"]\n[Result \"" + result + "\"]\n\n1. e4 e5 2. Nf3 " + result + "\n\n";
            ++games;
        }
        rating += QByteArray::number(e + 1) + " Engine " + QByteArray::number(e) + " : " +
                  QByteArray::number(3200.0 - e * 1.7, 'f', 1) + " " + QByteArray::number(perEngine / 2) + " " +
                  QByteArray::number(perEngine) + " 50\n";
    }
    const QString pgnPath = dir.filePath(QStringLiteral("many.pgn"));
    QFile file(pgnPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(pgn) != pgn.size()) return 1;
    file.close();

    auto gui = std::make_unique<ElskoGUI>();
    gui->_fle.value(QStringLiteral("pgn"))->setText(pgnPath);
    gui->resize(1000, 800);
    gui->show();
    gui->_display(QString::fromUtf8(rating));
    app.processEvents();
    std::printf("ranking    %d engines, %lld games, PGN %.1f MB\n", engines, static_cast<long long>(games),
                double(pgn.size()) / (1 << 20));

    QElapsedTimer timer;
    timer.start();
    gui->_btn_h2h->click();
    HeadToHeadWindow *h = gui->_h2h;
    if (!h) return 1;
    // The tables are made on a worker: open means shown with them.
    while (h->readingOrSaving()) app.processEvents(QEventLoop::AllEvents, 5);
    h->resize(1200, 800);
    h->repaint();
    const double openMs = ms(timer);
    app.processEvents();
    std::printf("open       %.1f ms  (click to first paint: PGN scan, tables of %d x %d cells, crosstable shown)\n",
                openMs, engines, h->table().crossColumnCount());

    for (int tab : {1, 2, 0}) {
        timer.restart();
        h->tabs->setCurrentIndex(tab);
        h->repaint();
        std::printf("tab %d      %.1f ms  (switch and paint)\n", tab, ms(timer));
    }

    timer.restart();
    h->refresh();
    while (h->readingOrSaving()) app.processEvents(QEventLoop::AllEvents, 5);
    h->repaint();
    std::printf("refresh    %.1f ms  (after a ranking shown, PGN unchanged)\n", ms(timer));

    printSteps("crosstable down", scrollThrough(h->crosstable->verticalScrollBar(), h->crosstable->viewport(), 200));
    printSteps("crosstable across",
               scrollThrough(h->crosstable->horizontalScrollBar(), h->crosstable->viewport(), 200));
    h->tabs->setCurrentIndex(1);
    app.processEvents();
    printSteps("likelihood down", scrollThrough(h->los->verticalScrollBar(), h->los->viewport(), 200));
    h->tabs->setCurrentIndex(2);
    app.processEvents();
    printSteps("chart down", scrollThrough(h->chartArea->verticalScrollBar(), h->chartArea->viewport(), 200));
    return 0;
}
