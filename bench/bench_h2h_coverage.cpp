// How often the head-to-head window's 95 % intervals hold the truth. Synthetic games from known logistic
// ratings, on four schedules (round robin, gauntlet, wide random field, ladder of nearest neighbours) at three
// draw rates, are written as PGN files, rated by the bundled calculator (elsko-ref, with the white advantage),
// scanned as the window scans them, and given their covariance; each engine's true rating relative to the
// pool's mean is then inside its interval or not. Prints the share inside per case (the goal is 93.5–96.5 %),
// its standard error over the replicates, the mean half-width, the time of the covariance, and beside it the
// share inside the former interval (each engine's own score taken as a performance against known ratings).
// Two more cases: a mixed field, a round robin whose strong half draws far more than its weak half (each half
// reported apart), and a gauntlet ranked with two of its opponents anchored at their true Elo, whose
// intervals are relative to the anchors.
// Usage: bench_h2h_coverage [--quick] [--replicates N] [--cost] [--case NAME]
//   --case  only the case of that schedule name (e.g. "mixed")
//   --cost  only the cost of the covariance as a pool grows (dense up to the limit, sparse solves beyond)
#include "headtohead/gamescan.h"
#include "headtohead/h2hstats.h"
#include "headtohead/ratingcovariance.h"
#include "support/scoreinterval.h"
#include "synthgames.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

using elsko::synthetic::Random;
using Clock = std::chrono::steady_clock;

enum class Schedule { RoundRobin, Gauntlet, WideRandom, Ladder };

struct Case {
    const char *name;
    Schedule schedule;
    int engines;
    int gamesPerLink;   // round robin, gauntlet, ladder: games of each pair that meets; wide: games per engine
    double spread;      // standard deviation of the true ratings
    int replicates;     // at full length
    bool mixed = false; // strong half drawish, weak half decisive, at its own draw rates
    int anchored = 0;   // opponents anchored at their true Elo
};

const Case CASES[] = {
    {"round robin", Schedule::RoundRobin, 10, 12, 200.0, 300},
    {"gauntlet", Schedule::Gauntlet, 16, 40, 150.0, 200},
    {"wide random", Schedule::WideRandom, 400, 40, 300.0, 8},
    {"large field", Schedule::WideRandom, 1500, 30, 300.0, 3}, // beyond the dense size: the sparse solves
    {"ladder", Schedule::Ladder, 60, 30, 200.0, 300},
    {"mixed", Schedule::RoundRobin, 20, 20, 0.0, 200, true},
    {"anchored", Schedule::Gauntlet, 16, 40, 150.0, 200, false, 2},
};

// The mixed field: the strong half near each other and drawing 80 % of their games, the weak half spread
// wider and drawing 10 %, a game between the halves at the mean of its two engines' rates.
constexpr double STRONG_DRAWS = 0.8, WEAK_DRAWS = 0.1;

// Draw rates aimed at, and the spread of the true ratings that each leaves feasible: a game whose expected
// score is p can be drawn with probability at most 2 min(p, 1 − p), so a field with many draws is a narrow
// one, as among the strongest engines.
struct DrawLevel {
    double target;
    double spreadFactor;
};
const DrawLevel DRAW_LEVELS[] = {{0.0, 1.0}, {0.4, 0.6}, {0.75, 0.25}};
constexpr double WHITE_ADVANTAGE = 30.0;

// The pairings (white, black) of one replicate, colours alternating within each pair that meets.
std::vector<std::pair<int, int>> pairings(const Case &c, const std::vector<double> &elo, Random &random)
{
    std::vector<std::pair<int, int>> out;
    const auto meet = [&](int a, int b) {
        for (int g = 0; g < c.gamesPerLink; ++g) out.emplace_back(g % 2 ? b : a, g % 2 ? a : b);
    };
    const int n = c.engines;
    switch (c.schedule) {
    case Schedule::RoundRobin:
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) meet(a, b);
        break;
    case Schedule::Gauntlet:
        for (int b = 1; b < n; ++b) meet(0, b);
        break;
    case Schedule::WideRandom:
        for (long long g = 0; g < (long long)n * c.gamesPerLink / 2; ++g) {
            const int a = random.below(n);
            int b = a;
            while (b == a) b = random.below(n);
            out.emplace_back(a, b);
        }
        break;
    case Schedule::Ladder: {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int x, int y) { return elo[size_t(x)] < elo[size_t(y)]; });
        for (int i = 0; i + 1 < n; ++i) meet(order[size_t(i)], order[size_t(i + 1)]);
        break;
    }
    }
    return out;
}

struct Replicate {
    bool ok = false;
    int inside = 0;
    int insideHalf[2] = {0, 0}; // the mixed field: strong half, weak half
    int enginesHalf[2] = {0, 0};
    int insideOld = 0; // inside the performance interval of the engine's own score (h2hstats.h)
    int engines = 0;
    int withoutInterval = 0;
    double halfWidthSum = 0.0;
    double drawn = 0.0; // share of drawn games
    double factor = 0.0;
    double seconds = 0.0;
};

Replicate runReplicate(const Case &c, const DrawLevel &level, std::uint64_t seed, const QString &dir,
                       const QString &elskoRef)
{
    Replicate rep;
    Random random{seed};
    std::vector<double> truth;
    std::vector<double> drawRate;
    for (int i = 0; i < c.engines; ++i) {
        if (c.mixed) {
            const bool strong = i < c.engines / 2;
            truth.push_back(strong ? 2700.0 + 25.0 * random.normal() : 2450.0 + 120.0 * random.normal());
            drawRate.push_back(strong ? STRONG_DRAWS : WEAK_DRAWS);
        } else {
            truth.push_back(2500.0 + c.spread * level.spreadFactor * random.normal());
        }
    }
    // Anchors take whole Elo, as the anchors file holds them.
    for (int i = 1; i <= c.anchored; ++i) truth[size_t(i)] = std::round(truth[size_t(i)]);

    const QString pgn = dir + "/games.pgn";
    std::FILE *f = std::fopen(pgn.toLocal8Bit().constData(), "wb");
    if (!f) return rep;
    static const char *const RESULT[] = {"0-1", "1/2-1/2", "1-0"};
    long long draws = 0, games = 0;
    for (const auto &[white, black] : pairings(c, truth, random)) {
        const double p =
            1.0 / (1.0 + std::pow(10.0, -(truth[size_t(white)] - truth[size_t(black)] + WHITE_ADVANTAGE) / 400.0));
        // Draws at (nearly) the rate aimed at wherever the expectation allows it; the expected score stays p.
        const double target = c.mixed ? (drawRate[size_t(white)] + drawRate[size_t(black)]) / 2.0 : level.target;
        const double draw = std::fmin(1.06 * target, 2.0 * std::fmin(p, 1.0 - p));
        const double u = random.uniform();
        const int result = u < p - draw / 2.0 ? 2 : u < p + draw / 2.0 ? 1 : 0;
        draws += result == 1;
        ++games;
        std::fprintf(f, "[White \"%s\"]\n[Black \"%s\"]\n[Result \"%s\"]\n\n%s\n\n",
                     elsko::synthetic::engineName(white).c_str(), elsko::synthetic::engineName(black).c_str(),
                     RESULT[result], RESULT[result]);
    }
    if (std::fclose(f) != 0) return rep;
    rep.drawn = games ? double(draws) / double(games) : 0.0;

    QStringList arguments{"-W", "-p", pgn, "-o", dir + "/rating.txt", "-c", dir + "/rating.csv"};
    if (c.anchored) {
        QFile anchors(dir + "/anchors.csv");
        if (!anchors.open(QIODevice::WriteOnly)) return rep;
        for (int i = 1; i <= c.anchored; ++i)
            anchors.write(QStringLiteral("\"%1\",%2\n")
                              .arg(QString::fromStdString(elsko::synthetic::engineName(i)))
                              .arg(qint64(truth[size_t(i)]))
                              .toUtf8());
        anchors.close();
        arguments << "-m" << dir + "/anchors.csv";
    }
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(elskoRef, arguments);
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0) return rep;
    double whiteAdvantage = 0.0;
    for (const QByteArray &line : tool.readAll().split('\n'))
        if (line.startsWith("White advantage:")) whiteAdvantage = line.mid(16).trimmed().split(' ').value(0).toDouble();
    QHash<QString, double> ranking;
    QFile csv(dir + "/rating.csv");
    if (!csv.open(QIODevice::ReadOnly)) return rep;
    const QList<QByteArray> rows = csv.readAll().split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> fields = rows[i].split(',');
        if (fields.size() == 6) ranking.insert(QString::fromUtf8(fields[1]), fields[2].toDouble());
    }

    const headtohead::ScanOutcome scan = headtohead::scanGamesFromFile(pgn);
    if (!scan.ok()) return rep;
    headtohead::RatingInput input;
    input.whiteAdvantage = whiteAdvantage;
    std::vector<double> truthById;
    std::vector<int> engineOfId;
    for (const QString &name : scan.tally.names()) {
        engineOfId.push_back(name.mid(6).toInt());
        input.elo.push_back(ranking.contains(name) ? std::optional<double>(ranking.value(name)) : std::nullopt);
        truthById.push_back(truth[size_t(name.mid(6).toInt())]);
    }
    input.games = headtohead::colouredScores(scan.tally);
    for (int id = 0; id < int(scan.tally.names().size()); ++id) {
        const int engine = scan.tally.names().at(id).mid(6).toInt();
        if (engine >= 1 && engine <= c.anchored) input.anchors.push_back(id);
    }
    std::vector<headtohead::Score> totals(input.elo.size());
    for (const headtohead::ColouredScore &g : input.games) {
        totals[size_t(g.white)] += g.score;
        totals[size_t(g.black)] += g.score.reversed();
    }
    const Clock::time_point start = Clock::now();
    const headtohead::RatingCovariance cov = headtohead::RatingCovariance::compute(input);
    rep.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rep.factor = cov.dispersion().factor;

    for (int p = 0; p < cov.poolCount(); ++p) {
        const std::vector<int> &members = cov.members(p);
        double meanEstimate = 0.0, meanTruth = 0.0;
        for (int e : members) {
            meanEstimate += *input.elo[size_t(e)];
            meanTruth += truthById[size_t(e)];
        }
        meanEstimate /= double(members.size());
        meanTruth /= double(members.size());
        if (cov.poolIsAnchored(p)) meanEstimate = meanTruth = 0.0; // the anchors sit at the truth
        for (int e : members) {
            if (cov.isAnchor(e)) continue;
            ++rep.engines;
            const std::optional<double> half = cov.halfWidth95(e);
            if (!half) {
                ++rep.withoutInterval;
                continue;
            }
            rep.halfWidthSum += *half;
            const double error = (*input.elo[size_t(e)] - meanEstimate) - (truthById[size_t(e)] - meanTruth);
            rep.inside += std::fabs(error) <= *half;
            if (c.mixed) {
                const int group = engineOfId[size_t(e)] < c.engines / 2 ? 0 : 1;
                ++rep.enginesHalf[group];
                rep.insideHalf[group] += std::fabs(error) <= *half;
            }
            const std::optional<double> old = headtohead::eloHalfWidth95(totals[size_t(e)]);
            rep.insideOld += old && std::fabs(error) <= *old;
        }
    }
    rep.ok = true;
    return rep;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool quick = false;
    bool costOnly = false; // the covariance's cost alone
    int replicates = 0;
    const char *only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick"))
            quick = true;
        else if (!std::strcmp(argv[i], "--replicates") && i + 1 < argc)
            replicates = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--cost"))
            costOnly = true;
        else if (!std::strcmp(argv[i], "--case") && i + 1 < argc)
            only = argv[++i];
    }
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString elskoRef = QStringLiteral(KELLMARK_ELSKO_REF);

    if (!costOnly)
        std::printf("95 %% intervals against the truth (goal 93.5-96.5 %% inside), white advantage %.0f Elo\n",
                    WHITE_ADVANTAGE);
    if (!costOnly)
        std::printf("%-12s %7s %6s %9s %8s %9s %6s %8s %8s %8s %9s %10s\n", "schedule", "engines", "games", "aimed",
                    "drawn", "reps", "φ", "inside", "± s.e.", "mean ±", "cov. ms", "old inside");
    for (const Case &c : CASES) {
        if (costOnly) break;
        if (only && std::strcmp(only, c.name)) continue;
        for (const DrawLevel &level : DRAW_LEVELS) {
            if (c.mixed && &level != DRAW_LEVELS) break; // its draw rates are its own
            long long insideHalf[2] = {0, 0}, enginesHalf[2] = {0, 0};
            const int reps = replicates > 0 ? replicates : quick ? std::max(2, c.replicates / 10) : c.replicates;
            long long inside = 0, insideOld = 0, engines = 0, missing = 0;
            double halfSum = 0.0, drawn = 0.0, factor = 0.0, seconds = 0.0;
            std::vector<double> shares;
            int ok = 0;
            for (int r = 0; r < reps; ++r) {
                const std::uint64_t seed = 1000003ULL * std::uint64_t(r + 1) + std::uint64_t(level.target * 100) +
                                           std::uint64_t(c.schedule) * 7919ULL;
                const Replicate rep = runReplicate(c, level, seed, dir.path(), elskoRef);
                if (!rep.ok) continue;
                ++ok;
                inside += rep.inside;
                insideOld += rep.insideOld;
                engines += rep.engines;
                for (int h = 0; h < 2; ++h) {
                    insideHalf[h] += rep.insideHalf[h];
                    enginesHalf[h] += rep.enginesHalf[h];
                }
                missing += rep.withoutInterval;
                halfSum += rep.halfWidthSum;
                drawn += rep.drawn;
                factor += rep.factor;
                seconds += rep.seconds;
                shares.push_back(rep.engines ? double(rep.inside) / rep.engines : 0.0);
            }
            if (ok == 0 || engines == 0) {
                std::printf("%-12s failed\n", c.name);
                continue;
            }
            const double share = double(inside) / double(engines);
            double var = 0.0;
            for (double s : shares) var += (s - share) * (s - share);
            const double se = ok > 1 ? std::sqrt(var / (ok - 1) / ok) : 0.0;
            const int perRep = c.schedule == Schedule::WideRandom   ? c.engines * c.gamesPerLink / 2
                               : c.schedule == Schedule::RoundRobin ? c.engines * (c.engines - 1) / 2 * c.gamesPerLink
                                                                    : (c.engines - 1) * c.gamesPerLink;
            std::printf("%-12s %7d %6d %8.0f%% %7.1f%% %9d %6.3f %7.2f%% %7.2f%% %8.1f %9.2f %9.2f%%%s\n", c.name,
                        c.engines, perRep, level.target * 100, 100 * drawn / ok, ok, factor / ok, 100 * share, 100 * se,
                        halfSum / double(engines - missing), 1000 * seconds / ok,
                        100.0 * double(insideOld) / double(engines), missing ? "  (engines without interval!)" : "");
            if (c.mixed) {
                const char *const names[] = {"strong half", "weak half"};
                const double rates[] = {STRONG_DRAWS, WEAK_DRAWS};
                for (int h = 0; h < 2; ++h)
                    if (enginesHalf[h])
                        std::printf("  %-10s %7lld %6s %8.0f%% %8s %9d %6s %7.2f%%\n", names[h], enginesHalf[h] / ok,
                                    "", 100 * rates[h], "", ok, "",
                                    100.0 * double(insideHalf[h]) / double(enginesHalf[h]));
            }
            std::fflush(stdout);
        }
    }

    if (only) return 0;

    // The cost of the covariance as a pool grows: a random field of n engines with 20 games each, dense up
    // to the first limit and solved per engine beyond it (then also one superiority, a solve of its own); and a
    // chain of n engines that meet only their neighbours, the worst case of the solves, and a ladder whose
    // engines meet their next two (both factored beyond the dense limit).
    std::printf("\ncovariance of one pool (whole up to %d engines; beyond, chosen by structure: envelope factor, "
                "sparse solves or blocked factor up to %d)\n%-14s %8s %10s %14s\n",
                headtohead::RatingCovariance::Limits().sparseFrom, headtohead::RatingCovariance::Limits().denseLimit,
                "field", "engines", "seconds", "superiority ms");
    const std::vector<int> sizes =
        quick ? std::vector<int>{250, 500, 3000} : std::vector<int>{250, 500, 501, 1000, 2000, 2001, 2500, 5000, 10000};
    const char *const fields[] = {"random", "chain", "ladder"};
    for (int chain = 0; chain < 3; ++chain) {
        for (int n : sizes) {
            if (chain && n < 500) continue;
            Random random{std::uint64_t(n)};
            headtohead::RatingInput input;
            for (int i = 0; i < n; ++i) input.elo.push_back(2500.0 + 200.0 * random.normal());
            for (long long g = 0; g < 10LL * n; ++g) {
                const int a = chain == 1 ? int(g % (n - 1)) : chain == 2 ? int(g % (n - 2)) : random.below(n);
                int b = chain == 1 ? a + 1 : chain == 2 ? a + 1 + int(g / (n - 2) % 2) : a;
                while (b == a) b = random.below(n);
                input.games.push_back({a, b, headtohead::Score{1, 1, 1}});
            }
            Clock::time_point start = Clock::now();
            const headtohead::RatingCovariance cov = headtohead::RatingCovariance::compute(input);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            start = Clock::now();
            const std::optional<double> los = cov.superiority(0, n - 1);
            const double ms = 1000 * std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("%-14s %8d %10.2f %14.3f%s%s\n", fields[chain], n, seconds, ms,
                        cov.poolIsDense(0)                                                   ? " (whole)"
                        : cov.poolIsFactored(0)                                              ? " (factored)"
                        : cov.poolMethod(0) == headtohead::RatingCovariance::Method::Blocked ? " (blocked)"
                                                                                             : " (sparse)",
                        cov.poolWithoutCovariance(0) || !los ? " no covariance" : "");
            std::fflush(stdout);
        }
    }
    return 0;
}
