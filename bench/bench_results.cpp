// Timing of the results path on community-sized rating lists: parsing, filling and sorting the table,
// the first layout and paint, and the two exports. Prints figures; never fails on time.
#include "app/elskogui.h"
#include "benchapp.h"
#include "results/ratingtext.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A rating text of `records` ranking lines in Elsko's shape, Elo descending with noise and ties.
QString ratingText(int records, quint32 seed)
{
    // The caller seeds with the record count, so each size yields the same text on every run.
    QRandomGenerator random(seed);
    QString text;
    // A ranking line takes at most 56 characters with these field widths, so 64 apiece avoids
    // regrowth while timing is being set up.
    text.reserve(qsizetype(records) * 64 + 128);
    text += QStringLiteral("   # PLAYER                            :  RATING  POINTS  PLAYED   (%)\n\n");
    for (int i = 1; i <= records; ++i) {
        // With 5000 records the step is 0.5 Elo and the noise runs from 0.0 to 3.9, so neighbours
        // can tie or swap order and the input is not fully sorted.
        const double elo = 3500.0 - i * (2500.0 / records) + random.bounded(40) / 10.0;
        const int played = 20 + int(random.bounded(400));
        // Points come in halves from 0 to played inclusive, which keeps the percentage within 0 to
        // 100.
        const double pts = random.bounded(played * 2 + 1) / 2.0;
        // Truncated, not rounded: 100.5 points of 200 is 50.25 and prints as 50.
        const int pct = int(100.0 * pts / played);
        text += QStringLiteral("%1 Engine-%2 v%3.%4 : %5 %6 %7 %8%\n")
                    .arg(i, 5)
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(random.bounded(20))
                    .arg(random.bounded(10))
                    .arg(elo, 7, 'f', 1)
                    .arg(pts, 7, 'f', 1)
                    .arg(played, 6)
                    .arg(pct, 3);
    }
    return text;
}

double msSince(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

// All in milliseconds; layout starts where display stops, so the two add up without overlap.
struct Figures {
    double parse = 0, display = 0, layout = 0, csv = 0, txt = 0;
};

// The order matters: the exports take no data of their own and save what the window was last given
// to display.
Figures measure(ElskoGUI &window, benchapp::AnswerDialogs &dialogs, const QTemporaryDir &dir, int records)
{
    const QString text = ratingText(records, quint32(records));
    Figures f;
    QElapsedTimer timer;

    timer.start();
    const QList<ResultRecord> parsed = ratingtext::parse(text);
    f.parse = msSince(timer);
    // A mismatch is only reported; the timing goes on.
    if (parsed.size() != records)
        std::fprintf(stderr, "parsed %lld of %d records\n", qlonglong(parsed.size()), records);

    // Emptied and drained before the clock starts, so the second size does not pay for removing
    // the first one's rows.
    window._clear_results();
    QApplication::processEvents();
    timer.start();
    window._display(text);
    f.display = msSince(timer);
    timer.start();
    // Header sections (the fit-to-contents widths over every row), layout and the first paint.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    f.layout = msSince(timer);
    if (window.table->columnWidth(0) <= 0) std::fprintf(stderr, "columns not laid out\n");

    // The queued path answers the file dialog; the two exports differ only in its extension.
    dialogs.fileAnswers = {dir.filePath(QStringLiteral("results_%1.csv").arg(records))};
    timer.start();
    window._save_results();
    f.csv = msSince(timer);
    dialogs.fileAnswers = {dir.filePath(QStringLiteral("results_%1.txt").arg(records))};
    timer.start();
    window._save_results();
    f.txt = msSince(timer);
    if (!dialogs.lastMessage.isEmpty()) std::fprintf(stderr, "export failed: %s\n", qPrintable(dialogs.lastMessage));
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which reads it once; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the user's own settings out of reach: the window opens its store under this folder.
    QByteArray config = QByteArray("/tmp/bench_results_config_XXXXXX");
    // mkdtemp fills in the X's in place, so config then holds the real path for the removal at the
    // end.
    if (mkdtemp(config.data())) qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", config);

    QApplication app(argc, argv);
    QTemporaryDir dir;
    auto window = std::make_unique<ElskoGUI>();
    auto dialogs = std::make_unique<benchapp::AnswerDialogs>();
    // Taken before the move empties the unique_ptr; usable only while the window keeps the dialogs
    // alive.
    benchapp::AnswerDialogs *answers = dialogs.get();
    window->setDialogs(std::move(dialogs));
    window->show();
    QApplication::processEvents();

    std::printf("%8s %10s %12s %12s %10s %10s   (milliseconds)\n", "records", "parse", "_display", "layout+paint",
                "csv", "txt");
    Figures small;
    Figures large;
    for (int records : {5000, 50000}) {
        const Figures f = measure(*window, *answers, dir, records);
        (records == 5000 ? small : large) = f;
        std::printf("%8d %10.1f %12.1f %12.1f %10.1f %10.1f\n", records, f.parse, f.display, f.layout, f.csv, f.txt);
    }
    // Records grow tenfold, so about 10x means linear cost, while n log n would give about 12.7x.
    std::printf("50,000 / 5,000: parse %.1fx, _display %.1fx, display with layout %.1fx, csv %.1fx, txt %.1fx\n",
                large.parse / small.parse, large.display / small.display,
                (large.display + large.layout) / (small.display + small.layout), large.csv / small.csv,
                large.txt / small.txt);

    // A huge rating text, parsed only: about 100 MB of ranking lines.
    if (!(argc > 1 && qstrcmp(argv[1], "--no-huge") == 0)) {
        const QString line = QStringLiteral("12345 Engine-012345 v1.2 : 2712.3   101.5    200  50%\n");
        // The line has 54 characters, giving 1,941,807 copies; as UTF-16 the string takes about
        // 200 MB in memory.
        const qsizetype copies = qsizetype(100) * 1024 * 1024 / line.size();
        const QString huge = line.repeated(copies);
        QElapsedTimer timer;
        timer.start();
        // The parsed list is a temporary freed within this statement, so its destruction counts in
        // the time, unlike in measure.
        const qsizetype n = ratingtext::parse(huge).size();
        std::printf("100 MB rating text: %lld records parsed in %.0f ms\n", qlonglong(n), msSince(timer));
    }
    // Destroyed before its settings folder is deleted; unlike the QTemporaryDir, that folder does
    // not remove itself.
    window.reset();
    QDir(QString::fromLocal8Bit(config)).removeRecursively();
    return 0;
}
