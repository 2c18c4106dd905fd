// The covariance of a ranking's Elo against values worked out apart in the test: two engines and a chain of
// three in closed form, a complete field of equals, the pseudo-inverse property on a random pool in each
// way, each way chosen or forced on chains, ladders, stars and random fields against the whole inverse, a
// stop in each way, a chain beyond the dense limit in closed form, a ladder through the envelope factor,
// the pools and who gets an interval, the dispersion rule for draws and tiny samples, the superiority per
// pair and by pages, and anchored pools in closed form in each way.
#include "headtohead/ratingcovariance.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace headtohead;

Q_DECLARE_METATYPE(headtohead::RatingCovariance::Limits)
Q_DECLARE_METATYPE(headtohead::RatingCovariance::Method)

namespace {

const double K = std::log(10.0) / 400.0;

double expected(double gap) { return 1.0 / (1.0 + std::pow(10.0, -gap / 400.0)); }
double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Σ (score − E)² of a score whose every game has expectation e.
double residualOf(const Score &s, double e)
{
    return double(s.wins) * (1 - e) * (1 - e) + double(s.draws) * (0.5 - e) * (0.5 - e) + double(s.losses) * e * e;
}

// A pair's own dispersion, leaning on the pooled φ with the weight of half a unit of Σ E (1 − E); `kept` is
// the pooled factor's share 1 − p/N.
double pairFactor(double residual, double expected, double kept, double phi)
{
    return (residual + 0.5 * phi) / (expected * kept + 0.5);
}

bool close(double got, double want, double relative = 1e-9)
{
    return std::fabs(got - want) <= relative * std::max(1.0, std::fabs(want));
}

#define VERIFY_CLOSE(got, want)                                                                                        \
    QVERIFY2(close((got), (want)), qPrintable(QStringLiteral("%1 = %2, expected %3")                                   \
                                                  .arg(QStringLiteral(#got))                                           \
                                                  .arg((got), 0, 'g', 15)                                              \
                                                  .arg((want), 0, 'g', 15)))

// A row for each way a pool's covariance can be computed, forced.
void addMethodRows()
{
    QTest::addColumn<RatingCovariance::Method>("method");
    QTest::newRow("whole") << RatingCovariance::Method::Whole;
    QTest::newRow("sparse solves") << RatingCovariance::Method::Solves;
    QTest::newRow("envelope factor") << RatingCovariance::Method::Envelope;
    QTest::newRow("blocked factor") << RatingCovariance::Method::Blocked;
}

} // namespace

class TestRatingCovariance : public QObject {
    Q_OBJECT

private slots:
    // A at 2600, B at 2500: 10 games with A as White (+5 =3 −2) and 8 with B as White (+1 =4 −3).
    void twoEngines()
    {
        RatingInput input;
        input.elo = {2600.0, 2500.0};
        input.games = {{0, 1, Score{5, 3, 2}}, {1, 0, Score{1, 4, 3}}};
        const RatingCovariance cov = RatingCovariance::compute(input);

        const double e = expected(100.0); // A's expected score in every game
        const double residual = 5 * (1 - e) * (1 - e) + 3 * (0.5 - e) * (0.5 - e) + 2 * e * e    // A as White
                                + 1 * e * e + 4 * (e - 0.5) * (e - 0.5) + 3 * (1 - e) * (1 - e); // B as White
        const double sumVariance = 18 * e * (1 - e);
        const double factor = (residual + 1.0) / (sumVariance * (1.0 - 1.0 / 18.0) + 1.0);
        VERIFY_CLOSE(cov.dispersion().residual, residual);
        VERIFY_CLOSE(cov.dispersion().expected, sumVariance);
        QCOMPARE(cov.dispersion().games, qint64(18));
        QCOMPARE(cov.dispersion().parameters, 1);
        VERIFY_CLOSE(cov.dispersion().factor, factor);

        // One pair: B is the pair's own dispersion times the information, so the difference is measured with
        // variance φ_pair / (n k² E(1 − E)); each rating about the mean is half the difference.
        const double own = pairFactor(residual, sumVariance, 1.0 - 1.0 / 18.0, factor);
        const double difference = own / (18 * K * K * e * (1 - e));
        VERIFY_CLOSE(*cov.variance(0), difference / 4);
        VERIFY_CLOSE(*cov.variance(1), difference / 4);
        VERIFY_CLOSE(*cov.covariance(0, 1), -difference / 4);
        VERIFY_CLOSE(*cov.halfWidth95(0), elomodel::Z95 * std::sqrt(difference) / 2);
        VERIFY_CLOSE(*cov.superiority(0, 1), normalCdf(100.0 / std::sqrt(difference)));
        VERIFY_CLOSE(*cov.superiority(1, 0), 1.0 - *cov.superiority(0, 1));
        QVERIFY(!cov.superiority(0, 0));
    }

    // Games shared with their holder are read in place of the input's own, which they replace whole: the
    // same results as the games held in the input.
    void sharedGamesReadInPlaceOfOwn()
    {
        RatingInput own;
        own.elo = {2450.0, 2500.0, 2580.0, std::nullopt};
        own.whiteAdvantage = 30.0;
        own.games = {{0, 1, Score{1, 7, 2}}, {1, 2, Score{2, 5, 7}}, {2, 1, Score{6, 4, 2}}, {3, 0, Score{1, 0, 0}}};
        RatingInput shared = own;
        shared.sharedGames = std::make_shared<const std::vector<ColouredScore>>(own.games);
        shared.games = {{0, 2, Score{9, 0, 0}}};
        const RatingCovariance a = RatingCovariance::compute(own), b = RatingCovariance::compute(shared);
        QCOMPARE(b.poolCount(), a.poolCount());
        QCOMPARE(b.dispersion().games, a.dispersion().games);
        QCOMPARE(b.dispersion().factor, a.dispersion().factor);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(b.variance(i), a.variance(i));
            for (int j = 0; j < 3; ++j) QCOMPARE(b.covariance(i, j), a.covariance(i, j));
        }
    }

    // A chain A – B – C with a white advantage: A meets B only as White and mostly draws, B meets C with both
    // colours. The
    // two links are measured independently, d1 = B − A and d2 = C − B, each with its own pair's dispersion
    // (the sandwich of a tree); about the mean,
    // A' = −(2 d1 + d2)/3, B' = (d1 − d2)/3, C' = (d1 + 2 d2)/3.
    void chainOfThree()
    {
        RatingInput input;
        input.elo = {2450.0, 2500.0, 2580.0};
        input.whiteAdvantage = 35.0;
        input.games = {{0, 1, Score{1, 17, 2}}, {1, 2, Score{2, 5, 7}}, {2, 1, Score{6, 4, 2}}};
        const RatingCovariance cov = RatingCovariance::compute(input);
        const double phi = cov.dispersion().factor;

        const double eAB = expected(-50.0 + 35.0);
        const double eBC = expected(-80.0 + 35.0), eCB = expected(80.0 + 35.0);
        const double kept = 1.0 - 2.0 / 46.0;
        const double phiAB = pairFactor(residualOf(Score{1, 17, 2}, eAB), 20 * eAB * (1 - eAB), kept, phi);
        const double phiBC = pairFactor(residualOf(Score{2, 5, 7}, eBC) + residualOf(Score{6, 4, 2}, eCB),
                                        14 * eBC * (1 - eBC) + 12 * eCB * (1 - eCB), kept, phi);
        QVERIFY(std::fabs(phiAB - phiBC) > 0.05); // the two pairs scatter differently
        const double v1 = phiAB / (20 * K * K * eAB * (1 - eAB));
        const double v2 = phiBC / (14 * K * K * eBC * (1 - eBC) + 12 * K * K * eCB * (1 - eCB));
        VERIFY_CLOSE(*cov.variance(0), (4 * v1 + v2) / 9);
        VERIFY_CLOSE(*cov.variance(1), (v1 + v2) / 9);
        VERIFY_CLOSE(*cov.variance(2), (v1 + 4 * v2) / 9);
        VERIFY_CLOSE(*cov.covariance(0, 1), (-2 * v1 + v2) / 9);
        VERIFY_CLOSE(*cov.covariance(0, 2), -(2 * v1 + 2 * v2) / 9);
        VERIFY_CLOSE(*cov.covariance(1, 2), (v1 - 2 * v2) / 9);
        // A and C never met: their difference carries the error of both links.
        VERIFY_CLOSE(*cov.superiority(2, 0), normalCdf(130.0 / std::sqrt(v1 + v2)));

        // The dispersion sums use each game's own expectation, White's advantage included.
        const double residual = 1 * (1 - eAB) * (1 - eAB) + 17 * (0.5 - eAB) * (0.5 - eAB) + 2 * eAB * eAB +
                                2 * (1 - eBC) * (1 - eBC) + 5 * (0.5 - eBC) * (0.5 - eBC) + 7 * eBC * eBC +
                                6 * (1 - eCB) * (1 - eCB) + 4 * (0.5 - eCB) * (0.5 - eCB) + 2 * eCB * eCB;
        VERIFY_CLOSE(cov.dispersion().residual, residual);
        VERIFY_CLOSE(
            phi, (residual + 1) /
                     ((20 * eAB * (1 - eAB) + 14 * eBC * (1 - eBC) + 12 * eCB * (1 - eCB)) * (1.0 - 2.0 / 46.0) + 1));
    }

    // m equals, every pair meeting equally: the information is w (m I − J), whose inverse about the mean is
    // (I − J/m)/(m w), and every pair has the same dispersion.
    void completeFieldOfEquals()
    {
        const int m = 5;
        RatingInput input;
        input.elo.assign(m, 2500.0);
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b)
                if (a != b) input.games.push_back({a, b, Score{2, 4, 2}});
        const RatingCovariance cov = RatingCovariance::compute(input);
        const double w = 16 * K * K * 0.25; // both colours of a pair
        const double phi =
            pairFactor(2 * residualOf(Score{2, 4, 2}, 0.5), 16 * 0.25, 1.0 - 4.0 / 160.0, cov.dispersion().factor);
        for (int a = 0; a < m; ++a) {
            VERIFY_CLOSE(*cov.variance(a), phi * (1.0 - 1.0 / m) / (m * w));
            for (int b = a + 1; b < m; ++b) {
                VERIFY_CLOSE(*cov.covariance(a, b), -phi / (m * m * w));
                VERIFY_CLOSE(*cov.superiority(a, b), 0.5);
            }
        }
    }

    // On a random pool (a ladder plus random games, Elo far apart), the covariance C is the sandwich
    // L⁺ B L⁺: L C L = B and C 1 = 0, L and B (each pair's own dispersion) built here from the games.
    void pseudoInverseOfRandomPool_data() { addMethodRows(); }

    void pseudoInverseOfRandomPool()
    {
        QFETCH(RatingCovariance::Method, method);
        const int m = 40;
        std::mt19937_64 random(7);
        std::normal_distribution<double> spread(2500.0, 300.0);
        std::uniform_int_distribution<int> pick(0, m - 1), count(0, 6);
        RatingInput input;
        input.whiteAdvantage = 20.0;
        for (int i = 0; i < m; ++i) input.elo.push_back(spread(random));
        for (int i = 0; i + 1 < m; ++i) input.games.push_back({i, i + 1, Score{qint64(count(random)), 1, 1}});
        for (int g = 0; g < 200; ++g) {
            const int a = pick(random), b = pick(random);
            input.games.push_back({a, b, Score{qint64(count(random)), qint64(count(random)), qint64(count(random))}});
        }
        RatingCovariance::Limits limits{1};
        limits.method = method;
        const RatingCovariance cov = RatingCovariance::compute(input, limits);
        QCOMPARE(cov.poolCount(), 1);
        QCOMPARE(cov.poolMethod(0), method);
        QCOMPARE(cov.poolIsDense(0), method == RatingCovariance::Method::Whole);
        QCOMPARE(cov.poolIsFactored(0), method == RatingCovariance::Method::Envelope);
        std::vector<double> L(size_t(m * m), 0.0), residual(size_t(m * m), 0.0), sum(size_t(m * m), 0.0);
        qint64 games = 0;
        for (const ColouredScore &g : input.games) {
            if (g.white == g.black || g.score.games() == 0) continue;
            const double e = expected(*input.elo[size_t(g.white)] - *input.elo[size_t(g.black)] + 20.0);
            const double w = double(g.score.games()) * K * K * e * (1 - e);
            L[size_t(g.white * m + g.white)] += w;
            L[size_t(g.black * m + g.black)] += w;
            L[size_t(g.white * m + g.black)] -= w;
            L[size_t(g.black * m + g.white)] -= w;
            const size_t pair = size_t(std::min(g.white, g.black) * m + std::max(g.white, g.black));
            residual[pair] += residualOf(g.score, e);
            sum[pair] += double(g.score.games()) * e * (1 - e);
            games += g.score.games();
        }
        const double kept = 1.0 - double(m - 1) / double(games);
        std::vector<double> B(size_t(m * m), 0.0);
        for (int a = 0; a < m; ++a)
            for (int b = a + 1; b < m; ++b) {
                const size_t pair = size_t(a * m + b);
                if (L[pair] == 0.0) continue;
                const double w = -L[pair] * pairFactor(residual[pair], sum[pair], kept, cov.dispersion().factor);
                B[size_t(a * m + a)] += w;
                B[size_t(b * m + b)] += w;
                B[pair] -= w;
                B[size_t(b * m + a)] -= w;
            }
        std::vector<double> C(size_t(m * m)), LC(size_t(m * m), 0.0);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) C[size_t(i * m + j)] = *cov.covariance(i, j);
        for (int i = 0; i < m; ++i)
            for (int k = 0; k < m; ++k)
                for (int j = 0; j < m; ++j) LC[size_t(i * m + j)] += L[size_t(i * m + k)] * C[size_t(k * m + j)];
        double worst = 0.0, rowSum = 0.0, largest = 0.0;
        for (int i = 0; i < m; ++i) {
            double total = 0.0;
            for (int j = 0; j < m; ++j) {
                double lcl = 0.0;
                for (int k = 0; k < m; ++k) lcl += LC[size_t(i * m + k)] * L[size_t(k * m + j)];
                worst = std::max(worst, std::fabs(lcl - B[size_t(i * m + j)]));
                largest = std::max(largest, std::fabs(B[size_t(i * m + j)]));
                total += C[size_t(i * m + j)];
            }
            rowSum = std::max(rowSum, std::fabs(total) / *cov.variance(i));
        }
        QVERIFY2(worst < 1e-9 * largest, qPrintable(QString::number(worst / largest)));
        QVERIFY2(rowSum < 1e-7, qPrintable(QString::number(rowSum)));
        // The superiority follows from the same covariance.
        for (int a = 0; a < m; a += 7)
            for (int b = 1; b < m; b += 5) {
                if (a == b) continue;
                const double v = *cov.variance(a) + *cov.variance(b) - 2 * *cov.covariance(a, b);
                const double want = normalCdf((*input.elo[size_t(a)] - *input.elo[size_t(b)]) / std::sqrt(v));
                QVERIFY(std::fabs(*cov.superiority(a, b) - want) < 1e-9);
            }
    }

    // A chain whose solves stop short: forced to them, it gets nothing; chosen for, it goes to the envelope
    // factor, or with too much fill for that to the blocked one, and with neither to nothing. Enough sweeps,
    // and the solves are kept where the factors are out of reach.
    void solvesThatDoNotConverge()
    {
        using Method = RatingCovariance::Method;
        const int m = 30;
        RatingInput input;
        for (int i = 0; i < m; ++i) input.elo.push_back(2500.0 + 10.0 * i);
        for (int i = 0; i + 1 < m; ++i) input.games.push_back({i, i + 1, Score{2, 3, 1}});
        const RatingCovariance dense = RatingCovariance::compute(input);
        QCOMPARE(dense.poolMethod(0), Method::Whole);
        const RatingCovariance cut =
            RatingCovariance::compute(input, RatingCovariance::Limits{1, 2000, 5, 1000, Method::Solves});
        QVERIFY(cut.poolWithoutCovariance(0) && !cut.halfWidth95(3));
        const RatingCovariance factored = RatingCovariance::compute(input, RatingCovariance::Limits{1, 2000, 5});
        QCOMPARE(factored.poolMethod(0), Method::Envelope);
        QVERIFY(factored.poolIsFactored(0) && !factored.poolIsDense(0) && !factored.poolWithoutCovariance(0));
        for (int i = 0; i < m; ++i) VERIFY_CLOSE(*factored.variance(i), *dense.variance(i));
        VERIFY_CLOSE(*factored.covariance(4, 17), *dense.covariance(4, 17));
        VERIFY_CLOSE(*factored.superiority(m - 1, 0), *dense.superiority(m - 1, 0));
        // The factor of 29 rows (one engine held fixed) needs 29 + 28 entries.
        const RatingCovariance tight = RatingCovariance::compute(input, RatingCovariance::Limits{1, 10, 5, 57});
        QCOMPARE(tight.poolMethod(0), Method::Envelope);
        const RatingCovariance blocked = RatingCovariance::compute(input, RatingCovariance::Limits{1, 2000, 5, 56});
        QCOMPARE(blocked.poolMethod(0), Method::Blocked);
        for (int i = 0; i < m; ++i) VERIFY_CLOSE(*blocked.variance(i), *dense.variance(i));
        VERIFY_CLOSE(*blocked.covariance(4, 17), *dense.covariance(4, 17));
        const RatingCovariance none = RatingCovariance::compute(input, RatingCovariance::Limits{1, 10, 5, 56});
        QVERIFY(none.poolWithoutCovariance(0) && !none.poolIsFactored(0));
        QCOMPARE(none.poolMethod(0), Method::Chosen);
        QVERIFY(!none.halfWidth95(3) && !none.superiority(0, 1) && !none.covariance(0, 1));
        const RatingCovariance sparse = RatingCovariance::compute(input, RatingCovariance::Limits{1, 10, 1000, 56});
        QCOMPARE(sparse.poolMethod(0), Method::Solves);
        for (int i = 0; i < m; ++i) QVERIFY(close(*sparse.variance(i), *dense.variance(i), 1e-7));
        QVERIFY(close(*sparse.superiority(m - 1, 0), *dense.superiority(m - 1, 0), 1e-7));
    }

    // The way chosen from the pool's structure, or forced, gives what the whole inverse gives: variances and
    // covariances to 1e-9 of the largest variance, superiorities to 1e-9, one at a time and by pages. Pools
    // of 129 and 130 engines put the blocked factor's tile edge on the fixed engine and just past it.
    void methodAgainstWhole_data()
    {
        using Method = RatingCovariance::Method;
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("m");
        QTest::addColumn<RatingCovariance::Method>("forced");
        QTest::addColumn<RatingCovariance::Method>("expected");
        QTest::newRow("chain") << "chain" << 400 << Method::Chosen << Method::Envelope;
        QTest::newRow("ladder") << "ladder" << 400 << Method::Chosen << Method::Envelope;
        QTest::newRow("star") << "star" << 400 << Method::Chosen << Method::Envelope;
        QTest::newRow("random field") << "random" << 400 << Method::Chosen << Method::Blocked;
        QTest::newRow("random field, solves") << "random" << 400 << Method::Solves << Method::Solves;
        QTest::newRow("random field, envelope") << "random" << 400 << Method::Envelope << Method::Envelope;
        QTest::newRow("chain, blocked") << "chain" << 400 << Method::Blocked << Method::Blocked;
        QTest::newRow("star, blocked") << "star" << 300 << Method::Blocked << Method::Blocked;
        QTest::newRow("129 engines, blocked") << "random" << 129 << Method::Blocked << Method::Blocked;
        QTest::newRow("130 engines, blocked") << "random" << 130 << Method::Blocked << Method::Blocked;
    }

    void methodAgainstWhole()
    {
        QFETCH(QString, shape);
        QFETCH(int, m);
        QFETCH(RatingCovariance::Method, forced);
        QFETCH(RatingCovariance::Method, expected);
        std::mt19937_64 random(static_cast<quint64>(m));
        std::uniform_int_distribution<int> count(0, 3), pick(0, m - 1);
        std::normal_distribution<double> noise(0.0, 60.0);
        std::vector<int> engine(static_cast<size_t>(m));
        for (int j = 0; j < m; ++j) engine[size_t(j)] = j;
        std::shuffle(engine.begin(), engine.end(), random);
        RatingInput input;
        input.whiteAdvantage = 20.0;
        for (int j = 0; j < m; ++j) input.elo.push_back(2500.0 + noise(random));
        const auto game = [&](int a, int b) {
            input.games.push_back({engine[size_t(a)], engine[size_t(b)],
                                   Score{qint64(1 + count(random)), qint64(count(random)), qint64(count(random))}});
        };
        for (int j = 0; j + 1 < m; ++j) {
            if (shape == QLatin1String("star")) {
                game(0, j + 1);
                continue;
            }
            game(j, j + 1);
            if (shape == QLatin1String("ladder") && j + 2 < m) game(j + 2, j);
        }
        if (shape == QLatin1String("random"))
            for (int g = 0; g < 30 * m; ++g) {
                const int a = pick(random), b = pick(random);
                if (a != b) game(a, b);
            }
        const RatingCovariance whole = RatingCovariance::compute(input, RatingCovariance::Limits{100000});
        QCOMPARE(whole.poolMethod(0), RatingCovariance::Method::Whole);
        RatingCovariance::Limits limits{1};
        limits.method = forced;
        const RatingCovariance cov = RatingCovariance::compute(input, limits);
        QCOMPARE(cov.poolCount(), 1);
        QCOMPARE(cov.poolMethod(0), expected);
        double largest = 0.0;
        for (int e = 0; e < m; ++e) largest = std::max(largest, *whole.variance(e));
        const double tolerance = 1e-9 * largest;
        for (int e = 0; e < m; ++e)
            QVERIFY2(std::fabs(*cov.variance(e) - *whole.variance(e)) <= tolerance,
                     qPrintable(QStringLiteral("engine %1: %2, expected %3")
                                    .arg(e)
                                    .arg(*cov.variance(e), 0, 'g', 15)
                                    .arg(*whole.variance(e), 0, 'g', 15)));
        std::vector<int> rows, columns;
        for (int a = 0; a < m; a += 13) rows.push_back(a);
        for (int b = 3; b < m; b += 29) columns.push_back(b);
        columns.push_back(m - 1);
        const std::vector<std::optional<double>> page = cov.superiorities(rows, columns);
        QCOMPARE(page.size(), rows.size() * columns.size());
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = 0; j < columns.size(); ++j) {
                const int a = rows[i], b = columns[j];
                QVERIFY(std::fabs(*cov.covariance(a, b) - *whole.covariance(a, b)) <= tolerance);
                const std::optional<double> cell = page[i * columns.size() + j];
                if (a == b) {
                    QVERIFY(!cov.superiority(a, b) && !cell);
                    continue;
                }
                QVERIFY(std::fabs(*cov.superiority(a, b) - *whole.superiority(a, b)) < 1e-9);
                QVERIFY(cell && std::fabs(*cell - *whole.superiority(a, b)) < 1e-9);
            }
        // Asked for again (the blocked way reads the columns it kept), and stopped before it starts.
        QVERIFY(cov.superiorities(rows, columns) == page);
        const std::atomic<bool> stop{true};
        const std::vector<std::optional<double>> stopped = cov.superiorities(rows, columns, &stop);
        QCOMPARE(stopped.size(), page.size());
        QVERIFY(std::none_of(stopped.begin(), stopped.end(), [](const std::optional<double> &p) { return bool(p); }));
    }

    // A stop ends the computation, and what it leaves has no covariance: asked for before it starts, or
    // while a pool (seconds of work in each way) is being inverted, solved or factored.
    void stopEndsTheComputation_data()
    {
        using Method = RatingCovariance::Method;
        QTest::addColumn<bool>("field"); // a well-mixed random field rather than a chain
        QTest::addColumn<int>("m");
        QTest::addColumn<RatingCovariance::Limits>("limits");
        QTest::addColumn<int>("stopAfterMs"); // -1: stopped before
        QTest::newRow("whole, before") << false << 40 << RatingCovariance::Limits{} << -1;
        QTest::newRow("solves, before") << false << 40 << RatingCovariance::Limits{1, 2000, 1000, 1000, Method::Solves}
                                        << -1;
        QTest::newRow("envelope factor, before") << false << 40 << RatingCovariance::Limits{1, 10, 2} << -1;
        QTest::newRow("blocked factor, before") << true << 40 << RatingCovariance::Limits{1} << -1;
        QTest::newRow("whole, during") << false << 2000 << RatingCovariance::Limits{1, 2000, 2, 1000, Method::Whole}
                                       << 50;
        QTest::newRow("solves, during") << false << 2000
                                        << RatingCovariance::Limits{1, 2000, 100000, 1000, Method::Solves} << 50;
        QTest::newRow("envelope factor, during")
            << true << 3000 << RatingCovariance::Limits{1, 10, 2, 10'000'000, Method::Envelope} << 50;
        QTest::newRow("blocked factor, during")
            << false << 5000 << RatingCovariance::Limits{1, 10000, 2, 1000, Method::Blocked} << 50;
        QTest::newRow("chosen blocked factor, during") << true << 5000 << RatingCovariance::Limits{1} << 50;
    }

    void stopEndsTheComputation()
    {
        QFETCH(bool, field);
        QFETCH(int, m);
        QFETCH(RatingCovariance::Limits, limits);
        QFETCH(int, stopAfterMs);
        RatingInput input;
        for (int i = 0; i < m; ++i) input.elo.push_back(2500.0 + 0.5 * i);
        for (int i = 0; i + 1 < m; ++i) input.games.push_back({i, i + 1, Score{2, 3, 1}});
        std::mt19937_64 random(3);
        std::uniform_int_distribution<int> pick(0, m - 1);
        for (int g = 0; field && g < 20 * m; ++g) input.games.push_back({pick(random), pick(random), Score{1, 1, 1}});
        if (m <= 40) {
            const std::atomic<bool> going{false};
            const RatingCovariance whole = RatingCovariance::compute(input, limits, &going);
            QVERIFY(!whole.poolWithoutCovariance(0) && whole.halfWidth95(3));
        }
        std::atomic<bool> stop{stopAfterMs < 0};
        std::thread stopper([&stop, stopAfterMs] {
            if (stopAfterMs < 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            stop = true;
        });
        const RatingCovariance cut = RatingCovariance::compute(input, limits, &stop);
        stopper.join();
        QCOMPARE(cut.poolCount(), 1);
        QVERIFY(cut.poolWithoutCovariance(0));
        QCOMPARE(cut.poolMethod(0), RatingCovariance::Method::Chosen);
        QVERIFY(!cut.halfWidth95(3) && !cut.superiority(0, 1));
    }

    // A chain of m engines beyond the dense limit, each meeting only the next (the conjugate gradients do not
    // converge on it), engines numbered in a shuffled order. Each link i – i+1 measures d_i = R_{i+1} − R_i
    // independently with variance v_i = φ / w_i. With S_j = d_0 + … + d_{j−1}, engine j about the mean is
    // S_j − mean(S) = Σ_i d_i (1[i < j] − c_i), c_i = (m − 1 − i)/m the share of engines beyond link i, so
    //     Var_j = Σ_i v_i (1[i < j] − c_i)²,   Cov_jk = Σ_i v_i (1[i < j] − c_i)(1[i < k] − c_i),
    // and the difference of j < k carries the links between them, Σ_{j ≤ i < k} v_i.
    void chainBeyondDenseLimit_data()
    {
        QTest::addColumn<int>("m");
        QTest::newRow("2,500 engines") << 2500;
        QTest::newRow("5,000 engines") << 5000;
    }

    void chainBeyondDenseLimit()
    {
        QFETCH(int, m);
        std::mt19937_64 random(static_cast<quint64>(m));
        std::uniform_int_distribution<int> count(0, 4);
        std::uniform_real_distribution<double> step(-70.0, 70.0);
        std::vector<int> engine(static_cast<size_t>(m)); // the chain's j-th engine
        for (int j = 0; j < m; ++j) engine[size_t(j)] = j;
        std::shuffle(engine.begin(), engine.end(), random);
        RatingInput input;
        input.whiteAdvantage = 25.0;
        input.elo.resize(static_cast<size_t>(m));
        std::vector<double> elo(static_cast<size_t>(m)); // by chain place
        for (int j = 0; j < m; ++j) {
            elo[size_t(j)] = j ? elo[size_t(j - 1)] + step(random) : 2500.0;
            input.elo[size_t(engine[size_t(j)])] = elo[size_t(j)];
        }
        std::vector<double> v(static_cast<size_t>(m - 1));
        std::vector<double> weight(size_t(m - 1), 0.0), residual(size_t(m - 1), 0.0);
        qint64 games = 0;
        for (int i = 0; i + 1 < m; ++i) {
            const Score forward{qint64(count(random)), qint64(count(random)), qint64(1 + count(random))};
            const Score back{qint64(count(random)), qint64(count(random)), qint64(count(random))};
            input.games.push_back({engine[size_t(i)], engine[size_t(i + 1)], forward});
            input.games.push_back({engine[size_t(i + 1)], engine[size_t(i)], back});
            const double eF = expected(elo[size_t(i)] - elo[size_t(i + 1)] + 25.0);
            const double eB = expected(elo[size_t(i + 1)] - elo[size_t(i)] + 25.0);
            weight[size_t(i)] =
                K * K * (double(forward.games()) * eF * (1 - eF) + double(back.games()) * eB * (1 - eB));
            residual[size_t(i)] = residualOf(forward, eF) + residualOf(back, eB);
            games += forward.games() + back.games();
        }
        const RatingCovariance cov = RatingCovariance::compute(input);
        QCOMPARE(cov.poolCount(), 1);
        QVERIFY(!cov.poolWithoutCovariance(0));
        QVERIFY(cov.poolIsFactored(0));
        const double phi = cov.dispersion().factor;
        // Each link of the chain measured apart, with its own pair's dispersion.
        const double kept = 1.0 - double(m - 1) / double(games);
        for (int i = 0; i + 1 < m; ++i)
            v[size_t(i)] = pairFactor(residual[size_t(i)], weight[size_t(i)] / (K * K), kept, phi) / weight[size_t(i)];
        const auto beyond = [m](int i) { return double(m - 1 - i) / m; };
        const auto loading = [&](int i, int j) { return (i < j ? 1.0 : 0.0) - beyond(i); };
        for (int j = 0; j < m; ++j) {
            double want = 0.0;
            for (int i = 0; i + 1 < m; ++i) want += v[size_t(i)] * loading(i, j) * loading(i, j);
            const std::optional<double> got = cov.variance(engine[size_t(j)]);
            QVERIFY2(got, qPrintable(QStringLiteral("chain place %1 without variance").arg(j)));
            QVERIFY2(
                close(*got, want, 1e-8),
                qPrintable(
                    QStringLiteral("place %1: %2, expected %3").arg(j).arg(*got, 0, 'g', 15).arg(want, 0, 'g', 15)));
            const std::optional<double> half = cov.halfWidth95(engine[size_t(j)]);
            QVERIFY(half && std::isfinite(*half) && *half > 0.0);
        }
        const int places[][2] = {{0, m - 1}, {m / 2, m / 2 + 1}, {17, m - 40}, {m / 3, 2 * m / 3}};
        for (const auto &place : places) {
            const int j = place[0], k = place[1];
            double want = 0.0, between = 0.0;
            for (int i = 0; i + 1 < m; ++i) {
                want += v[size_t(i)] * loading(i, j) * loading(i, k);
                if (j <= i && i < k) between += v[size_t(i)];
            }
            const int a = engine[size_t(j)], b = engine[size_t(k)];
            QVERIFY(close(*cov.covariance(a, b), want, 1e-8));
            QVERIFY(close(*cov.covariance(b, a), want, 1e-8));
            const double los = normalCdf((elo[size_t(k)] - elo[size_t(j)]) / std::sqrt(between));
            QVERIFY2(std::fabs(*cov.superiority(b, a) - los) < 1e-9,
                     qPrintable(QStringLiteral("%1 against %2").arg(*cov.superiority(b, a)).arg(los)));
        }
    }

    // A ladder whose engines meet their next two neighbours, numbered in a shuffled order: through the
    // envelope factor (a dense limit below its size, solves cut short) it gives what the dense inverse gives.
    void ladderFactoredAsDense()
    {
        const int m = 300;
        std::mt19937_64 random(11);
        std::uniform_int_distribution<int> count(0, 3);
        std::normal_distribution<double> noise(0.0, 40.0);
        std::vector<int> engine(static_cast<size_t>(m));
        for (int j = 0; j < m; ++j) engine[size_t(j)] = j;
        std::shuffle(engine.begin(), engine.end(), random);
        RatingInput input;
        input.whiteAdvantage = 15.0;
        input.elo.resize(static_cast<size_t>(m));
        for (int j = 0; j < m; ++j) input.elo[size_t(engine[size_t(j)])] = 2400.0 + 2.0 * j + noise(random);
        for (int j = 0; j + 1 < m; ++j) {
            input.games.push_back({engine[size_t(j)], engine[size_t(j + 1)], Score{qint64(count(random)), 2, 1}});
            if (j + 2 < m)
                input.games.push_back(
                    {engine[size_t(j + 2)], engine[size_t(j)], Score{1, qint64(count(random)), qint64(count(random))}});
        }
        const RatingCovariance dense = RatingCovariance::compute(input);
        QVERIFY(dense.poolIsDense(0));
        const RatingCovariance factored = RatingCovariance::compute(input, RatingCovariance::Limits{1, 100, 3});
        QVERIFY(factored.poolIsFactored(0) && !factored.poolWithoutCovariance(0));
        for (int e = 0; e < m; ++e) QVERIFY(close(*factored.variance(e), *dense.variance(e), 1e-9));
        for (int a = 0; a < m; a += 23)
            for (int b = 5; b < m; b += 31) {
                QVERIFY(close(*factored.covariance(a, b), *dense.covariance(a, b), 1e-9));
                if (a != b) QVERIFY(std::fabs(*factored.superiority(a, b) - *dense.superiority(a, b)) < 1e-12);
            }
    }

    // Who belongs to a pool and who gets an interval.
    void pools()
    {
        RatingInput input;
        // 0 A, 1 B, 2 C, 3 D rated; 4 U unrated; 5 E rated, met only U; 6 F rated, no game; 7 G met only itself.
        input.elo = {2500.0, 2400.0, 2700.0, 2650.0, std::nullopt, 2550.0, 2600.0, 2450.0};
        input.games = {{0, 1, Score{1, 2, 1}}, {3, 2, Score{0, 1, 2}}, {5, 4, Score{3, 0, 0}},
                       {7, 7, Score{1, 0, 0}}, {0, 9, Score{1, 0, 0}}, {1, 0, Score{}}};
        const RatingCovariance cov = RatingCovariance::compute(input);
        QCOMPARE(cov.poolCount(), 2);
        QCOMPARE(cov.members(0), (std::vector<int>{0, 1}));
        QCOMPARE(cov.members(1), (std::vector<int>{2, 3}));
        const int expectedPool[] = {0, 0, 1, 1, -1, -1, -1, -1};
        for (int e = 0; e < 8; ++e) {
            QCOMPARE(cov.poolOf(e), expectedPool[e]);
            const std::optional<double> half = cov.halfWidth95(e);
            QCOMPARE(bool(half), expectedPool[e] >= 0);
            if (half) QVERIFY(std::isfinite(*half) && *half > 0.0);
        }
        QCOMPARE(cov.dispersion().games, qint64(7)); // the games between rated engines only
        QCOMPARE(cov.dispersion().parameters, 2);
        QVERIFY(cov.superiority(0, 1) && cov.superiority(2, 3));
        QVERIFY(!cov.superiority(0, 2)); // across pools
        QVERIFY(!cov.superiority(1, 1));
        QVERIFY(!cov.superiority(0, 5));
        QVERIFY(!cov.covariance(1, 3));
        QCOMPARE(cov.poolOf(-1), -1);
        QCOMPARE(cov.poolOf(99), -1);

        // Beyond the dense limit the same pools, solved per engine, give the same figures.
        const RatingCovariance sparse = RatingCovariance::compute(
            input, RatingCovariance::Limits{1, 2000, 1000, 1000, RatingCovariance::Method::Solves});
        QCOMPARE(sparse.poolCount(), 2);
        QVERIFY(!sparse.poolIsDense(0) && !sparse.poolWithoutCovariance(0));
        for (int e = 0; e < 8; ++e) {
            QCOMPARE(bool(sparse.halfWidth95(e)), bool(cov.halfWidth95(e)));
            if (cov.halfWidth95(e)) VERIFY_CLOSE(*sparse.halfWidth95(e), *cov.halfWidth95(e));
        }
        VERIFY_CLOSE(*sparse.superiority(3, 2), *cov.superiority(3, 2));
        VERIFY_CLOSE(*sparse.covariance(0, 1), *cov.covariance(0, 1));
        QVERIFY(!sparse.superiority(0, 2) && !sparse.covariance(1, 3));
    }

    // Anchored rankings, in closed form in each way: with one engine of two anchored, the other's variance is
    // its own measurement's, no mean; in the chain A – B – C with A anchored, B carries the first link and C
    // both; with A and C anchored, B is measured by both links at once: (φ1 w1 + φ2 w2) / (w1 + w2)².
    void anchoredInClosedForm_data() { addMethodRows(); }

    void anchoredInClosedForm()
    {
        QFETCH(RatingCovariance::Method, method);
        RatingCovariance::Limits limits{1};
        limits.method = method;
        {
            RatingInput input;
            input.elo = {2600.0, 2500.0};
            input.games = {{0, 1, Score{5, 3, 2}}, {1, 0, Score{1, 4, 3}}};
            input.anchors = {1};
            const RatingCovariance cov = RatingCovariance::compute(input, limits);
            QVERIFY(cov.poolIsAnchored(0) && cov.isAnchor(1) && !cov.isAnchor(0));
            const double e = expected(100.0);
            const double residual = residualOf(Score{5, 3, 2}, e) + residualOf(Score{3, 4, 1}, e);
            const double own = pairFactor(residual, 18 * e * (1 - e), 1.0 - 1.0 / 18.0, cov.dispersion().factor);
            const double v = own / (18 * K * K * e * (1 - e));
            VERIFY_CLOSE(*cov.variance(0), v);
            VERIFY_CLOSE(*cov.halfWidth95(0), elomodel::Z95 * std::sqrt(v));
            QCOMPARE(*cov.variance(1), 0.0);
            QVERIFY(!cov.halfWidth95(1));
            QCOMPARE(*cov.covariance(0, 1), 0.0);
            VERIFY_CLOSE(*cov.superiority(0, 1), normalCdf(100.0 / std::sqrt(v)));
        }
        RatingInput input;
        input.elo = {2450.0, 2500.0, 2580.0};
        input.whiteAdvantage = 35.0;
        const Score ab{1, 17, 2}, bc{2, 5, 7}, cb{6, 4, 2};
        input.games = {{0, 1, ab}, {1, 2, bc}, {2, 1, cb}};
        const double eAB = expected(-50.0 + 35.0), eBC = expected(-80.0 + 35.0), eCB = expected(80.0 + 35.0);
        const double x1 = 20 * eAB * (1 - eAB), x2 = 14 * eBC * (1 - eBC) + 12 * eCB * (1 - eCB);
        const double w1 = K * K * x1, w2 = K * K * x2;
        const double r1 = residualOf(ab, eAB), r2 = residualOf(bc, eBC) + residualOf(cb, eCB);

        input.anchors = {0};
        const RatingCovariance one = RatingCovariance::compute(input, limits);
        const double phi = one.dispersion().factor, kept = 1.0 - 2.0 / 46.0;
        const double phi1 = pairFactor(r1, x1, kept, phi), phi2 = pairFactor(r2, x2, kept, phi);
        QVERIFY(!one.halfWidth95(0) && one.isAnchor(0));
        VERIFY_CLOSE(*one.variance(1), phi1 / w1);
        VERIFY_CLOSE(*one.variance(2), phi1 / w1 + phi2 / w2);
        VERIFY_CLOSE(*one.covariance(1, 2), phi1 / w1);
        VERIFY_CLOSE(*one.superiority(2, 1), normalCdf(80.0 / std::sqrt(phi2 / w2)));

        input.anchors = {2, 0, 2}; // twice the same anchor counts once
        const RatingCovariance two = RatingCovariance::compute(input, limits);
        QVERIFY(two.isAnchor(0) && two.isAnchor(2) && !two.isAnchor(1));
        const double v = (phi1 * w1 + phi2 * w2) / ((w1 + w2) * (w1 + w2));
        VERIFY_CLOSE(*two.variance(1), v);
        QCOMPARE(*two.variance(0), 0.0);
        QCOMPARE(*two.variance(2), 0.0);
        VERIFY_CLOSE(*two.superiority(1, 0), normalCdf(50.0 / std::sqrt(v)));
        QVERIFY(!two.superiority(0, 2)); // both fixed: nothing measured between them
        const std::vector<std::optional<double>> page = two.superiorities({0, 1, 2}, {1, 2});
        VERIFY_CLOSE(*page[0], 1.0 - normalCdf(50.0 / std::sqrt(v)));
        QVERIFY(!page[1] && !page[5]);
        VERIFY_CLOSE(*page[3], normalCdf(-80.0 / std::sqrt(v)));
    }

    // A pool with an anchor and one without, side by side: only the first is relative to its anchor.
    void anchorInOnePoolOnly()
    {
        RatingInput input;
        input.elo = {2500.0, 2400.0, 2700.0, 2650.0};
        input.games = {{0, 1, Score{1, 2, 1}}, {3, 2, Score{0, 1, 2}}};
        input.anchors = {1, 7, -1};
        const RatingCovariance cov = RatingCovariance::compute(input);
        QCOMPARE(cov.poolCount(), 2);
        QVERIFY(cov.poolIsAnchored(0) && !cov.poolIsAnchored(1));
        VERIFY_CLOSE(*cov.covariance(2, 3), -*cov.variance(2)); // about the mean of two
        QVERIFY(!cov.isAnchor(7) && !cov.isAnchor(-1));
        input.anchors = {};
        const RatingCovariance free = RatingCovariance::compute(input);
        VERIFY_CLOSE(*cov.variance(0), 4 * *free.variance(0)); // the whole difference, not its half
        VERIFY_CLOSE(*cov.variance(2), *free.variance(2));
    }

    // The dispersion rule keeps every interval above zero: samples of all draws, a single game, one sided.
    void dispersionRule_data()
    {
        QTest::addColumn<double>("residual");
        QTest::addColumn<double>("expected");
        QTest::addColumn<qint64>("games");
        QTest::addColumn<int>("parameters");
        QTest::addColumn<double>("factor");
        QTest::newRow("40 draws between equals") << 0.0 << 10.0 << qint64(40) << 1 << 1.0 / (10.0 * 39 / 40 + 1);
        QTest::newRow("a single drawn game") << 0.0 << 0.25 << qint64(1) << 1 << 1.0;
        QTest::newRow("fewer games than ratings") << 0.5 << 1.0 << qint64(4) << 9 << 1.5;
        QTest::newRow("no game") << 0.0 << 0.0 << qint64(0) << 0 << 1.0;
        QTest::newRow("a large sample keeps its ratio")
            << 600.0 << 1000.0 << qint64(4000) << 100 << 601.0 / (1000.0 * 0.975 + 1);
    }

    void dispersionRule()
    {
        QFETCH(double, residual);
        QFETCH(double, expected);
        QFETCH(qint64, games);
        QFETCH(int, parameters);
        QFETCH(double, factor);
        const double got = RatingCovariance::dispersionFactor(residual, expected, games, parameters);
        VERIFY_CLOSE(got, factor);
        QVERIFY(got > 0.0);
    }

    // Every game drawn (the count that showed ±0.0 before): an interval above zero, and one that narrows
    // as the draws pile up.
    void allDraws()
    {
        double last = INFINITY;
        for (qint64 n : {1, 4, 40, 4000}) {
            RatingInput input;
            input.elo = {2500.0, 2500.0};
            input.games = {{0, 1, Score{0, n, 0}}};
            const RatingCovariance cov = RatingCovariance::compute(input);
            const std::optional<double> half = cov.halfWidth95(0);
            QVERIFY(half && std::isfinite(*half) && *half > 0.0);
            QVERIFY(*half < last);
            last = *half;
        }
    }

    void colouredScoresOfTally()
    {
        Tally tally;
        const int a = tally.idOf("A"), b = tally.idOf("B"), c = tally.idOf("C");
        tally.addScore(c, a, Score{1, 0, 0});
        tally.addScore(a, b, Score{0, 2, 1});
        tally.addScore(b, a, Score{1, 1, 1});
        tally.addScore(a, b, Score{1, 0, 0});
        const std::vector<ColouredScore> scores = colouredScores(tally);
        QCOMPARE(scores.size(), size_t(3));
        QCOMPARE(scores[0].white, a);
        QCOMPARE(scores[0].black, b);
        QCOMPARE(scores[0].score, (Score{1, 2, 1}));
        QCOMPARE(scores[1].white, b);
        QCOMPARE(scores[2].white, c);
        QCOMPARE(scores[2].score, (Score{1, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestRatingCovariance)
#include "tst_ratingcovariance.moc"
