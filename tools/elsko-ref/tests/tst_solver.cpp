// The solver against a slow dense one written here from the model alone: the same maximum of the
// likelihood (with the same virtual draws for pools without a finite maximum, the same centring
// and anchors) on random pools of every shape and on the bundled sample, with and without anchors
// and the white advantage.
#include "pgnreader.h"
#include "solver.h"
#include "synthgames.h"

#include <QTest>

#include <cmath>

using namespace elsko;

namespace {

// Factor from Elo to natural units: 400 Elo become ln 10, about 2.303. In these units the expected
// score is plainly sigmoid(difference), so all the work below is done in them and converted back
// at the end.
const double NATURAL = std::log(10.0) / 400.0;

struct Reference {
    std::vector<double> elo; // by engine index
    double white = 0.0;
    int pools = 0;
    int poolsWithPrior = 0;
};

// Each branch calls exp() with an argument of at most 0, so it cannot overflow. For z = -1000 the
// result is -1000, where the logarithm of sigmoid(z) would be minus infinity.
double logSigmoid(double z) { return z >= 0.0 ? -std::log1p(std::exp(-z)) : z - std::log1p(std::exp(z)); }

double sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// Solves a·x = b in place by Gaussian elimination with partial pivoting; a is m×m, row-major.
std::vector<double> gauss(std::vector<double> &a, std::vector<double> &b, std::size_t m)
{
    // Elimination works downwards column by column, taking the largest remaining entry as pivot to
    // limit rounding errors. The matrix must not be singular, since each pivot is divided by; the
    // caller ensures that by its choice of unknowns and its priors.
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(a[r * m + c]) > std::fabs(a[pivot * m + c])) pivot = r;
        for (std::size_t k = 0; k < m; ++k) std::swap(a[c * m + k], a[pivot * m + k]);
        std::swap(b[c], b[pivot]);
        for (std::size_t r = c + 1; r < m; ++r) {
            const double f = a[r * m + c] / a[c * m + c];
            for (std::size_t k = c; k < m; ++k) a[r * m + k] -= f * a[c * m + k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(m);
    // Back substitution from the last row up. The index is unsigned, so the test comes before the
    // decrement and the loop ends after row 0 without wrapping around.
    for (std::size_t r = m; r-- > 0;) {
        double s = b[r];
        for (std::size_t k = r + 1; k < m; ++k) s -= a[r * m + k] * x[k];
        x[r] = s / a[r * m + r];
    }
    return x;
}

// The model solved the slow way: pool structure by transitive closure of dense relations,
// Newton steps by dense elimination.
Reference denseReference(const GameData &games, const std::vector<FixedElo> &anchors, bool white)
{
    // The extra node n, the frame, stands for all anchored engines at once: their distances are
    // known, so for the pool structure they act as a single engine.
    const std::size_t n = games.names.size(), frame = n, nodes = n + 1;
    std::vector<double> r(n, 0.0);
    std::vector<char> fixed(n, 0);
    double anchorSum = 0.0;
    int anchorCount = 0;
    for (const FixedElo &a : anchors) {
        for (std::size_t i = 0; i < n; ++i) {
            // An anchor whose name is not among the games matches nothing here and so has no
            // effect on the ratings or on the anchors' mean.
            if (games.names[i] == a.name && !fixed[i]) {
                fixed[i] = 1;
                r[i] = a.elo * NATURAL;
                anchorSum += r[i];
                ++anchorCount;
            }
        }
    }
    const auto node = [&](int i) { return fixed[std::size_t(i)] ? frame : std::size_t(i); };
    // linked is symmetric and means that a chain of games joins two nodes. scored has a direction:
    // from u to v when u took points from v, directly or through others.
    std::vector<char> linked(nodes * nodes, 0), scored(nodes * nodes, 0);
    for (std::size_t u = 0; u < nodes; ++u) linked[u * nodes + u] = scored[u * nodes + u] = 1;
    for (const GameData::Pair &p : games.pairs) {
        const std::size_t a = node(p.white), b = node(p.black);
        linked[a * nodes + b] = linked[b * nodes + a] = 1;
        // A draw sets both directions, since 0.5 is above 0 and below 1. Three wins for White in
        // three games set only the one from White to Black.
        if (p.whiteScore > 0.0) scored[a * nodes + b] = 1;
        if (p.whiteScore < p.games) scored[b * nodes + a] = 1;
    }
    // Warshall's closure. The intermediate node k must be the outermost loop: after its turn, all
    // paths through nodes up to k are known. The entries are only 0 or 1, so the bitwise operators
    // act as logical ones.
    for (std::size_t k = 0; k < nodes; ++k)
        for (std::size_t i = 0; i < nodes; ++i)
            for (std::size_t j = 0; j < nodes; ++j) {
                linked[i * nodes + j] |= linked[i * nodes + k] & linked[k * nodes + j];
                scored[i * nodes + j] |= scored[i * nodes + k] & scored[k * nodes + j];
            }

    // Each free engine's pool is named by its first member; the unknowns leave out the first
    // member of every pool that neither anchors nor a prior hold in place.
    Reference ref;
    std::vector<std::size_t> first(n, n);
    std::vector<char> prior(n, 0);
    std::vector<double> centre(n, 2500.0 * NATURAL);
    for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i]) continue;
        // n means that no pool is known yet. An engine is linked to itself, so the search ends at
        // j = i at the latest. Engines joined only through anchors share a pool, because the frame
        // links them.
        for (std::size_t j = 0; j <= i && first[i] == n; ++j)
            if (!fixed[j] && linked[i * nodes + j]) first[i] = j;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i] || first[i] != i) continue;
        // Only pools with a free engine are counted; anchored engines that met nobody but each
        // other add none.
        ++ref.pools;
        const bool anchored = linked[i * nodes + frame];
        const std::size_t start = anchored ? frame : i;
        bool needsPrior = false;
        for (std::size_t j = 0; j < n; ++j)
            if (!fixed[j] && first[j] == i) needsPrior |= !(scored[start * nodes + j] && scored[j * nodes + start]);
        ref.poolsWithPrior += needsPrior;
        for (std::size_t j = 0; j < n; ++j) {
            if (fixed[j] || first[j] != i) continue;
            prior[j] = needsPrior;
            // All anchors meet in the frame, so at most one pool is anchored and the mean over all
            // anchors is the mean of that pool's own.
            centre[j] = anchored ? anchorSum / anchorCount : 2500.0 * NATURAL;
            r[j] = centre[j];
        }
    }
    std::vector<int> var(n, -1);
    int m = 0;
    // Without anchors or a prior only differences of ratings count, and leaving every member free
    // would make the matrix singular. The first member therefore keeps its start value: three such
    // pools of 15 engines give 42 unknowns, not 45. An index of -1 marks a rating that is held.
    for (std::size_t i = 0; i < n; ++i)
        if (!fixed[i] && !(first[i] == i && !prior[i] && !linked[i * nodes + frame])) var[i] = m++;
    const int wv = white ? m++ : -1;
    // Variance in natural units: 10,000 Elo are about 57.6, squared about 3314.
    const double wPrior = std::pow(WHITE_PRIOR_SD * NATURAL, 2.0);
    double w = 0.0;

    // The logarithm of likelihood and priors, without constant terms. It takes the ratings and the
    // white advantage as arguments so that the step search below can try points before accepting
    // them.
    const auto objective = [&](const std::vector<double> &x, double ww) {
        double f = white ? -ww * ww / (2.0 * wPrior) : 0.0;
        for (const GameData::Pair &p : games.pairs) {
            const double z = x[std::size_t(p.white)] - x[std::size_t(p.black)] + ww;
            // A draw counts as half a win for each side, so total points are all that is needed:
            // White's points weigh one term, the remaining points the other.
            f += p.whiteScore * logSigmoid(z) + (p.games - p.whiteScore) * logSigmoid(-z);
        }
        // The virtual draw against the centre, as half a win and half a loss. It pulls each engine
        // of such a pool back to the centre and so makes the maximum finite.
        for (std::size_t i = 0; i < n; ++i)
            if (prior[i]) f += 0.5 * logSigmoid(x[i] - centre[i]) + 0.5 * logSigmoid(centre[i] - x[i]);
        return f;
    };
    const std::size_t ms = std::size_t(m);
    // With no unknowns, as when every engine is anchored and White's advantage is off, the loop is
    // skipped and the ratings stay as set.
    for (int iteration = 0; iteration < 200 && m > 0; ++iteration) {
        std::vector<double> g(ms, 0.0), h(ms * ms, 0.0);
        // Held ratings and an unused white advantage have index -1 and leave no entry in the
        // matrix.
        const auto add = [&](int a, int b, double v) {
            if (a >= 0 && b >= 0) h[std::size_t(a) * ms + std::size_t(b)] += v;
        };
        for (const GameData::Pair &p : games.pairs) {
            const double pr = sigmoid(r[std::size_t(p.white)] - r[std::size_t(p.black)] + w);
            // d is White's points minus its expected points, c the curvature of the term. Four
            // games between equals with 3 points for White give d = 3 - 2 = 1 and c = 4 · 0.25 =
            // 1.
            const double d = p.whiteScore - p.games * pr, c = p.games * pr * (1.0 - pr);
            const int idx[3] = {var[std::size_t(p.white)], var[std::size_t(p.black)], wv};
            // The argument of the sigmoid is white - black + advantage, so its derivatives are 1,
            // -1 and 1. They sign the gradient, and their products sign the nine entries of the
            // matrix. The matrix holds the negated second derivatives, so solving it against the
            // gradient gives an uphill step.
            const double sign[3] = {1.0, -1.0, 1.0};
            for (int u = 0; u < 3; ++u) {
                if (idx[u] >= 0) g[std::size_t(idx[u])] += sign[u] * d;
                for (int v = 0; v < 3; ++v) add(idx[u], idx[v], sign[u] * sign[v] * c);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (prior[i] && var[i] >= 0) {
                const double pr = sigmoid(r[i] - centre[i]);
                g[std::size_t(var[i])] += 0.5 - pr;
                add(var[i], var[i], pr * (1.0 - pr));
            }
        }
        // If one engine always has White against another, the advantage and their rating
        // difference cannot be told apart by the games. The small term on the diagonal then keeps
        // the matrix solvable.
        if (white) {
            g[std::size_t(wv)] -= w / wPrior;
            add(wv, wv, 1.0 / wPrior);
        }
        // gauss() overwrites both h and g, so neither may be read after this; the next iteration
        // builds them anew.
        const std::vector<double> step = gauss(h, g, ms);
        const double f = objective(r, w);
        std::vector<double> next = r;
        double nextW = w, largest = 0.0;
        // A full Newton step can overshoot, so it is halved until the objective no longer falls.
        // The small allowance covers rounding: close to the maximum the true gain is too small to
        // show in the sum.
        for (double t = 1.0; t > 1e-12; t *= 0.5) {
            for (std::size_t i = 0; i < n; ++i)
                if (var[i] >= 0) next[i] = r[i] + t * step[std::size_t(var[i])];
            nextW = white ? w + t * step[std::size_t(wv)] : w;
            largest = 0.0;
            // Measures the step as shortened by t, so the stop test below sees the change really
            // made.
            for (double s : step) largest = std::max(largest, std::fabs(t * s));
            if (objective(next, nextW) >= f - 1e-12 * std::fabs(f)) break;
        }
        r = next;
        w = nextW;
        // In natural units and ten times stricter than the default tolerance of SolveOptions, so
        // that the reference adds next to nothing to the difference being tested.
        if (largest < 1e-11) break;
    }
    // Moves every unanchored pool to a mean of 2500, including those with a prior. A common shift
    // leaves the differences alone: ratings of 2500 and 2100 have the mean 2300 and become 2700
    // and 2300.
    for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i] || first[i] != i || linked[i * nodes + frame]) continue;
        double mean = 0.0;
        int count = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (!fixed[j] && first[j] == i) {
                mean += r[j];
                ++count;
            }
        mean /= count;
        for (std::size_t j = 0; j < n; ++j)
            if (!fixed[j] && first[j] == i) r[j] += 2500.0 * NATURAL - mean;
    }
    for (std::size_t i = 0; i < n; ++i) ref.elo.push_back(r[i] / NATURAL);
    // Puts back the anchors' given values, which the conversion to natural units and back may have
    // changed in the last digits.
    for (const FixedElo &a : anchors)
        for (std::size_t i = 0; i < n; ++i)
            if (games.names[i] == a.name) ref.elo[i] = a.elo;
    ref.white = w / NATURAL;
    return ref;
}

} // namespace

class TestSolver : public QObject {
    Q_OBJECT
private slots:
    void agreesWithDenseSolve_data();
    void agreesWithDenseSolve();
};

void TestSolver::agreesWithDenseSolve_data()
{
    // Games: "sample" for the bundled PGN, "chain" for engines that meet only their neighbours
    // (the worst conditioned pool for an iterative solve), else random games between random
    // opponents. Anchors hold the first engines at their true rating rounded, or the sample's
    // two outer engines.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("engines");
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("anchors");
    QTest::addColumn<bool>("white");
    QTest::addColumn<int>("seed");
    // The seed belongs to the row, so the variants with and without the white advantage are solved
    // on the same games.
    for (bool white : {false, true}) {
        const char *w = white ? ", -W" : "";
        const auto row = [&](const QString &name) -> QTestData & { return QTest::newRow(qPrintable(name + w)); };
        row("two engines, three games") << "random" << 2 << 3 << 1 << 0 << white << 1;
        row("round robin of eight") << "random" << 8 << 400 << 1 << 0 << white << 2;
        row("round robin of eight, two anchors") << "random" << 8 << 400 << 1 << 2 << white << 3;
        // 90 games among 60 engines are three for each on average, few enough for one-sided
        // records that call for the prior.
        row("sparse, engines that won or lost all") << "random" << 60 << 90 << 1 << 0 << white << 4;
        row("sparse, engines that won or lost all, anchors") << "random" << 60 << 90 << 1 << 3 << white << 5;
        row("very sparse: many small pools, some one-sided") << "random" << 60 << 35 << 1 << 2 << white << 11;
        row("three separate pools") << "random" << 45 << 900 << 3 << 0 << white << 6;
        // Engines 0 and 1 stand in different groups: the anchors join those two pools.
        row("three pools, two joined by their anchors") << "random" << 45 << 900 << 3 << 2 << white << 7;
        row("200 engines, 4000 games, three anchors") << "random" << 200 << 4000 << 1 << 3 << white << 8;
        // In a chain the number of games is for each pair of neighbours: 149 pairs with 10 games
        // make 1490.
        row("chain of 150") << "chain" << 150 << 10 << 1 << 0 << white << 9;
        row("chain of 150, an anchor at one end") << "chain" << 150 << 10 << 1 << 1 << white << 10;
        // The engines and games come from the PGN file, so the zeros here only lead to an empty
        // synthetic truth that goes unused.
        row("sample") << "sample" << 0 << 0 << 1 << 0 << white << 0;
        row("sample, two anchors") << "sample" << 0 << 0 << 1 << 2 << white << 0;
    }
}

void TestSolver::agreesWithDenseSolve()
{
    QFETCH(QString, layout);
    QFETCH(int, engines);
    QFETCH(int, games);
    QFETCH(int, groups);
    QFETCH(int, anchors);
    QFETCH(bool, white);
    QFETCH(int, seed);
    GameData data;
    std::vector<FixedElo> fixed;
    synthetic::Plan plan;
    plan.engines = engines;
    plan.games = games;
    plan.groups = groups;
    plan.seed = std::uint64_t(seed);
    const synthetic::Truth truth = synthetic::makeTruth(plan);
    if (layout == "sample") {
        std::string error;
        QVERIFY2(readPgnFile(ELSKO_SAMPLE_PGN, data, error), error.c_str());
        // For the sample the anchors column works as a switch: any number above 0 holds these two
        // engines.
        if (anchors > 0) fixed = {{"Méridien 1.0", 2800}, {"Old Tortoise 0.9", 2250}};
    } else {
        // Only engines that play enter the data, so in the sparse rows an anchor may name an
        // engine the games do not contain; both solvers have to ignore it.
        const auto play = [&](int a, int b, double score) {
            data.addGame(truth.names[std::size_t(a)], truth.names[std::size_t(b)], score);
        };
        if (layout == "chain") {
            synthetic::Random random{plan.seed};
            for (int i = 0; i + 1 < engines; ++i)
                for (int g = 0; g < games; ++g) {
                    const int a = g % 2 ? i : i + 1, b = g % 2 ? i + 1 : i;
                    const double u = random.uniform(), p = synthetic::expectedScore(truth, a, b);
                    // The band of 0.2 on each side of p is the draws. With p = 0.6, White wins
                    // below 0.4, draws up to 0.8 and loses above, which gives 0.4 + 0.4 / 2 = 0.6
                    // points on average.
                    play(a, b, u < p - 0.2 ? 1.0 : u < p + 0.2 ? 0.5 : 0.0);
                }
        } else {
            synthetic::playGames(plan, truth, play);
        }
        for (int i = 0; i < anchors; ++i)
            fixed.push_back({truth.names[std::size_t(i)], int(std::lround(truth.elo[std::size_t(i)]))});
    }

    SolveOptions options;
    options.white = white;
    const Solution s = solve(data, fixed, options);
    const Reference ref = denseReference(data, fixed, white);
    QVERIFY(s.converged);
    // The counts are compared before the ratings, so a different view of the pool structure shows
    // up as such and not as a puzzling rating error.
    QCOMPARE(s.pools, ref.pools);
    QCOMPARE(s.poolsWithPrior, ref.poolsWithPrior);
    QCOMPARE(s.ratings.size(), data.names.size());
    for (const Rating &r : s.ratings) {
        // The solution is sorted by rating and the reference by engine index, so they are matched
        // by name. A name that is not found gives an index equal to the size, which the next check
        // rejects.
        const std::size_t i = std::size_t(std::find(data.names.begin(), data.names.end(), r.name) - data.names.begin());
        QVERIFY(i < data.names.size());
        QVERIFY2(std::fabs(r.elo - ref.elo[i]) < 0.01, qPrintable(QString("%1: %2 against %3")
                                                                      .arg(QString::fromStdString(r.name))
                                                                      .arg(r.elo, 0, 'f', 4)
                                                                      .arg(ref.elo[i], 0, 'f', 4)));
    }
    // In the rows without -W the reference is 0, so this also checks that the solver reports no
    // advantage there.
    QVERIFY2(std::fabs(s.whiteAdvantage - ref.white) < 0.01,
             qPrintable(QString("%1 against %2").arg(s.whiteAdvantage).arg(ref.white)));
}

QTEST_GUILESS_MAIN(TestSolver)
#include "tst_solver.moc"
