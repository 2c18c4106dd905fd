// Times the reference calculator on synthetic games with a known logistic truth and checks that
// the ratings it recovers lie within their error of that truth. Each case is a PGN written to a
// temporary folder and rated by the elsko-ref executable with -W (wall time and peak resident
// memory of the process), then solved in this process from the same games (solver time alone).
// Then the reader alone: a PGN of about 1 GB in the page cache, read by `grep -c '^\[White '`, by
// this build and by the old one in turns (best of three each), with their rating texts compared;
// and a file of 2 GB without a line end, for the peak memory of a line that never ends.
// Usage: bench_elsko_ref [--old EXECUTABLE] [--quick] [--read-only] [--read-mb N]
//   --old  a second build of elsko-ref to run side by side on the cases it can finish in reasonable
//          time (a solver that factorises a dense matrix takes minutes from a few thousand engines)
//   --quick the small cases only, and a 100 MB PGN for the reading
//   --read-only the reading cases only
//   --read-mb the size of the PGN for the reading, in MB
#include "pgnreader.h"
#include "solver.h"
#include "synthgames.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct ToolRun {
    bool ok = false;
    double seconds = 0.0;
    double peakMb = 0.0;
    QHash<QString, double> elo; // from the CSV
    QByteArray log;
    int exitCode = -1; // -1: did not exit by itself
};

// Runs args[0] (looked up in PATH when it holds no slash) with its output to logPath; its exit code,
// wall time and peak memory. It counts as run when it exits with 0 or 1.
ToolRun runPlain(const std::vector<std::string> &args, const std::string &logPath)
{
    ToolRun run;
    std::vector<std::string> all(args);
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = secondsSince(start);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ok = run.exitCode == 0 || run.exitCode == 1;
    QFile logFile(QString::fromStdString(logPath));
    if (logFile.open(QIODevice::ReadOnly)) run.log = logFile.readAll();
    return run;
}

// Runs one executable to its end, output to a file, and reads its CSV back.
ToolRun runTool(const std::string &exe, const std::vector<std::string> &args, const QString &dir, const QString &tag)
{
    const std::string txt = (dir + "/" + tag + ".txt").toStdString();
    const std::string csv = (dir + "/" + tag + ".csv").toStdString();
    const std::string log = (dir + "/" + tag + ".log").toStdString();
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    for (const std::string &extra : {std::string("-o"), txt, std::string("-c"), csv}) all.push_back(extra);
    ToolRun run = runPlain(all, log);
    run.ok = run.exitCode == 0;
    QFile csvFile(QString::fromStdString(csv));
    if (run.ok && csvFile.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> rows = csvFile.readAll().split('\n');
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QList<QByteArray> f = rows[i].split(',');
            if (f.size() == 6) run.elo.insert(QString::fromUtf8(f[1]), f[2].toDouble());
        }
    }
    return run;
}

QByteArray logValue(const QByteArray &log, const char *label)
{
    for (const QByteArray &line : log.split('\n'))
        if (line.startsWith(label)) return line.mid(qsizetype(std::strlen(label))).trimmed();
    return "?";
}

struct Accuracy {
    const char *of = "engines";          // what is compared with the truth
    double within1 = 0.0, within2 = 0.0; // fractions of those
    double rmsZ = 0.0;                   // root mean square of error / σ
    double meanSigma = 0.0;              // in Elo
    int count = 0;

    // One rating's error z (in units of its σ) and its σ.
    void add(double z, double sigma)
    {
        within1 += std::fabs(z) <= 1.0;
        within2 += std::fabs(z) <= 2.0;
        rmsZ += z * z;
        meanSigma += sigma;
        ++count;
    }
    // The sums become fractions and means.
    Accuracy &finish()
    {
        if (count == 0) return *this;
        within1 /= count;
        within2 /= count;
        rmsZ = std::sqrt(rmsZ / count);
        meanSigma /= count;
        return *this;
    }
};

// On a chain an engine's error is the sum of the errors of the links to the pool's middle, which
// its own games do not tell; each link's gap is what the games between its two engines measure,
// with the error 1 / √(Σ p(1 − p)) of those games, in natural units.
Accuracy chainAccuracy(const elsko::synthetic::Plan &plan, const elsko::synthetic::Truth &truth,
                       const QHash<QString, double> &elo)
{
    const double natural = std::log(10.0) / 400.0;
    const std::size_t n = truth.elo.size();
    std::vector<double> information(n, 0.0); // of the link from engine i to engine i + 1
    elsko::synthetic::playGames(plan, truth, [&](int white, int black, double) {
        const double p = elsko::synthetic::expectedScore(truth, white, black);
        information[static_cast<std::size_t>(std::min(white, black))] += p * (1.0 - p);
    });
    Accuracy a;
    a.of = "links";
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const QString here = QString::fromStdString(truth.names[i]);
        const QString next = QString::fromStdString(truth.names[i + 1]);
        if (information[i] <= 0.0 || !elo.contains(here) || !elo.contains(next)) continue;
        const double sigma = 1.0 / (natural * std::sqrt(information[i]));
        const double z = (elo.value(next) - elo.value(here) - (truth.elo[i + 1] - truth.elo[i])) / sigma;
        a.add(z, sigma);
    }
    return a.finish();
}

// Each engine's standard error from the information of its own games under the truth,
// 1 / √(Σ p(1 − p)) in natural units. Ratings are known only up to a shift in each separate pool,
// so both sets are compared about their means there.
Accuracy accuracy(const elsko::synthetic::Plan &plan, const elsko::synthetic::Truth &truth,
                  const QHash<QString, double> &elo)
{
    const double natural = std::log(10.0) / 400.0;
    const std::size_t n = truth.elo.size();
    if (plan.reach == 1) return chainAccuracy(plan, truth, elo);
    const std::size_t groups = static_cast<std::size_t>(std::max(1, plan.groups));
    std::vector<double> information(n, 0.0);
    elsko::synthetic::playGames(plan, truth, [&](int white, int black, double) {
        const double p = elsko::synthetic::expectedScore(truth, white, black);
        information[static_cast<std::size_t>(white)] += p * (1.0 - p);
        information[static_cast<std::size_t>(black)] += p * (1.0 - p);
    });
    std::vector<double> estimate(n, NAN), shift(groups, 0.0);
    std::vector<int> members(groups, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const QString name = QString::fromStdString(truth.names[i]);
        if (information[i] <= 0.0 || !elo.contains(name)) continue;
        estimate[i] = elo.value(name);
        shift[i % groups] += estimate[i] - truth.elo[i];
        ++members[i % groups];
    }
    Accuracy a;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(estimate[i])) continue;
        const double sigma = 1.0 / (natural * std::sqrt(information[i]));
        const double z = (estimate[i] - truth.elo[i] - shift[i % groups] / members[i % groups]) / sigma;
        a.add(z, sigma);
    }
    return a.finish();
}

double largestDifference(const QHash<QString, double> &a, const QHash<QString, double> &b)
{
    if (a.size() != b.size()) return INFINITY;
    double largest = 0.0;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (!b.contains(it.key())) return INFINITY;
        largest = std::max(largest, std::fabs(it.value() - b.value(it.key())));
    }
    return largest;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A PGN of about the size given as engine testers' tools write it: ten tags, a blank line, move
// text in lines of about 80 bytes with now and then a comment, the result, a blank line.
bool writeBigPgn(const QString &path, long long bytes, long long &games)
{
    std::FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f) return false;
    elsko::synthetic::Random random{12345};
    static const char *const RESULT[] = {"1-0", "1/2-1/2", "0-1", "1/2-1/2", "1-0", "*"};
    static const char *const MOVES[] = {"e4",   "e5",  "Nf3", "Nc6", "Bb5", "a6",  "Ba4", "Nf6", "O-O",  "Be7",
                                        "Re1",  "b5",  "Bb3", "d6",  "c3",  "O-O", "h3",  "Nb8", "d4",   "Nbd7",
                                        "Nbd2", "Bb7", "Bc2", "Re8", "Nf1", "Bf8", "Ng3", "g6",  "a4",   "c5",
                                        "d5",   "c4",  "Be3", "Qc7", "Qd2", "Nc5", "Bh6", "Bg7", "Bxg7", "Kxg7"};
    const int engines = 40;
    std::string block;
    long long written = 0;
    games = 0;
    while (written < bytes) {
        block.clear();
        const int white = random.below(engines);
        int black = random.below(engines - 1);
        if (black >= white) ++black;
        const char *result = RESULT[random.below(6)];
        char tags[512];
        std::snprintf(tags, sizeof tags,
                      "[Event \"Engine match\"]\n[Site \"Rig %d\"]\n[Date \"2024.%02d.%02d\"]\n[Round \"%lld\"]\n"
                      "[White \"Engine %02d v%d.%d\"]\n[Black \"Engine %02d v%d.%d\"]\n[Result \"%s\"]\n"
                      "[WhiteElo \"%d\"]\n[BlackElo \"%d\"]\n[PlyCount \"%d\"]\n\n",
                      random.below(9), 1 + random.below(12), 1 + random.below(28), games + 1, white, white % 7,
                      white % 3, black, black % 7, black % 3, result, 2400 + random.below(500),
                      2400 + random.below(500), 40 + random.below(120));
        block += tags;
        const int plies = 40 + random.below(120);
        std::size_t lineStart = block.size();
        for (int ply = 0; ply < plies; ++ply) {
            std::string token = ply % 2 == 0 ? std::to_string(ply / 2 + 1) + ". " : std::string();
            token += MOVES[random.below(40)];
            if (random.below(40) == 0) token += " {+0.31/17 2.1s}";
            if (block.size() - lineStart + token.size() > 79) {
                block += '\n';
                lineStart = block.size();
            } else if (block.size() > lineStart) {
                block += ' ';
            }
            block += token;
        }
        block += ' ';
        block += result;
        block += "\n\n";
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
            std::fclose(f);
            return false;
        }
        written += static_cast<long long>(block.size());
        ++games;
    }
    return std::fclose(f) == 0;
}

// Reads a file once so that the runs after find it in the page cache.
void warm(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray chunk;
    while (!(chunk = f.read(1 << 22)).isEmpty()) {
    }
}

// The reader's speed on a big PGN against grep, and a line that never ends.
void readingCases(const std::string &newExe, const std::string &oldExe, long long megabytes, const QString &dir)
{
    const QString pgn = dir + "/big.pgn";
    long long games = 0;
    const Clock::time_point written = Clock::now();
    if (!writeBigPgn(pgn, megabytes * 1000000, games)) {
        std::printf("cannot write %s\n", qPrintable(pgn));
        return;
    }
    const double size = static_cast<double>(QFile(pgn).size());
    std::printf("\nReading: a PGN of %.1f MB (%lld games, ten tags each, 40 engines) written in %.1f s,"
                " read from the page cache; best of three runs each, taken in turns\n",
                size / 1e6, games, secondsSince(written));
    warm(pgn);
    struct Entry {
        const char *label;
        std::vector<std::string> args;
        ToolRun best;
    };
    const std::string p = pgn.toStdString(), d = dir.toStdString();
    std::vector<Entry> entries{{"grep", {"grep", "-c", "^\\[White ", p}, {}},
                               {"new", {newExe, "-p", p, "-o", d + "/big_new.txt", "-c", d + "/big_new.csv"}, {}}};
    if (!oldExe.empty())
        entries.push_back({"old", {oldExe, "-p", p, "-o", d + "/big_old.txt", "-c", d + "/big_old.csv"}, {}});
    for (int round = 0; round < 3; ++round) {
        for (Entry &e : entries) {
            const ToolRun run = runPlain(e.args, d + "/big_" + e.label + ".log");
            if (!run.ok) continue;
            if (!e.best.ok || run.seconds < e.best.seconds) e.best = run;
        }
    }
    const double grepSeconds = entries[0].best.ok ? entries[0].best.seconds : NAN;
    for (const Entry &e : entries) {
        if (!e.best.ok) {
            std::printf("  %-4s failed\n", e.label);
            continue;
        }
        std::printf("  %-4s %7.3f s  %6.0f MB/s  %7.1f MB peak  %.2f x grep   %s\n", e.label, e.best.seconds,
                    size / 1e6 / e.best.seconds, e.best.peakMb, e.best.seconds / grepSeconds,
                    e.label == std::string("grep") ? ("count " + e.best.log.trimmed().toStdString()).c_str()
                                                   : logValue(e.best.log, "Games:").constData());
    }
    if (!oldExe.empty())
        std::printf("  rating texts of old and new: %s\n",
                    fileBytes(dir + "/big_new.txt") == fileBytes(dir + "/big_old.txt") ? "byte-identical"
                                                                                       : "DIFFERENT");
    QFile::remove(pgn);

    // A tag line that never ends: 2 GB of NUL bytes after `[White "`, as a sparse file.
    const QString endless = dir + "/endless.pgn";
    {
        QFile f(endless);
        if (!f.open(QIODevice::WriteOnly) || f.write("[White \"") != 8 || !f.resize(2000000000LL)) {
            std::printf("cannot write %s\n", qPrintable(endless));
            return;
        }
    }
    std::printf("\nA line that never ends: `[White \"` and 2 GB of NUL bytes (a sparse file)\n");
    const std::string e = endless.toStdString();
    std::vector<std::pair<const char *, std::string>> tools{{"new", newExe}};
    if (!oldExe.empty()) tools.push_back({"old", oldExe});
    for (const auto &tool : tools) {
        const ToolRun run =
            runPlain({tool.second, "-p", e, "-o", d + "/endless.txt", "-c", d + "/endless.csv"}, d + "/endless.log");
        if (!run.ok) {
            std::printf("  %-4s failed\n", tool.first);
            continue;
        }
        QByteArray note = logValue(run.log, "Note:");
        std::printf("  %-4s %7.3f s  %7.1f MB peak  %s\n", tool.first, run.seconds, run.peakMb,
                    note == "?" ? "(no note)" : note.constData());
    }
    QFile::remove(endless);
}

void printRun(const char *label, const ToolRun &run, const Accuracy &acc)
{
    if (!run.ok) {
        std::printf("  %-4s failed\n", label);
        return;
    }
    std::printf("  %-4s %8.3f s  %7.1f MB peak  iterations %-4s white %-12s"
                "  %s within 1σ %5.1f %%, 2σ %5.1f %%, rms z %.2f (mean σ %.1f Elo)\n",
                label, run.seconds, run.peakMb, logValue(run.log, "Iterations:").constData(),
                logValue(run.log, "White advantage:").constData(), acc.of, 100.0 * acc.within1, 100.0 * acc.within2,
                acc.rmsZ, acc.meanSigma);
}

} // namespace

int main(int argc, char **argv)
{
    std::string oldExe;
    bool quick = false, readOnly = false;
    long long readMb = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--old") == 0 && i + 1 < argc)
            oldExe = argv[++i];
        else if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--read-only") == 0)
            readOnly = true;
        else if (std::strcmp(argv[i], "--read-mb") == 0 && i + 1 < argc)
            readMb = std::atoll(argv[++i]);
    }
    if (readMb <= 0) readMb = quick ? 100 : 1000;
    const std::string newExe = KELLMARK_ELSKO_REF;
    // The old build is run only where a dense solve ends in reasonable time.
    const int oldLimit = 2000;

    struct Case {
        int engines;
        long long games;
        int groups;
        int reach; // above 0: a chain of engines that meet only near neighbours
    };
    std::vector<Case> cases{{1000, 20000, 1, 0}, {2000, 20000, 1, 0}, {2000, 20000, 3, 0}, {2000, 40000, 1, 1}};
    if (readOnly) cases.clear();
    if (!quick && !readOnly) {
        cases.push_back({10000, 1000000, 1, 0});
        cases.push_back({10000, 200000, 1, 1});
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    std::printf("elsko-ref on synthetic games (logistic truth, rating spread 200 Elo, White +30 Elo,"
                " run with -W)\n");
    std::printf("  new: %s\n  old: %s\n", newExe.c_str(),
                oldExe.empty() ? "(none given: --old EXECUTABLE)" : oldExe.c_str());
    for (const Case &c : cases) {
        elsko::synthetic::Plan plan;
        plan.engines = c.engines;
        plan.games = c.games;
        plan.groups = c.groups;
        plan.reach = c.reach;
        plan.seed = static_cast<std::uint64_t>(c.engines) * 7919u + static_cast<std::uint64_t>(c.groups) * 31u +
                    static_cast<std::uint64_t>(c.reach);
        const elsko::synthetic::Truth truth = elsko::synthetic::makeTruth(plan);
        const QString tag = QString("e%1_g%2_p%3_r%4").arg(c.engines).arg(c.games).arg(c.groups).arg(c.reach);
        const QString pgn = dir.filePath(tag + ".pgn");
        const Clock::time_point written = Clock::now();
        if (!elsko::synthetic::writePgn(pgn.toStdString(), plan, truth)) {
            std::printf("cannot write %s\n", qPrintable(pgn));
            return 1;
        }
        std::printf("\n%d engines, %lld games, %s; PGN %.1f MB written in %.2f s\n", c.engines, c.games,
                    c.reach > 0     ? "a chain: opponents next in the list"
                    : c.groups == 1 ? "random opponents"
                                    : "random opponents in 3 separate pools",
                    static_cast<double>(QFile(pgn).size()) / 1e6, secondsSince(written));

        const std::vector<std::string> args{"-W", "-p", pgn.toStdString()};
        const ToolRun fresh = runTool(newExe, args, dir.path(), tag + "_new");
        printRun("new", fresh, accuracy(plan, truth, fresh.elo));
        if (!oldExe.empty() && c.engines <= oldLimit) {
            const ToolRun old = runTool(oldExe, args, dir.path(), tag + "_old");
            printRun("old", old, accuracy(plan, truth, old.elo));
            if (old.ok && fresh.ok)
                std::printf("  old / new: time %.1f x, peak memory %.2f x;"
                            " largest rating difference %.2f Elo\n",
                            old.seconds / fresh.seconds, old.peakMb / fresh.peakMb,
                            largestDifference(old.elo, fresh.elo));
        } else if (!oldExe.empty()) {
            std::printf("  old  not run: a dense solve of %d unknowns per Newton step would take"
                        " far too long\n",
                        c.engines);
        }

        // The solver alone, from the same games, in a child process: the peak memory of a tool run
        // counts the memory of the process that starts it, so this one must stay small.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            elsko::GameData games;
            elsko::synthetic::playGames(plan, truth, [&](int white, int black, double score) {
                games.addGame(truth.names[static_cast<std::size_t>(white)],
                              truth.names[static_cast<std::size_t>(black)], score);
            });
            elsko::SolveOptions options;
            options.white = true;
            const Clock::time_point solveStart = Clock::now();
            const elsko::Solution solution = elsko::solve(games, {}, options);
            std::printf("  solver alone: %.3f s for %zu pairs, %d Newton steps%s\n", secondsSince(solveStart),
                        games.pairs.size(), solution.iterations, solution.converged ? "" : " (not converged)");
            std::fflush(stdout);
            _exit(0);
        }
        if (child > 0) waitpid(child, nullptr, 0);
        QFile::remove(pgn);
    }
    readingCases(newExe, oldExe, readMb, dir.path());
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("\nThis program's own peak: %.1f MB (a tool run's peak counts it as a floor)\n",
                static_cast<double>(self.ru_maxrss) / 1024.0);
    return 0;
}
