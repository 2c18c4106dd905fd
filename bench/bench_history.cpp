// Times the history of rankings at its bound: adding a snapshot to a history of 1,000 snapshots of 500
// engines, redrawing the "Elo over time" chart after it (ten engines ticked, and all of them), and the
// file's writing and reading. Usage: bench_history [engines, default 500] [snapshots, default 1000]
// [a PNG of the chart with ten engines].
#include "benchapp.h"
#include "headtohead/h2hhistorytab.h"
#include "history/historystore.h"
#include "history/rankinghistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using benchapp::ms;

QList<RankingRecord> rankingAt(int engines, int step)
{
    QList<RankingRecord> ranking;
    for (int e = 0; e < engines; ++e) {
        RankingRecord r;
        r.rank = e + 1;
        r.name = QStringLiteral("Engine %1").arg(e);
        r.elo = 3000 - e + 20 * std::sin(step * 0.05 + e);
        r.played = 2 * (step + 1);
        r.error = 400.0 / std::sqrt(double(r.played));
        ranking.append(r);
    }
    return ranking;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    benchapp::isolate(config.path());
    QApplication app(argc, argv);
    const int engines = argc > 1 ? std::max(2, std::atoi(argv[1])) : 500;
    const int snapshots = argc > 2 ? std::max(2, std::atoi(argv[2])) : 1000;

    QTemporaryDir dir;
    const QString pgn = dir.filePath("games.pgn");
    QFile(pgn).open(QIODevice::WriteOnly);
    history::Store store(dir.filePath("history"));
    benchapp::AnswerDialogs dialogs;
    HeadToHeadHistoryTab tab(
        &store, [&dialogs]() -> Dialogs & { return dialogs; }, nullptr);
    tab.resize(1000, 600);
    tab.show();
    QStringList crosstable;
    for (const RankingRecord &r : rankingAt(engines, 0)) crosstable << r.name;
    tab.setSource(pgn, crosstable);
    QCoreApplication::processEvents();

    // Filled to the bound; the writes that a newer one makes needless are skipped on their workers.
    QElapsedTimer fill;
    fill.start();
    bool added = false;
    store.add(pgn, rankingAt(engines, 0), QDateTime::currentDateTimeUtc(),
              [&added](const history::Added &) { added = true; });
    while (!added) QCoreApplication::processEvents();
    for (int s = 1; s < snapshots; ++s) store.add(pgn, rankingAt(engines, s), QDateTime::currentDateTimeUtc());
    QThreadPool::globalInstance()->waitForDone();
    std::printf("history of %d engines x %d snapshots filled in %.0f ms\n", engines,
                int(store.history(pgn)->snapshots.size()), ms(fill));

    const auto addAndDraw = [&](const char *what) {
        double worstAdd = 0, worstDraw = 0, totalAdd = 0, totalDraw = 0;
        const int rounds = 20;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            store.add(pgn, rankingAt(engines, snapshots + i), QDateTime::currentDateTimeUtc());
            const double a = ms(t);
            t.restart();
            tab.h2h_history->repaint();
            const double d = ms(t);
            worstAdd = std::max(worstAdd, a);
            worstDraw = std::max(worstDraw, d);
            totalAdd += a;
            totalDraw += d;
        }
        std::printf("%-22s add (model and lines included) %6.2f ms on average, %6.2f worst; repaint %6.2f ms, "
                    "%6.2f worst\n",
                    what, totalAdd / rounds, worstAdd, totalDraw / rounds, worstDraw);
        QThreadPool::globalInstance()->waitForDone();
    };
    addAndDraw("ten engines ticked");
    // A look at what was timed, when asked for.
    if (argc > 3) {
        tab.h2h_history_list->setCurrentIndex(tab.model()->index(1));
        tab.h2h_history->grab().save(QString::fromLocal8Bit(argv[3]));
    }
    for (int r = 0; r < tab.model()->rowCount(); ++r) tab.model()->setTicked(r, true);
    addAndDraw("all engines ticked");

    const std::shared_ptr<const history::History> h = store.history(pgn);
    QElapsedTimer t;
    t.start();
    const QByteArray bytes = history::serialise(*h);
    const double write = ms(t);
    t.restart();
    const std::optional<history::History> back = history::parse(bytes);
    const double read = ms(t);
    std::printf("file: %.1f MB, made in %.0f ms, read in %.0f ms (on workers)%s\n", bytes.size() / 1048576.0, write,
                read, back ? "" : "  READ FAILED");
    return 0;
}
