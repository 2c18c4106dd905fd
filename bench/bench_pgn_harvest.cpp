// Times the PGN name harvest on a generated file of engine games against `cat` and `grep` on the same
// file, from the page cache and with the file's pages dropped first, and reports the harvest's peak
// resident memory. The harvest is timed three ways: as the window runs it (pgnNamesFromFile, which
// chooses ranges on threads or one reader), as one sequential reader over the same file (pgnNames on a
// QFile, the form it had before the ranged scan) and always in ranges; and as a user meets it, one click
// of "Load engines from PGN" in the styled window on the offscreen platform, from the click to its return
// (the harvest runs on the GUI thread, so the click returns once the names fill the choices).
// The games case times the head-to-head game scan as the window runs it and with one reader, against
// `cat` and `grep` again, from the page cache; beside each scan's time, the CPU time of all its threads.
// Usage: bench_pgn_harvest [size in MB, default 1024] [crlf]
//        bench_pgn_harvest --write PATH [size in MB] [plain]   writes the file alone and keeps it (`plain`:
//        without the Termination tags), for timing `--games PATH` of two builds side by side on one file
//        (it prints: counted, pairings, left out, seconds, VmHWM before and after in kB, CPU seconds)
#include "../tests/support/procstatus.h"
#include "app/elskogui.h"
#include "common/parallel.h"
#include "headtohead/gamescan.h"
#include "inputs/pgnscan.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using procstatus::statusKb;

// Small and fast, so that writing a gigabyte takes seconds.
struct XorShift {
    quint64 s = 0x9E3779B97F4A7C15ull;
    quint32 next(quint32 bound)
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return quint32((s >> 32) % bound);
    }
};

QList<QByteArray> engineNames()
{
    const char *stems[] = {"Corvash",
                           "Brindle",
                           "Halvard",
                           "Quennel",
                           "Marrow",
                           "Osprey",
                           "Tarn",
                           "Vellum",
                           "Wexford",
                           "Yarrow",
                           "Zephel",
                           "Antler",
                           "Bramble",
                           "Cinder",
                           "Dunlin",
                           "Ember",
                           "Fennick",
                           "Gorse",
                           "Heron",
                           "Ilex",
                           "Jackdaw",
                           "Kestrel",
                           "Lichen",
                           "Myrtle",
                           "\xc3\x9clmenfeld",
                           "Kra\xc3\xa4k",
                           "\xd0\xa2\xd0\xb0\xd1\x80\xd0\xbf\xd0\xb0\xd0\xbd",
                           "\xe9\xb8\xbf\xe9\x9b\x81",
                           "S\xc3\xb8rlys",
                           "\xc3\x89tincelle"};
    const char *versions[] = {" 1.0",      " 1.2", " 2.0",      " 2.1 64-bit", " 3.4",
                              " dev-2405", " 15",  " 0.9 beta", " 4 NNUE",     " 7.1"};
    QList<QByteArray> names;
    for (const char *stem : stems)
        for (const char *version : versions) names << QByteArray(stem) + version;
    return names;
}

// Writes engine games (a tag roster with the usual extra tags, move text with evaluation comments
// wrapped at 80 columns) until the file reaches `bytes`, with `eol` ending every line; each game with a
// Termination tag unless `plain`.
bool writePgn(const QString &path, qint64 bytes, const QByteArray &eol, bool plain = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QList<QByteArray> names = engineNames();
    const char *moves[] = {"e4",  "d4",  "Nf3",  "c4",    "e5",   "c5",   "Nc6",  "Nf6",   "Bb5",   "a6",
                           "O-O", "Re1", "Bxe7", "Qxd8+", "Rfd1", "h3",   "g6",   "Bg7",   "exd5",  "Nbd7",
                           "Kh1", "f5",  "Qe2",  "b4",    "Rac1", "Nxe4", "dxc4", "O-O-O", "e8=Q+", "Kg2"};
    const char *results[] = {"1-0", "0-1", "1/2-1/2"};
    XorShift random;
    // Evaluation comments, made once: formatting numbers for every ply would dominate the writing.
    QList<QByteArray> comments;
    for (int i = 0; i < 4096; ++i) {
        comments << " {" + QByteArray(random.next(2) ? "+" : "-") +
                        QByteArray::number(random.next(300) / 100.0, 'f', 2) + "/" +
                        QByteArray::number(10 + random.next(30)) + " " +
                        QByteArray::number(random.next(2000) / 1000.0, 'f', 3) + "s}";
    }
    QByteArray out;
    out.reserve(8 << 20);
    qint64 written = 0;
    for (int game = 1; written + out.size() < bytes; ++game) {
        const QByteArray &white = names.at(int(random.next(quint32(names.size()))));
        const QByteArray &black = names.at(int(random.next(quint32(names.size()))));
        const char *result = results[random.next(3)];
        const int plies = 40 + int(random.next(160));
        out += "[Event \"Kellmark bench gauntlet\"]" + eol + "[Site \"node-07\"]" + eol + "[Date \"2024.06.11\"]" + eol;
        out += "[Round \"" + QByteArray::number(game) + "\"]" + eol;
        out += "[White \"" + white + "\"]" + eol + "[Black \"" + black + "\"]" + eol;
        out += "[Result \"" + QByteArray(result) + "\"]" + eol;
        out += "[WhiteElo \"" + QByteArray::number(3000 + random.next(500)) + "\"]" + eol;
        out += "[BlackElo \"" + QByteArray::number(3000 + random.next(500)) + "\"]" + eol;
        out += "[ECO \"B" + QByteArray::number(10 + random.next(90)) + "\"]" + eol;
        out += "[TimeControl \"60+0.6\"]" + eol + "[PlyCount \"" + QByteArray::number(plies) + "\"]" + eol;
        if (!plain) out += "[Termination \"adjudication\"]" + eol;
        out += eol;
        QByteArray line;
        for (int ply = 0; ply < plies; ++ply) {
            QByteArray token;
            if (ply % 2 == 0) token = QByteArray::number(ply / 2 + 1) + ". ";
            token += moves[random.next(30)];
            token += comments.at(int(random.next(quint32(comments.size()))));
            if (line.size() + 1 + token.size() > 80) {
                out += line + eol;
                line.clear();
            }
            if (!line.isEmpty()) line += ' ';
            line += token;
        }
        out += line + ' ' + result + eol + eol;
        if (out.size() > (6 << 20)) {
            if (file.write(out) != out.size()) return false;
            written += out.size();
            out.clear();
        }
    }
    if (file.write(out) != out.size()) return false;
    return file.flush();
}

void readOnce(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return;
    QByteArray block(4 << 20, Qt::Uninitialized);
    while (file.read(block.data(), block.size()) > 0) {
    }
}

// Drops the file's pages from the page cache, so that the next reader goes to the disk.
void dropPages(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The share of the file's pages in the page cache, to show that dropping them worked.
double residentShare(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return -1;
    const qint64 size = QFile(path).size();
    double share = -1;
    if (void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> pages(size_t((size + page - 1) / page));
        if (::mincore(map, size_t(size), pages.data()) == 0) {
            qint64 in = 0;
            for (const unsigned char p : pages) in += p & 1;
            share = double(in) / double(pages.size());
        }
        ::munmap(map, size_t(size));
    }
    ::close(fd);
    return share;
}

// The child: one harvest, its own time and its memory before and after.
int harvestChild(const QString &mode, const QString &path)
{
    const qint64 before = statusKb("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    enginenames::Harvest h;
    if (mode == QStringLiteral("--sequential")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return 1;
        h = enginenames::pgnNames(file);
    } else if (mode == QStringLiteral("--parallel")) {
        // Ranges even where the scan would choose one reader: what parallel reads give uncached.
        rangescan::Options options;
        options.ranges = parallel::threadBudget() * 4;
        h = enginenames::pgnNamesFromFile(path, options);
    } else {
        h = enginenames::pgnNamesFromFile(path);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 after = statusKb("VmHWM:");
    std::printf("%lld %.4f %lld %lld\n", static_cast<long long>(h.names.size()), seconds,
                static_cast<long long>(before), static_cast<long long>(after));
    return h.ok() ? 0 : 1;
}

// The child of the window's form: the styled window in a settings store of its own (never the user's),
// and one click of "Load engines from PGN" on the file; printed as harvestChild prints.
int windowChild(int argc, char **argv, const QString &path)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(theme::QSS);
    ElskoGUI window;
    window.show();
    QCoreApplication::processEvents();
    window._fle.value(QStringLiteral("pgn"))->setText(path);
    const qint64 before = statusKb("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    window._btn_pgn->click();
    // The names are read on a worker: timed until they are in the choices, and the GUI thread's longest
    // hold meanwhile taken from a timer that fires as often as the loop lets it.
    qint64 longestNs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    tick.start();
    while (window._loading_engines()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const qint64 after = statusKb("VmHWM:");
    std::printf("%lld %.4f %lld %lld %.1f\n", static_cast<long long>(window._engines.size()), seconds,
                static_cast<long long>(before), static_cast<long long>(after), double(longestNs) / 1e6);
    return window._engines.isEmpty() ? 1 : 0;
}

struct Figures {
    double seconds = 1e9;
    qint64 baseKb = 0, peakKb = 0;
    double holdMs = 0; // the window's form: the GUI thread's longest hold while the names were read
    QByteArray count;
};

// Runs a harvest child and keeps the best time and the highest peak.
bool harvestOnce(const QString &mode, const QString &path, Figures &f)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() < 4) return false;
    if (fields.size() > 4) f.holdMs = std::max(f.holdMs, fields.at(4).toDouble());
    f.count = fields.at(0);
    f.seconds = std::min(f.seconds, fields.at(1).toDouble());
    f.baseKb = fields.at(2).toLongLong();
    f.peakKb = std::max(f.peakKb, fields.at(3).toLongLong());
    return true;
}

// Times a tool on the file, process start included; its output goes to /dev/null or is kept.
void toolOnce(const QString &program, const QStringList &args, Figures &f, bool keepOutput)
{
    QProcess tool;
    if (!keepOutput) tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    tool.start(program, args);
    tool.waitForFinished(-1);
    f.seconds = std::min(f.seconds, double(timer.nsecsElapsed()) / 1e9);
    if (keepOutput) f.count = tool.readAllStandardOutput().trimmed();
}

// --- the games case: the head-to-head game scan on the same file, against the same tools ---

// The CPU time of the process so far, every thread's, in user and system mode.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The child: one game scan, its own time, its CPU time and its memory before and after. `--games` scans
// as the window does (ranges on threads when the scan chooses them), `--games-sequential` with one
// reader on a QFile.
int gamesChild(const QString &mode, const QString &path)
{
    const qint64 before = statusKb("VmHWM:");
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    headtohead::ScanOutcome scan;
    if (mode == QStringLiteral("--games-sequential")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return 1;
        scan = headtohead::scanGames(file);
    } else {
        scan = headtohead::scanGamesFromFile(path);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const qint64 after = statusKb("VmHWM:");
    std::printf("%lld %lld %lld %.4f %lld %lld %.4f\n", static_cast<long long>(scan.tally.counted),
                static_cast<long long>(scan.tally.pairs().size()), static_cast<long long>(scan.tally.leftOut), seconds,
                static_cast<long long>(before), static_cast<long long>(after), cpu);
    return scan.ok() ? 0 : 1;
}

struct GameFigures {
    double seconds = 1e9;
    double cpu = 1e9; // the least CPU time of the runs
    qint64 baseKb = 0, peakKb = 0;
    QByteArray counted, pairs, leftOut;
};

bool gamesOnce(const QString &mode, const QString &path, GameFigures &f)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 7) return false;
    f.counted = fields.at(0);
    f.pairs = fields.at(1);
    f.leftOut = fields.at(2);
    f.seconds = std::min(f.seconds, fields.at(3).toDouble());
    f.cpu = std::min(f.cpu, fields.at(6).toDouble());
    f.baseKb = fields.at(4).toLongLong();
    f.peakKb = std::max(f.peakKb, fields.at(5).toLongLong());
    return true;
}

// From the page cache: the window's game scan, one sequential reader, cat and grep, taking turns `runs`
// times; the best of each.
bool benchGames(const QString &path, int runs)
{
    GameFigures window, sequential;
    Figures cat, grep;
    for (int run = 0; run < runs; ++run) {
        const std::pair<const char *, GameFigures *> forms[] = {{"--games", &window},
                                                                {"--games-sequential", &sequential}};
        for (int k = 0; k < 2; ++k) {
            const auto &[mode, figures] = forms[(run + k) % 2];
            readOnce(path);
            if (!gamesOnce(QString::fromLatin1(mode), path, *figures)) return false;
        }
        readOnce(path);
        toolOnce(QStringLiteral("cat"), {path}, cat, false);
        readOnce(path);
        toolOnce(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("^\\[White "), path}, grep, true);
    }
    if (window.counted != sequential.counted || window.leftOut != sequential.leftOut ||
        window.pairs != sequential.pairs) {
        std::fprintf(stderr, "the two game scans disagree\n");
        return false;
    }
    std::printf("-- games, cached (best of %d)\n", runs);
    std::printf("games      %.3f s, %.3f s CPU  (%s counted, %s left out, %s pairings; as the window scans, timed "
                "inside a child)\n",
                window.seconds, window.cpu, window.counted.constData(), window.leftOut.constData(),
                window.pairs.constData());
    std::printf("sequential %.3f s, %.3f s CPU  (the same games, one reader)\n", sequential.seconds, sequential.cpu);
    std::printf("cat        %.3f s  (to /dev/null, process start included)\n", cat.seconds);
    std::printf("grep -c    %.3f s  (%s White tag lines, process start included)\n", grep.seconds,
                grep.count.constData());
    std::printf("ratio      %.2f games / cat, %.2f games / grep, %.2f sequential / cat, %.2f sequential / grep, "
                "%.2f games / sequential\n",
                window.seconds / cat.seconds, window.seconds / grep.seconds, sequential.seconds / cat.seconds,
                sequential.seconds / grep.seconds, window.seconds / sequential.seconds);
    std::printf("games RSS  %.1f MB peak, %.1f MB growth; sequential %.1f MB peak, %.1f MB growth  (child's VmHWM "
                "after the scan less before it)\n",
                double(window.peakKb) / 1024, double(window.peakKb - window.baseKb) / 1024,
                double(sequential.peakKb) / 1024, double(sequential.peakKb - sequential.baseKb) / 1024);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--window") == 0) return windowChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1).startsWith(QStringLiteral("--games"))) return gamesChild(args.at(1), args.at(2));
    if (args.size() >= 3 && args.at(1) == QStringLiteral("--write")) {
        const qint64 megabytes = args.size() > 3 ? std::max<qint64>(1, args.at(3).toLongLong()) : 1024;
        const bool plain = args.size() > 4 && args.at(4) == QStringLiteral("plain");
        return writePgn(args.at(2), megabytes << 20, QByteArray("\n"), plain) ? 0 : 1;
    }
    if (args.size() == 3 && args.at(1).startsWith(QStringLiteral("--"))) return harvestChild(args.at(1), args.at(2));

    const qint64 megabytes = args.size() > 1 ? std::max<qint64>(1, args.at(1).toLongLong()) : 1024;
    const bool crlf = args.size() > 2 && args.at(2) == QStringLiteral("crlf");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("bench.pgn"));
    QElapsedTimer timer;
    timer.start();
    if (!writePgn(path, megabytes << 20, crlf ? QByteArray("\r\n") : QByteArray("\n"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 size = QFile(path).size();
    std::printf("file       %.1f MB, %s line ends, written in %.1f s; %d hardware threads\n", double(size) / (1 << 20),
                crlf ? "CR LF" : "LF", double(timer.elapsed()) / 1e3, QThread::idealThreadCount());

    for (const bool cached : {true, false}) {
        // Best of three, the file read once before every reader, or its pages dropped before it.
        const int runs = 3;
        Figures harvest, sequential, parallel, window, cat, grep;
        double resident = 1;
        const auto prepare = [&] {
            if (cached) {
                readOnce(path);
            } else {
                dropPages(path);
                resident = std::min(resident, residentShare(path));
            }
        };
        for (int run = 0; run < runs; ++run) {
            // The harvests take turns at going first: the first reader after a tool or a drop was seen
            // to lose a few per cent.
            const std::pair<const char *, Figures *> forms[] = {{"--harvest", &harvest},
                                                                {"--sequential", &sequential},
                                                                {"--parallel", &parallel},
                                                                {"--window", &window}};
            const int count = int(std::size(forms));
            for (int k = 0; k < count; ++k) {
                const auto &[mode, figures] = forms[(run + k) % count];
                prepare();
                if (!harvestOnce(QString::fromLatin1(mode), path, *figures)) {
                    std::fprintf(stderr, "harvest %s failed\n", mode);
                    return 1;
                }
            }
            prepare();
            toolOnce(QStringLiteral("cat"), {path}, cat, false);
            prepare();
            toolOnce(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("^\\[White "), path}, grep, true);
        }
        std::printf(
            "-- %s (best of %d)%s\n", cached ? "cached" : "uncached", runs,
            cached
                ? ""
                : qPrintable(
                      QStringLiteral(", at most %1% of the pages left in the cache").arg(resident * 100, 0, 'f', 1)));
        std::printf("harvest    %.3f s  (%s distinct names, timed inside a child process)\n", harvest.seconds,
                    harvest.count.constData());
        std::printf("sequential %.3f s  (%s distinct names, one reader)\n", sequential.seconds,
                    sequential.count.constData());
        std::printf("ranges     %.3f s  (%s distinct names, always %d ranges on %d threads)\n", parallel.seconds,
                    parallel.count.constData(), parallel::threadBudget() * 4, parallel::threadBudget());
        std::printf("window     %.3f s  (%s names in the choices, one click of Load engines from PGN; the GUI "
                    "thread held at most %.0f ms meanwhile)\n",
                    window.seconds, window.count.constData(), window.holdMs);
        std::printf("cat        %.3f s  (to /dev/null, process start included)\n", cat.seconds);
        std::printf("grep -c    %.3f s  (%s White tag lines, process start included)\n", grep.seconds,
                    grep.count.constData());
        std::printf(
            "ratio      %.2f harvest / cat, %.2f sequential / cat, %.2f ranges / cat, %.2f harvest / sequential, "
            "%.2f ranges / sequential\n",
            harvest.seconds / cat.seconds, sequential.seconds / cat.seconds, parallel.seconds / cat.seconds,
            harvest.seconds / sequential.seconds, parallel.seconds / sequential.seconds);
        std::printf("ratio      %.2f window / cat\n", window.seconds / cat.seconds);
        std::printf("peak RSS   %.1f MB harvest, %.1f MB sequential  (child's VmHWM after; %.1f MB before)\n",
                    double(harvest.peakKb) / 1024, double(sequential.peakKb) / 1024, double(harvest.baseKb) / 1024);
    }
    if (!benchGames(path, 3)) {
        std::fprintf(stderr, "game scan failed\n");
        return 1;
    }
    QFile::remove(path);
    return 0;
}
