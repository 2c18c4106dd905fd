// Times the head-to-head window on large fields against a plain counting program: from the click to the
// tables shown (2,000 engines in 1,000,000 games), the crosstable CSV of 2,000 and 10,000 engines and
// the chart PNG of 10,000, each with the longest time the event loop was held and the memory it took; and
// quitting while the intervals of 2,000 engines are being computed.
// The anchor counts the same (white, black, result) triples on 8 threads, each range into a flat
// open-addressing table of its own, merged at the end. Usage: bench_h2h_ready [--quick] (a tenth of the
// games). Runs on the offscreen platform with a settings folder of its own.
#include "../tests/support/procstatus.h"
#include "app/elskogui.h"
#include "benchapp.h"
#include "headtohead/gamescan.h"
#include "headtohead/h2htable.h"
#include "headtohead/h2hwindow.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchapp::ms;
using benchapp::runUntil;
using benchapp::Waited;

using procstatus::resetPeak;
using procstatus::statusMb;

// --- the anchor: a plain counting program ---------------------------------------------------------

struct NameTable { // open addressing on the name's bytes
    // An engine's id is its index here, so ids run from 0 in order of first appearance and do not
    // change when the slots grow.
    std::vector<std::string> names;
    // Holds ids, with -1 for a free slot. The size must remain a power of two, because the probes
    // wrap with a mask instead of a division.
    std::vector<int> slot = std::vector<int>(1 << 14, -1);
    // Returns the id of the name in the n bytes at b, adding the name if it is new. The bytes need
    // no terminating zero and are copied only when a name is added, so callers can pass pointers
    // straight into the mapped file.
    int idOf(const char *b, size_t n)
    {
        // Grows before probing so that at least half the slots stay free, which is what ends the
        // probe loop below for a new name. With 16384 slots, the call made when 8192 names are
        // held doubles the table (2 * 8193 > 16384). After the swap, old holds the former slots
        // and slot the larger empty table, into which the ids are placed again.
        if (2 * (names.size() + 1) > slot.size()) {
            std::vector<int> old(slot.size() * 2, -1);
            old.swap(slot);
            for (int id : old)
                if (id >= 0) place(id);
        }
        // Start value and multiplier must match those in place(), or names moved by a growth would
        // no longer be found and would get a second id.
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < n; ++i) h = (h ^ uchar(b[i])) * 1099511628211ull;
        for (size_t i = h & (slot.size() - 1);; i = (i + 1) & (slot.size() - 1)) {
            if (slot[i] < 0) {
                names.emplace_back(b, n);
                slot[i] = int(names.size() - 1);
                return slot[i];
            }
            // Different names can share a slot, so length and bytes decide; on a mismatch the
            // probe moves on to the next slot.
            const std::string &s = names[size_t(slot[i])];
            if (s.size() == n && std::memcmp(s.data(), b, n) == 0) return slot[i];
        }
    }
    // Puts an id already present in names into the first free slot of its probe path. It compares
    // no names, since the ids moved during a growth all belong to different ones.
    void place(int id)
    {
        const std::string &s = names[size_t(id)];
        size_t h = 1469598103934665603ull;
        for (char c : s) h = (h ^ uchar(c)) * 1099511628211ull;
        size_t i = h & (slot.size() - 1);
        while (slot[i] >= 0) i = (i + 1) & (slot.size() - 1);
        slot[i] = id;
    }
};

struct Counts { // open addressing on (white, black), three counts each
    struct Cell {
        // All bits set marks a free cell. No real key has this value, as both halves are ids that
        // fit a non-negative int.
        quint64 key = ~0ull;
        qint64 w = 0, d = 0, l = 0;
    };
    std::vector<Cell> cells = std::vector<Cell>(1 << 12);
    size_t used = 0;
    // Returns the cell of a key, creating it with zero counts if needed. The reference holds only
    // until the next call, which may grow the table and move the cells.
    Cell &at(quint64 key)
    {
        // Same half-full limit as in NameTable: 4096 cells double once 2048 are used. The count
        // restarts at 0 because the nested at() calls count each moved cell again; they cannot
        // grow the table themselves, as it has just doubled. Assigning the whole cell carries the
        // three counts along.
        if (2 * (used + 1) > cells.size()) {
            std::vector<Cell> old(cells.size() * 2);
            old.swap(cells);
            used = 0;
            for (const Cell &c : old)
                if (c.key != ~0ull) at(c.key) = c;
        }
        for (size_t i = size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (cells.size() - 1);;
             i = (i + 1) & (cells.size() - 1)) {
            if (cells[i].key == key) return cells[i];
            if (cells[i].key == ~0ull) {
                cells[i].key = key;
                ++used;
                return cells[i];
            }
        }
    }
};

// The private state of one thread, so counting needs no lock. Ids are local to a part: the same
// engine can have a different id in each, which is why the merge translates them.
struct Part {
    NameTable names;
    Counts counts;
    qint64 games = 0;
};

// One range of whole games: a game's tags, then its move text; counted at its move text.
void countRange(const char *b, const char *e, Part &part)
{
    // The tags seen so far of the current game, -1 meaning not seen. They start afresh with each
    // range, so a range has to begin at the start of a game.
    int white = -1, black = -1, result = -1;
    // Points v at the text after the line's first quote and returns its length up to the next
    // quote, or 0 if either quote is missing.
    const auto value = [](const char *p, const char *lineEnd, const char *&v) {
        v = static_cast<const char *>(std::memchr(p, '"', size_t(lineEnd - p)));
        if (!v) return size_t(0);
        ++v;
        const char *q = static_cast<const char *>(std::memchr(v, '"', size_t(lineEnd - v)));
        return q ? size_t(q - v) : size_t(0);
    };
    // Goes line by line; a last line without a newline ends at the end of the range.
    for (const char *p = b; p < e;) {
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(e - p)));
        if (!lineEnd) lineEnd = e;
        const char *v = nullptr;
        if (p[0] == '[') {
            // The space in the compared text matters: it keeps a tag such as WhiteElo from being
            // taken for the player's name.
            if (std::strncmp(p, "[White ", 7) == 0) {
                const size_t n = value(p, lineEnd, v);
                white = part.names.idOf(v, n);
            } else if (std::strncmp(p, "[Black ", 7) == 0) {
                const size_t n = value(p, lineEnd, v);
                black = part.names.idOf(v, n);
            } else if (std::strncmp(p, "[Result ", 8) == 0) {
                const size_t n = value(p, lineEnd, v);
                // Length and first character suffice: "1-0" has three characters and starts with 1
                // (0, a White win), "0-1" has three and does not (2, a loss), "1/2-1/2" has seven
                // (1, a draw). An unfinished "*" gives -1 and is not counted.
                result = n == 3 && v[0] == '1' ? 0 : n == 3 ? 2 : n == 7 ? 1 : -1;
            }
        } else if (lineEnd > p && white >= 0 && black >= 0) {
            // Games without a usable result, or of an engine against itself, are left out, yet
            // their tags are still cleared below.
            if (result >= 0 && white != black) {
                Counts::Cell &c = part.counts.at(quint64(white) << 32 | quint64(black));
                (result == 0 ? c.w : result == 1 ? c.d : c.l) += 1;
                ++part.games;
            }
            // Clearing the tags makes only the first line of move text count the game; further
            // lines find no names and are passed over.
            white = black = result = -1;
        }
        p = lineEnd + 1;
    }
}

struct AnchorOutcome {
    qint64 games = 0;
    // Pairs are ordered by colour: A against B and B against A count as two.
    size_t pairs = 0;
    size_t engines = 0;
};

// Counts the whole file on up to the given number of threads. Returns zeros if the file cannot be
// opened or mapped. The mapping belongs to the local QFile, so all threads must be joined before
// the function returns.
AnchorOutcome anchor(const QString &path, int threads)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    const char *data = reinterpret_cast<const char *>(file.map(0, size));
    if (!data) return {};
    // Cut at game starts ("\n\n[Event").
    std::vector<const char *> cuts{data};
    for (int i = 1; i < threads; ++i) {
        // Each cut is searched forward from an even share of the file. The test for a line
        // starting with "[E" finds game starts because makeField() writes one such tag, at the
        // head of each game.
        const char *p = data + size * i / threads;
        const char *found = nullptr;
        for (const char *q = p; q + 8 < data + size; ++q)
            if (q[0] == '\n' && q[1] == '[' && q[2] == 'E') {
                found = q + 1;
                break;
            }
        // Two searches can end at the same game in a small file; the repeated cut is dropped,
        // leaving fewer ranges than threads.
        if (found && found > cuts.back()) cuts.push_back(found);
    }
    cuts.push_back(data + size);
    // Sized in full before the first thread starts, because each thread keeps a reference to its
    // element.
    std::vector<Part> parts(cuts.size() - 1);
    std::vector<std::thread> running;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        running.emplace_back([&, i] { countRange(cuts[i], cuts[i + 1], parts[i]); });
    for (std::thread &t : running) t.join();
    // Merge into the first part's ids.
    Part &whole = parts.front();
    // The first part keeps its own ids. For the others, map turns a part's id into the merged one:
    // if "Engine 7" is id 0 in a part and id 12 in the whole, map[0] is 12. Both halves of each
    // key are translated before the counts are added.
    for (size_t i = 1; i < parts.size(); ++i) {
        std::vector<int> map;
        for (const std::string &n : parts[i].names.names) map.push_back(whole.names.idOf(n.data(), n.size()));
        for (const Counts::Cell &c : parts[i].counts.cells) {
            if (c.key == ~0ull) continue;
            Counts::Cell &to = whole.counts.at(quint64(map[c.key >> 32]) << 32 | quint64(map[c.key & 0xFFFFFFFFu]));
            to.w += c.w;
            to.d += c.d;
            to.l += c.l;
        }
        whole.games += parts[i].games;
    }
    return AnchorOutcome{whole.games, whole.counts.used, whole.names.names.size()};
}

// --- the field -----------------------------------------------------------------------------------

struct Field {
    QString pgn;
    // Ranking text in the form given to the main window's _display().
    QByteArray rating;
    qint64 games = 0;
    qint64 bytes = 0;
};

// Writes a PGN of random games and builds the matching ranking. The generator starts from a fixed
// seed, so equal arguments give the same field on every run. Needs at least two engines, since
// Black is drawn from engines - 1.
Field makeField(const QString &path, int engines, qint64 games, int nameLength)
{
    Field f;
    f.pgn = path;
    f.games = games;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return f;
    quint64 seed = 88172645463325252ull;
    const auto next = [&seed](quint64 bound) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed % bound;
    };
    // Used for both the PGN and the ranking, so the names match exactly. Names shorter than
    // nameLength are padded with x; a length of 0 leaves them as they are.
    const auto name = [nameLength](int e) {
        QByteArray n = "Engine " + QByteArray::number(e);
        if (n.size() < nameLength) n += QByteArray(nameLength - n.size(), 'x');
        return n;
    };
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    QByteArray block;
    for (qint64 g = 0; g < games; ++g) {
        const int white = int(next(quint64(engines)));
        // Draws Black from the other engines without a retry: values from White's index upwards
        // shift by one. With White 5, a draw of 4 stays 4 and a draw of 5 becomes 6.
        int black = int(next(quint64(engines - 1)));
        if (black >= white) ++black;
        const char *result = results[next(3)];
        block += "[Event \"bench\"]\n[White \"" + name(white) + "\"]\n[Black \"" + name(black) + "\"]\n[Result \"" +
                 result + "\"]\n\n1. e4 e5 " + result + "\n\n";
        // Written out in blocks of about 1 MB, so the whole PGN is never held in memory.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    f.bytes = file.size();
    // Ratings fall by 0.1 per engine, so the ranking is in strictly descending order: 2000 engines
    // run from 3200.0 to 3000.1.
    for (int e = 0; e < engines; ++e)
        f.rating += QByteArray::number(e + 1) + " " + name(e) + " : " + QByteArray::number(3200.0 - e * 0.1, 'f', 1) +
                    " 10 20 50\n";
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application and the window, so the folder outlives both.
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    benchapp::isolate(dir.filePath(QStringLiteral("config")));
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const qint64 bigGames = quick ? 100000 : 1000000;

    // 2,000 engines, random pairings: about as many distinct pairs as games.
    const Field big = makeField(dir.filePath(QStringLiteral("big.pgn")), 2000, bigGames, 0);
    std::printf("field      2000 engines, %lld games, PGN %.1f MB\n", static_cast<long long>(big.games),
                double(big.bytes) / (1 << 20));
    // The fastest run is the yardstick for the window's times below. The counts are the same in
    // each run, and counted.games later tells when the window is ready.
    double best = 1e300;
    AnchorOutcome counted;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        counted = anchor(big.pgn, 8);
        best = std::min(best, ms(t));
    }
    std::printf("anchor     %8.1f ms  (8 threads, open-addressing tables, best of 5: %lld games, %zu pairs, %zu "
                "engines)\n",
                best, static_cast<long long>(counted.games), counted.pairs, counted.engines);

#ifdef KELLMARK_BENCH_PHASES
    // The window's worker as it runs (the scan with its file identity check, then the tables), and the
    // rating input that the covariance starts from; each the best of 5, and the worker against the anchor.
    double bestScan = 1e300, bestTables = 1e300, bestInput = 1e300;
    for (int i = 0; i < 5; ++i) {
        headtohead::ScanControl control;
        QElapsedTimer t;
        t.start();
        const headtohead::ScanOutcome scan = headtohead::scanGamesSettled(big.pgn, rangescan::Options(), control);
        const double scanMs = ms(t);
        t.restart();
        const headtohead::HeadToHead table = headtohead::HeadToHead::build(scan.tally, {});
        const double tablesMs = ms(t);
        t.restart();
        const headtohead::RatingInput input = table.ratingInput();
        const double inputMs = ms(t);
        std::printf("phases     %8.1f ms scan and merge, %8.1f ms tables, %8.1f ms rating input (%zu pairs)\n", scanMs,
                    tablesMs, inputMs, input.allGames().size());
        bestScan = std::min(bestScan, scanMs);
        bestTables = std::min(bestTables, tablesMs);
        bestInput = std::min(bestInput, inputMs);
    }
    // The ratio adds the best scan and the best tables, which may come from different rounds; the
    // rating input is not part of it.
    std::printf("phases     %8.1f ms scan and merge, %8.1f ms tables, %8.1f ms rating input (best of 5): scan and "
                "tables %.2f x the anchor\n",
                bestScan, bestTables, bestInput, (bestScan + bestTables) / best);
#endif
    auto dialogs = std::make_unique<benchapp::AnswerDialogs>();
    // Taken before ownership moves to the main window, because the file names for the later saves
    // are queued through it.
    benchapp::AnswerDialogs *answers = dialogs.get();
    auto gui = std::make_unique<ElskoGUI>();
    gui->setDialogs(std::move(dialogs));
    gui->_fle.value(QStringLiteral("pgn"))->setText(big.pgn);
    gui->resize(1000, 800);
    gui->show();
    gui->_display(QString::fromUtf8(big.rating));
    app.processEvents();

    // Ready when the window shows tables made after the click (the old ones are let go then).
    const auto openWindow = [&](qint64 expected) {
        const void *before = gui->_h2h ? &gui->_h2h->table() : nullptr;
        Waited w = runUntil(
            app, [&] { gui->_btn_h2h->click(); },
            [&] { return gui->_h2h && &gui->_h2h->table() != before && gui->_h2h->table().counted() == expected; });
        // Painted after the wait has been measured, so this paint is not in the reported time.
        gui->_h2h->repaint();
        return w;
    };
    // Each round closes the window and lets the event loop settle, so that the next click builds
    // the tables anew.
    for (int round = 0; round < 3; ++round) {
        if (gui->_h2h) gui->_h2h->close();
        app.processEvents();
        const Waited w = openWindow(counted.games);
        std::printf("window     %8.1f ms  ready (%.2f x the anchor), event loop held at most %.1f ms  (round %d)\n",
                    w.total, w.total / best, w.worstHold, round + 1);
    }
    if (gui->_h2h->table().counted() != counted.games)
        std::printf("MISMATCH   the window counted %lld games\n", static_cast<long long>(gui->_h2h->table().counted()));

    // The old file is removed first, since the file's existence is part of the sign that the save
    // is done. The path is queued before the click, so that the file dialog finds its answer.
    const auto exportCsv = [&](const char *what, const QString &out) {
        QFile::remove(out);
        gui->_h2h->tabs->setCurrentIndex(0);
        answers->fileAnswers << out;
        const double before = statusMb("VmRSS:");
        // VmHWM otherwise keeps the highest resident size since the process started, and earlier
        // steps would hide what this save takes. The figure printed is the new peak less the
        // resident size just before.
        resetPeak();
        const Waited w = runUntil(
            app, [&] { gui->_h2h->btn_csv->click(); },
            [&] { return QFile::exists(out) && !gui->_h2h->lbl_status->text().isEmpty(); });
        std::printf("%-10s %8.1f ms  %.1f MB written, event loop held at most %.1f ms, %.0f MB more memory at the "
                    "peak\n",
                    what, w.total, double(QFileInfo(out).size()) / (1 << 20), w.worstHold, statusMb("VmHWM:") - before);
    };
    exportCsv("csv 2000", dir.filePath(QStringLiteral("cross2000.csv")));

    // 10,000 engines in 200,000 games.
    gui->_h2h->close();
    const Field wide = makeField(dir.filePath(QStringLiteral("wide.pgn")), 10000, quick ? 50000 : 200000, 0);
    std::printf("field      10000 engines, %lld games, PGN %.1f MB\n", static_cast<long long>(wide.games),
                double(wide.bytes) / (1 << 20));
    gui->_fle.value(QStringLiteral("pgn"))->setText(wide.pgn);
    gui->_display(QString::fromUtf8(wide.rating));
    app.processEvents();
    // Run once and not timed; only its game count is needed, to tell when the window is ready.
    const AnchorOutcome wideCounted = anchor(wide.pgn, 8);
    const Waited w = openWindow(wideCounted.games);
    std::printf("window     %8.1f ms  ready, event loop held at most %.1f ms\n", w.total, w.worstHold);
    exportCsv("csv 10000", dir.filePath(QStringLiteral("cross10000.csv")));

    const QString png = dir.filePath(QStringLiteral("chart.png"));
    gui->_h2h->tabs->setCurrentIndex(2);
    app.processEvents();
    answers->fileAnswers << png;
    const double before = statusMb("VmRSS:");
    resetPeak();
    const Waited p = runUntil(
        app, [&] { gui->_h2h->btn_image->click(); },
        [&] { return QFile::exists(png) && !gui->_h2h->lbl_status->text().isEmpty(); });
    std::printf("png 10000  %8.1f ms  %.1f MB written, event loop held at most %.1f ms, %.0f MB more memory at the "
                "peak\n",
                p.total, double(QFileInfo(png).size()) / (1 << 20), p.worstHold, statusMb("VmHWM:") - before);

    // Three names just under the longest line a scan holds (a longer tag line is skipped, its game left
    // out): open the window, then switch tabs.
    gui->_h2h->close();
    // Three games in a ring (L0-L1, L1-L2, L2-L0) between names of 1,000,002 bytes that differ
    // only in their second character. The expected count of 3 is given directly, without the
    // anchor.
    QByteArray longGames;
    for (int i = 0; i < 3; ++i) {
        const QByteArray a = "L" + QByteArray::number(i) + QByteArray(1000000, 'n');
        const QByteArray b = "L" + QByteArray::number((i + 1) % 3) + QByteArray(1000000, 'n');
        longGames += "[White \"" + a + "\"]\n[Black \"" + b + "\"]\n[Result \"1-0\"]\n\n1-0\n\n";
    }
    const QString longPath = dir.filePath(QStringLiteral("long.pgn"));
    QFile longFile(longPath);
    if (!longFile.open(QIODevice::WriteOnly)) return 1;
    longFile.write(longGames);
    longFile.close();
    gui->_fle.value(QStringLiteral("pgn"))->setText(longPath);
    // The ranking shown so far lists engines that do not occur in this PGN.
    gui->_clear_results();
    app.processEvents();
    const Waited l = openWindow(3);
    std::printf("long names %8.1f ms  ready (three names of 1 MB), event loop held at most %.1f ms\n", l.total,
                l.worstHold);
    for (int tab : {1, 2, 0}) {
        QElapsedTimer t;
        t.start();
        gui->_h2h->tabs->setCurrentIndex(tab);
        // repaint() paints at once, so the time includes the painting; an update() would only
        // queue it.
        gui->_h2h->repaint();
        std::printf("tab %d      %8.1f ms  (switch and paint)\n", tab, ms(t));
    }

    // Quitting while the covariance of the 2,000 rated engines is being computed: the main window goes
    // (and the head-to-head window with it) as soon as the window shows its tables.
    gui->_h2h->close();
    gui->_fle.value(QStringLiteral("pgn"))->setText(big.pgn);
    gui->_display(QString::fromUtf8(big.rating));
    app.processEvents();
    openWindow(counted.games);
    // Read before the windows are destroyed, so the line printed can say whether the intervals
    // really were still being computed.
    const bool computing = gui->_h2h->busy() && !gui->_h2h->table().hasCovariance();
    QElapsedTimer quit;
    quit.start();
    gui.reset();
    std::printf("quit       %8.1f ms  (the main window destroyed %s)\n", ms(quit),
                computing ? "while the intervals were computed" : "after the intervals were computed");
    return 0;
}
