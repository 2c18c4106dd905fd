// Times the reference calculator on synthetic games with a known logistic truth and checks that
// the ratings it recovers lie within their error of that truth. Each case is a PGN written to a
// temporary folder and rated by the elsko-ref executable with -W (wall time and peak resident
// memory of the process), then solved in this process from the same games (solver time alone).
// Usage: bench_elsko_ref [--old EXECUTABLE] [--quick]
//   --old  a second build of elsko-ref to run side by side on the cases it can finish in reasonable
//          time (a solver that factorises a dense matrix takes minutes from a few thousand engines)
//   --quick the small cases only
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
};

// Runs one executable to its end, output to a file, and reads its CSV back.
ToolRun runTool(const std::string &exe, const std::vector<std::string> &args, const QString &dir, const QString &tag)
{
    ToolRun run;
    const std::string txt = (dir + "/" + tag + ".txt").toStdString();
    const std::string csv = (dir + "/" + tag + ".csv").toStdString();
    const std::string log = (dir + "/" + tag + ".log").toStdString();
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    for (const std::string &extra : {std::string("-o"), txt, std::string("-c"), csv}) all.push_back(extra);
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = secondsSince(start);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile logFile(QString::fromStdString(log));
    if (logFile.open(QIODevice::ReadOnly)) run.log = logFile.readAll();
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
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--old") == 0 && i + 1 < argc)
            oldExe = argv[++i];
        else if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
    }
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
    if (!quick) {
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
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("\nThis program's own peak: %.1f MB (a tool run's peak counts it as a floor)\n",
                static_cast<double>(self.ru_maxrss) / 1024.0);
    return 0;
}
