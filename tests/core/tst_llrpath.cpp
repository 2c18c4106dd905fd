// The test's path: at each prefix of a match, the LLR of those games alone, computed here from the counts
// with a fit of its own for the Elo model, and equal to the match table's for the normalized-Elo model; the
// first crossing exact to the game, however few points are drawn.
#include "headtohead/llrpath.h"

#include <QTest>

#include <array>
#include <cmath>
#include <random>

using namespace headtohead;

namespace {

const QString kA = QStringLiteral("A");
const QString kB = QStringLiteral("B");

// `n` games of A and B with A winning, drawing and losing at the rates given; colours alternate when
// `alternate`, each two games of a round when `rounds` (else the pairs are guessed), else A always has
// White (so that no game pairs).
std::vector<MatchGame> match(int n, double win, double draw, bool alternate, unsigned seed, bool rounds = true)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<MatchGame> games;
    for (int i = 0; i < n; ++i) {
        const double x = u(random);
        const int aScore2 = x < win ? 2 : x < win + draw ? 1 : 0; // A's points, doubled
        const bool aWhite = !alternate || i % 2 == 0;
        MatchGame g;
        g.white = aWhite ? kA : kB;
        g.black = aWhite ? kB : kA;
        const int whiteScore2 = aWhite ? aScore2 : 2 - aScore2;
        g.result = whiteScore2 == 2 ? Result::WhiteWins : whiteScore2 == 1 ? Result::Draw : Result::BlackWins;
        if (alternate && rounds) g.round = QString::number(i / 2 + 1);
        games.push_back(g);
    }
    return games;
}

int aScore2(const MatchGame &g)
{
    const int white = g.result == Result::WhiteWins ? 2 : g.result == Result::Draw ? 1 : 0;
    return g.white == kA ? white : 2 - white;
}

// The generalized LLR of the Elo model from outcome counts: each bound's score fitted by the Lagrange
// multiplier of the constraint, found by bisection; unseen outcomes counted as 1e-3.
std::optional<double> eloLlr(std::vector<double> counts, const std::vector<double> &scores, double elo0, double elo1)
{
    double total = 0;
    for (double &c : counts) {
        if (c <= 0) c = 1e-3;
        total += c;
    }
    if (total < 1) return std::nullopt;
    std::vector<double> p;
    for (double c : counts) p.push_back(c / total);
    const auto fit = [&](double elo) {
        const double s = 1.0 / (1.0 + std::pow(10.0, -elo / 400.0));
        double lo = -1.0 / (scores.back() - s) + 1e-12, hi = 1.0 / (s - scores.front()) - 1e-12;
        for (int i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2;
            double g = 0;
            for (size_t k = 0; k < p.size(); ++k) g += p[k] * (scores[k] - s) / (1 + mid * (scores[k] - s));
            (g > 0 ? lo : hi) = mid;
        }
        std::vector<double> q;
        for (size_t k = 0; k < p.size(); ++k) q.push_back(p[k] / (1 + lo * (scores[k] - s)));
        return q;
    };
    const std::vector<double> q0 = fit(elo0), q1 = fit(elo1);
    double sum = 0;
    for (size_t k = 0; k < p.size(); ++k) sum += p[k] * std::log(q1[k] / q0[k]);
    return total * sum;
}

// The LLR of the first `n` games, by pair (consecutive games) or by game.
std::optional<double> independentLlr(const std::vector<MatchGame> &games, size_t n, bool byPair, double elo0,
                                     double elo1)
{
    if (byPair) {
        std::vector<double> counts(5, 0.0);
        for (size_t k = 0; k + 1 < n; k += 2) counts[size_t(aScore2(games[k]) + aScore2(games[k + 1]))] += 1;
        if (n < 2) return std::nullopt;
        return eloLlr(counts, {0, 0.25, 0.5, 0.75, 1}, elo0, elo1);
    }
    std::vector<double> counts(3, 0.0);
    for (size_t k = 0; k < n; ++k) counts[size_t(aScore2(games[k]))] += 1;
    return eloLlr(counts, {0, 0.5, 1}, elo0, elo1);
}

} // namespace

class TestLlrPath : public QObject {
    Q_OBJECT

private slots:
    void eloModelAtEachPrefix_data()
    {
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<bool>("rounds");
        QTest::addColumn<double>("win");
        QTest::addColumn<double>("draw");
        QTest::newRow("pairs, even match") << true << true << 0.3 << 0.4;
        QTest::newRow("pairs, A stronger") << true << true << 0.5 << 0.3;
        // Pairs found by the file's order alone do not decide the verdict: the path follows the games.
        QTest::newRow("pairs guessed, no rounds") << true << false << 0.3 << 0.4;
        QTest::newRow("games, A weaker") << false << true << 0.2 << 0.4;
        QTest::newRow("games, no draws") << false << true << 0.55 << 0.0;
    }

    void eloModelAtEachPrefix()
    {
        QFETCH(bool, alternate);
        QFETCH(bool, rounds);
        QFETCH(double, win);
        QFETCH(double, draw);
        const std::vector<MatchGame> games = match(240, win, draw, alternate, 7, rounds);
        const double elo0 = 0, elo1 = 10;
        const LlrPath path = llrPath(games, kA, kB, MatchModel::Elo, elo0, elo1, 0.05, 0.05);
        const bool byPair = alternate && rounds;
        QCOMPARE(path.byPair, byPair);
        QVERIFY(!path.points.empty());
        std::optional<qint64> firstCrossing;
        size_t at = 0;
        for (size_t n = 1; n <= games.size(); ++n) {
            const std::optional<double> expected = independentLlr(games, n, byPair, elo0, elo1);
            if (!expected) continue;
            if (!firstCrossing && (*expected >= std::log(0.95 / 0.05) || *expected <= std::log(0.05 / 0.95)))
                firstCrossing = qint64(n);
            // A point per prefix whose column has a sample: every game, or every game that ends a pair
            // and each game after it.
            QVERIFY2(at < path.points.size(), qPrintable(QString::number(n)));
            QCOMPARE(path.points[at].games, qint64(n));
            QCOMPARE(path.points[at].samples, qint64(byPair ? n / 2 : n));
            QVERIFY2(std::abs(path.points[at].llr - *expected) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(n).arg(path.points[at].llr).arg(*expected)));
            ++at;
        }
        QCOMPARE(at, path.points.size());
        QCOMPARE(path.crossed.has_value(), firstCrossing.has_value());
        if (firstCrossing) QCOMPARE(path.crossed->games, *firstCrossing);
    }

    // The normalized-Elo model, and the last point of any path: the match table's LLR of the same games.
    void matchesTheTablesLlr_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("alternate");
        QTest::newRow("nElo by pair") << int(MatchModel::NormalizedElo) << true;
        QTest::newRow("nElo by game") << int(MatchModel::NormalizedElo) << false;
        QTest::newRow("Elo by pair") << int(MatchModel::Elo) << true;
    }

    void matchesTheTablesLlr()
    {
        QFETCH(int, model);
        QFETCH(bool, alternate);
        const std::vector<MatchGame> games = match(120, 0.4, 0.35, alternate, 11);
        const LlrPath path = llrPath(games, kA, kB, MatchModel(model), 0, 5, 0.05, 0.1);
        for (const LlrPoint &point : path.points) {
            const std::vector<MatchGame> prefix(games.begin(), games.begin() + point.games);
            const MatchReport report = matchReport(countMatch(prefix, kA, kB), MatchModel(model), 0, 5, 0.05, 0.1);
            const std::optional<double> &llr = alternate ? report.byPair.llr : report.byGame.llr;
            QVERIFY(llr);
            QCOMPARE(point.llr, *llr);
        }
        QCOMPARE(path.points.back().games, qint64(games.size()));
        QCOMPARE(path.bounds.upper, std::log(0.9 / 0.05));
        QCOMPARE(path.bounds.lower, std::log(0.1 / 0.95));
    }

    // A long match drawn with few points: the last is the whole, the crossing still the exact game.
    void fewPointsKeepTheExactCrossing()
    {
        const std::vector<MatchGame> games = match(600, 0.6, 0.2, true, 3);
        const LlrPath every = llrPath(games, kA, kB, MatchModel::Elo, 0, 10, 0.05, 0.05, 100000);
        const LlrPath few = llrPath(games, kA, kB, MatchModel::Elo, 0, 10, 0.05, 0.05, 7);
        QVERIFY(every.crossed);
        QVERIFY(few.points.size() <= 7);
        QCOMPARE(few.points.back().games, qint64(games.size()));
        QCOMPARE(few.points.back().llr, every.points.back().llr);
        QVERIFY(few.crossed);
        QCOMPARE(few.crossed->games, every.crossed->games);
        QCOMPARE(few.crossed->llr, every.crossed->llr);
    }

    void noGamesNoBounds()
    {
        const LlrPath empty = llrPath({}, kA, kB, MatchModel::Elo, 0, 10, 0.05, 0.05);
        QVERIFY(empty.points.empty());
        QVERIFY(!empty.crossed);
        // α + β ≥ 1 opens no interval: the path is drawn, no crossing is marked.
        const std::vector<MatchGame> games = match(50, 0.9, 0.05, false, 5);
        const LlrPath invalid = llrPath(games, kA, kB, MatchModel::Elo, 0, 10, 0.6, 0.5);
        QVERIFY(!invalid.validBounds);
        QCOMPARE(invalid.points.size(), games.size());
        QVERIFY(!invalid.crossed);
    }
};

QTEST_GUILESS_MAIN(TestLlrPath)
#include "tst_llrpath.moc"
