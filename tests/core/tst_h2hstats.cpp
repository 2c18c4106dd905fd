// The head-to-head statistics against values computed apart (in double precision, outside this code),
// the axis ticks, and the texts of the crosstable and likelihood cells built from a small tally.
#include "headtohead/h2hstats.h"
#include "headtohead/h2htable.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"
#include "support/scoreinterval.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

using namespace headtohead;

// Makes Score a metatype, so that a data table can hold it as a column and QFETCH can read it
// back.
Q_DECLARE_METATYPE(Score)

class TestH2HStats : public QObject {
    Q_OBJECT

private:
    // Alpha, Beta, Gamma and Delta; Delta only in a game left out.
    static Tally smallTally()
    {
        // Each addScore is given from White's side, so the Black half has to be reversed to read
        // one engine's result. Alpha against Beta is +3 =2 plus the reverse of +1 =3 -1, that is
        // +4 =5 -1, or 6.5 of 10; with the two wins over Gamma, Alpha has 8.5 of 12.
        Tally t;
        const int a = t.idOf("Alpha"), b = t.idOf("Beta"), g = t.idOf("Gamma");
        // Asking for the id is enough to enter the name: Delta gets a row but has no pair, which
        // is the "no games" case of the cell tests.
        t.idOf("Delta");
        t.addScore(a, b, Score{3, 2, 0}); // Alpha as White against Beta: +3 =2
        t.addScore(b, a, Score{1, 3, 1}); // Beta as White against Alpha: +1 =3 -1
        t.addScore(g, a, Score{0, 0, 2}); // Gamma loses twice to Alpha
        // The 5 + 5 + 2 games of the three scores above; the one left out is Delta's.
        t.counted = 12;
        t.leftOut = 1;
        return t;
    }

    // A ranked engine with only what the tables read of it.
    static RankingRecord ranked(const char *name, double elo, qint64 rank = 0)
    {
        // The fields not set here keep their defaults: no anchor and no white advantage unless a
        // test sets them. Names are read as UTF-8 because some fixtures use accented letters.
        RankingRecord r;
        r.rank = rank;
        r.name = QString::fromUtf8(name);
        r.elo = elo;
        return r;
    }

private slots:
    // Qt Test runs this after each test function and each data row, even a failed one, so the
    // switch to English in headersFollowLanguage cannot leak into a later test.
    void cleanup() { i18n::setCurrentLanguage("fr"); }

    // The expected values follow from the spread of the results about their mean, carried to Elo
    // by the slope of the logistic curve. For +1 -1 the mean is 0.5 and the variance 0.25, so the
    // standard error is √(0.25/2) = 0.3536; the slope is 400 / (ln 10 · 0.25) = 694.9, and 1.96 ·
    // 0.3536 · 694.9 gives 481.5.
    void halfWidth_data()
    {
        QTest::addColumn<Score>("score");
        QTest::addColumn<double>("expected"); // negative: undefined
        QTest::newRow("+4 =5 -1") << Score{4, 5, 1} << 151.52103399926077;
        QTest::newRow("one win one loss") << Score{1, 0, 1} << 481.512306690943;
        QTest::newRow("one win one draw") << Score{1, 1, 0} << 321.00820446062863;
        QTest::newRow("+2 -1") << Score{2, 0, 1} << 417.00188982920014;
        QTest::newRow("only losses and draws") << Score{0, 3, 2} << 177.6084899817086;
        QTest::newRow("two hundred games") << Score{57, 102, 41} << 33.70070256162787;
        // Zero is a defined answer here: the mean is ½ and no result departs from it. It must stay
        // distinct from the undefined rows below, which is why those use a negative number as
        // their mark.
        QTest::newRow("a single draw has no spread") << Score{0, 1, 0} << 0.0;
        QTest::newRow("no games") << Score{0, 0, 0} << -1.0;
        // At 100 % or 0 % the Elo difference is infinite and the slope divides by p(1−p) = 0, so
        // there is no interval to give, however many games were played.
        QTest::newRow("every point") << Score{10, 0, 0} << -1.0;
        QTest::newRow("one win") << Score{1, 0, 0} << -1.0;
        QTest::newRow("no point") << Score{0, 0, 3} << -1.0;
    }

    void halfWidth()
    {
        QFETCH(Score, score);
        QFETCH(double, expected);
        const std::optional<double> got = eloHalfWidth95(score);
        // Only a negative expectation means "no value"; the test must be strict, or the single
        // draw's 0.0 would be taken for undefined.
        if (expected < 0) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        // The tolerance is relative above 1 and absolute below it, so an expected 0.0 still leaves
        // a usable margin. On failure the message gives 17 digits, enough to tell two doubles
        // apart.
        QVERIFY2(std::abs(*got - expected) <= 1e-9 * std::max(1.0, expected),
                 qPrintable(QString::number(*got, 'g', 17)));
    }

    // The probability is Φ((wins − losses) / √(wins + losses)), and draws are not even a
    // parameter. For +4 -1 that is Φ(3/√5) = Φ(1.342) = 0.910; for a single win it is Φ(1) =
    // 0.841, and a single loss gives the complement.
    void superiority_data()
    {
        QTest::addColumn<qint64>("wins");
        QTest::addColumn<qint64>("losses");
        QTest::addColumn<double>("expected"); // negative: undefined
        QTest::addColumn<QString>("percent");
        QTest::newRow("+4 -1") << qint64(4) << qint64(1) << 0.9101437525605001 << "91%";
        QTest::newRow("one win") << qint64(1) << qint64(0) << 0.8413447460685429 << "84%";
        QTest::newRow("one loss") << qint64(0) << qint64(1) << 0.15865525393145707 << "16%";
        QTest::newRow("even") << qint64(3) << qint64(3) << 0.5 << "50%";
        QTest::newRow("+10 -2") << qint64(10) << qint64(2) << 0.989539332331103 << "99%";
        QTest::newRow("+1 -4") << qint64(1) << qint64(4) << 0.08985624743949994 << "9%";
        QTest::newRow("+200 -170") << qint64(200) << qint64(170) << 0.9405758243221599 << "94%";
        // Without a decisive game the formula would divide zero by zero, so the result is an empty
        // optional and not 50 %.
        QTest::newRow("no decisive game") << qint64(0) << qint64(0) << -1.0 << "";
    }

    void superiority()
    {
        QFETCH(qint64, wins);
        QFETCH(qint64, losses);
        QFETCH(double, expected);
        QFETCH(QString, percent);
        // The namespace must be written out: inside the class the plain name finds this test slot,
        // which takes no arguments.
        const std::optional<double> got = headtohead::superiority(wins, losses);
        if (expected < 0) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY(std::abs(*got - expected) <= 1e-12);
        // The percent is taken from the computed value, not the expected one, so this also checks
        // the rounding the cells apply to a real result.
        QCOMPARE(QString::number(wholePercent(*got)) + u'%', percent);
    }

    // Halves go up, as floor(100p + 0.5) does: 0.125 gives 12.5 and then 13, where rounding halves
    // to even would give 12.
    void wholePercentRounds_data()
    {
        QTest::addColumn<double>("probability");
        QTest::addColumn<int>("percent");
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("just under a half percent") << 0.00499 << 0;
        QTest::newRow("a half percent rounds up") << 0.005 << 1;
        QTest::newRow("12.5 % rounds up") << 0.125 << 13;
        QTest::newRow("94.9 %") << 0.949 << 95;
        QTest::newRow("one") << 1.0 << 100;
    }

    void wholePercentRounds()
    {
        QFETCH(double, probability);
        QFETCH(int, percent);
        QCOMPARE(wholePercent(probability), percent);
    }

    // The one rule behind every figure's text: a value that rounds to zero is written without a sign.
    void fixedDecimalsNeverNegativeZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Plain formatting of −0.04 to one decimal gives "-0.0". The sign has to be judged after
        // rounding: −0.06 becomes −0.1 and keeps it.
        QTest::newRow("small negative, one decimal") << -0.04 << 1 << "0.0";
        QTest::newRow("small negative, two decimals") << -0.004 << 2 << "0.00";
        QTest::newRow("small negative, no decimal") << -0.4 << 0 << "0";
        // The literal is a true negative zero, which compares equal to 0.0, so a check for value <
        // 0 alone would not catch it.
        QTest::newRow("negative zero") << -0.0 << 1 << "0.0";
        QTest::newRow("negative that shows") << -0.06 << 1 << "-0.1";
        QTest::newRow("negative, two decimals") << -1.5 << 2 << "-1.50";
        QTest::newRow("positive rounds") << 2750.04 << 1 << "2750.0";
    }
    void fixedDecimalsNeverNegativeZero()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(fixedDecimals(value, decimals), text);
        // oneDecimal has no parameter for the decimals, so it can be held against the expected
        // text only in the rows that ask for one.
        if (decimals == 1) QCOMPARE(oneDecimal(value), text);
    }

    // The ticks must enclose both bounds, lie on round steps and number at most maxTicks, with the
    // finest step that fits. From 2512 to 2987 with 8 allowed, a step of 50 would need eleven
    // ticks (2500 to 3000), so the step is 100 and gives six.
    void ticks_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("maxTicks");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("hundreds") << 2512.0 << 2987.0 << 8 << QList<double>{2500, 2600, 2700, 2800, 2900, 3000};
        QTest::newRow("across zero") << -37.0 << 12.0 << 6 << QList<double>{-40, -20, 0, 20};
        // A range of no width is widened by 1 on either side, otherwise there would be no step to
        // compute; 2999 to 3001 by halves makes five ticks.
        QTest::newRow("one value") << 3000.0 << 3000.0 << 6 << QList<double>{2999, 2999.5, 3000, 3000.5, 3001};
        // The bounds may come in either order: this is read as 10 to 120. A step of 50 would need
        // four ticks (0 to 150), one more than allowed, hence 100.
        QTest::newRow("reversed bounds") << 120.0 << 10.0 << 3 << QList<double>{0, 100, 200};
        // Bounds that already lie on a tick get no further tick outside them, and a count equal to
        // the maximum is accepted.
        QTest::newRow("exact bounds") << 0.0 << 1000.0 << 11
                                      << QList<double>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
    }

    void ticks()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(int, maxTicks);
        QFETCH(QList<double>, expected);
        const QList<double> got = axisTicks(lo, hi, maxTicks);
        // The sizes are compared first, because the loop reads both lists by the same index.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) QVERIFY(std::abs(got.at(i) - expected.at(i)) < 1e-9);
    }

    void rowsOrder()
    {
        // Ranked engines in the ranking's order (a name ranked twice keeps its first row, an engine of the
        // ranking absent from the PGN stays), then the PGN's others in code-point order.
        const HeadToHead h = HeadToHead::build(smallTally(), {ranked("Gamma", 2900.5), ranked("Zulu", 2800.0),
                                                              ranked("Gamma", 2700.0), ranked("Alpha", 2600.0)});
        // Three rows come from four ranking records, since the second Gamma is dropped. Zulu has
        // no game in the tally yet keeps its place; Beta and Delta follow because the ranking does
        // not name them.
        QCOMPARE(h.names(), (QStringList{"Gamma", "Zulu", "Alpha", "Beta", "Delta"}));
        QCOMPARE(h.ranked(), 3);
        // Gamma's Elo is that of its first record, 2900.5, not the later 2700.0. Column 2 is the
        // Elo, and Beta, unranked, shows a dash there.
        QCOMPARE(h.crossCell(0, 2), QStringLiteral("2900.5"));
        QCOMPARE(h.crossCell(3, 2), QStringLiteral("—"));
    }

    void crossCells_data()
    {
        // Rows with no ranking: Alpha, Beta, Delta, Gamma (code-point order). Without a ranking there is no
        // covariance: no interval.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        // The opponents' columns follow the fixed ones in row order, so opponent(1) is Beta's
        // column, just as row 1 is Beta's row.
        const auto opponent = [](int row) { return HeadToHead::CROSS_FIXED + row; };
        QTest::newRow("row number") << 1 << int(CrossColumn::Number) << "2"
                                    << "";
        QTest::newRow("name") << 0 << int(CrossColumn::Engine) << "Alpha"
                              << "";
        QTest::newRow("unranked elo") << 0 << int(CrossColumn::Elo) << "—"
                                      << "";
        QTest::newRow("no change without a ranking") << 0 << int(CrossColumn::Delta) << "—"
                                                     << "";
        QTest::newRow("no interval without a ranking") << 0 << int(CrossColumn::Interval) << "—"
                                                       << "";
        QTest::newRow("points") << 0 << int(CrossColumn::Points) << "8.5"
                                << "";
        QTest::newRow("games") << 0 << int(CrossColumn::Games) << "12"
                               << "";
        // 8.5 points of 12 is 70.83 %.
        QTest::newRow("percent") << 0 << int(CrossColumn::Percent) << "70.8%"
                                 << "";
        // Row 2 is Delta, without games: its points are a plain 0.0, but a percent would divide by
        // zero and is shown as a dash.
        QTest::newRow("no games: percent dash") << 2 << int(CrossColumn::Percent) << "—"
                                                << "";
        QTest::newRow("no games: points") << 2 << int(CrossColumn::Points) << "0.0"
                                          << "";
        // Both the text and the tooltip are from the row's side and join the two colours, so
        // Beta's row mirrors this one as 3.5/10 with +1 =5 −4. The tooltip writes losses with the
        // true minus sign U+2212, not a hyphen.
        QTest::newRow("against beta") << 0 << opponent(1) << "6.5/10" << QStringLiteral("+4 =5 \u22121");
        QTest::newRow("beta against alpha") << 1 << opponent(0) << "3.5/10" << QStringLiteral("+1 =5 \u22124");
        QTest::newRow("diagonal") << 1 << opponent(1) << "—"
                                  << "";
        // Beta and Gamma never met, which leaves the cell empty; the dash is kept for an engine
        // against itself, so the two cases stay apart.
        QTest::newRow("never met") << 1 << opponent(3) << ""
                                   << "";
        QTest::newRow("gamma lost twice") << 3 << opponent(0) << "0.0/2" << QStringLiteral("+0 =0 \u22122");
    }

    void crossCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        const HeadToHead h = HeadToHead::build(smallTally(), {});
        // Delta counts among the four opponents' columns although it has no games.
        QCOMPARE(h.crossColumnCount(), HeadToHead::CROSS_FIXED + 4);
        QCOMPARE(h.crossCell(row, column), text);
        QCOMPARE(h.crossTip(row, column), tip);
    }

    // Rounding must be done on whole numbers, not on a double: 0.15 has no exact binary form and
    // lies just below, so formatting it would give 0.1 where the exact fraction gives 0.2.
    void percentCell_data()
    {
        // Points are whole multiples of ½, so every percent is a fraction with an exact tenth and an
        // exact half: the expected texts are those fractions rounded by hand, halves up.
        QTest::addColumn<Score>("score");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.5 of 1000: 0.15 % rounds up") << Score{0, 3, 997} << "0.2%";
        // 0.25 is exact in binary, so this row tells halves up (0.3) from halves to even (0.2).
        QTest::newRow("2.5 of 1000: 0.25 %") << Score{2, 1, 997} << "0.3%";
        QTest::newRow("3.5 of 1000: 0.35 %") << Score{3, 1, 996} << "0.4%";
        QTest::newRow("11.5 of 1000: 1.15 %") << Score{11, 1, 988} << "1.2%";
        QTest::newRow("0.5 of 1000: 0.05 %") << Score{0, 1, 999} << "0.1%";
        // One more game than the row above brings the percent to 0.04995, below the half, and the
        // text falls to 0.0.
        QTest::newRow("0.5 of 1001: just under 0.05 %") << Score{0, 1, 1000} << "0.0%";
        QTest::newRow("1.5 of 40: 3.75 %") << Score{1, 1, 38} << "3.8%";
        QTest::newRow("2.5 of 200: 1.25 %") << Score{2, 1, 197} << "1.3%";
        // Only the distance to the nearest tenth counts: 3.125 is 0.025 above 3.1, less than half
        // a tenth, so the trailing 5 does not push it up.
        QTest::newRow("0.5 of 16: 3.125 %, down") << Score{0, 1, 15} << "3.1%";
        QTest::newRow("1.5 of 16: 9.375 %, up") << Score{1, 1, 14} << "9.4%";
        QTest::newRow("8.5 of 12") << Score{6, 5, 1} << "70.8%";
        QTest::newRow("5 of 8: exact 62.5 %") << Score{5, 0, 3} << "62.5%";
        QTest::newRow("1 of 3") << Score{1, 0, 2} << "33.3%";
        QTest::newRow("2 of 3") << Score{2, 0, 1} << "66.7%";
        QTest::newRow("no point") << Score{0, 0, 7} << "0.0%";
        QTest::newRow("every point") << Score{7, 0, 0} << "100.0%";
        QTest::newRow("all draws") << Score{0, 9, 0} << "50.0%";
        // A score short of the maximum can still show as 100.0%; the cell rounds and does not hold
        // back the last tenth.
        QTest::newRow("999.5 of 1000: 99.95 % rounds up") << Score{999, 1, 0} << "100.0%";
        // 6000 draws are 3000 points of 2,000,000, again exactly 0.15 %: the rule has to hold for
        // large counts too.
        QTest::newRow("two million games, 0.15 %") << Score{0, 6000, 1994000} << "0.2%";
        QTest::newRow("no games") << Score{} << "—";
    }

    void percentCell()
    {
        QFETCH(Score, score);
        QFETCH(QString, text);
        Tally t;
        const int a = t.idOf("Alpha"), b = t.idOf("Beta");
        // With no games the pair is not entered at all, leaving two engines known by name only, as
        // Delta is in the small tally.
        if (score.games() > 0) t.addScore(a, b, score);
        const HeadToHead h = HeadToHead::build(t, {});
        // Without a ranking the rows are in code-point order, so row 0 is Alpha, the side whose
        // score the data row gives.
        QCOMPARE(h.crossCell(0, int(CrossColumn::Percent)), text);
    }

    // Two fixed columns come before the opponents, so column 3 is Beta and column 5 is Gamma,
    // which makes row 3, column 5 the diagonal.
    void losCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << 2 << 0 << "3";
        QTest::newRow("name") << 2 << 1 << "Delta";
        // Alpha and Beta have ten games between them, but neither has an Elo, so they belong to no
        // pool and no likelihood can be read from the ratings.
        QTest::newRow("unrated: no pool") << 0 << 3 << "—";
        QTest::newRow("diagonal") << 3 << 5 << "—";
    }

    void losCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        HeadToHead h = HeadToHead::build(smallTally(), {});
        // A covariance is attached on purpose, although no engine is rated: the dashes must come
        // from the missing pool and not from a covariance that was never set.
        h.setCovariance(std::make_shared<RatingCovariance>(RatingCovariance::compute(h.ratingInput())));
        QCOMPARE(h.losColumnCount(), 6);
        QCOMPARE(h.losCell(row, column), text);
    }

    void covarianceCells()
    {
        // Two engines, 100 Elo apart, +6 =0 -4 in ten games: the information is n k² E(1−E); relative to the
        // mean each rating carries a quarter of the difference's variance; the pooled dispersion factor is
        // φ = (Σ(s−E)² + 1) / (Σ E(1−E) (1 − 1/10) + 1), and the pair's own (Σ(s−E)² + φ/2) / (Σ E(1−E) 0.9 + 1/2).
        Tally t;
        // Both scores are from White's side: A wins 3 and loses 2 as White, then wins 3 and loses
        // 2 as Black, which makes the +6 −4 used below.
        const int a = t.idOf("A"), b = t.idOf("B");
        t.addScore(a, b, Score{3, 0, 2});
        t.addScore(b, a, Score{2, 0, 3});
        // A ranked engine without a game: it has an Elo and a row but no pool, so it gives the
        // dashes and empty cells checked further down.
        t.idOf("Lone");
        HeadToHead h = HeadToHead::build(t, {ranked("A", 2850.0, 1), ranked("B", 2750.0, 2), ranked("Lone", 2000.0, 3)},
                                         {{"A", 2846.8}, {"B", 2750.5}});
        // The input has to come from the same table the covariance is attached to, because its
        // games name the engines by row number.
        h.setCovariance(std::make_shared<RatingCovariance>(RatingCovariance::compute(h.ratingInput())));
        const double k = std::log(10.0) / 400.0;
        // A's expected score at +100 Elo, about 0.640. There is no white advantage in this
        // ranking, so one expectation serves both colours.
        const double e = 1.0 / (1.0 + std::pow(10.0, -100.0 / 400.0));
        // A win counts 1 and a loss 0, so six games miss by 1 − e and four by e: about 2.416 in
        // all.
        const double residual = 6 * (1 - e) * (1 - e) + 4 * e * e;
        const double info = 10 * e * (1 - e);
        const double pooled = (residual + 1.0) / (info * 0.9 + 1.0);
        // The pair's factor is drawn towards the pooled one, which counts as half a game's worth
        // of weight: with a pooled factor of about 1.111, the pair's own comes to about 1.155.
        const double factor = (residual + 0.5 * pooled) / (info * 0.9 + 0.5);
        const double diffVariance = factor / (10 * k * k * e * (1 - e));
        // The difference has a standard deviation of about 123 Elo; half of it is each engine's
        // own about the mean of the two, which gives an interval of about ±120.5.
        const double half = 1.959963984540054 * std::sqrt(diffVariance / 4.0);
        QCOMPARE(h.crossCell(0, int(CrossColumn::Interval)), QStringLiteral("±") + QString::number(half, 'f', 1));
        QCOMPARE(h.crossCell(2, int(CrossColumn::Interval)), QStringLiteral("—")); // no game: no pool
        // Written with erfc, this is Φ(100 / 123), about 0.79: the chance that A's true rating is
        // above B's, given the rated difference and its spread.
        const double p = 0.5 * std::erfc(-100.0 / std::sqrt(diffVariance) / std::sqrt(2.0));
        QCOMPARE(h.losCell(0, HeadToHead::LOS_FIXED + 1), QString::number(int(std::floor(p * 100 + 0.5))) + u'%');
        QCOMPARE(h.losCell(0, HeadToHead::LOS_FIXED + 2), QStringLiteral("—")); // across pools
        // The tooltip keeps the direct games and their own likelihood: +6 −4 gives Φ(2/√20).
        const double direct = 0.5 * (1 + std::erf(2.0 / std::sqrt(20.0)));
        // The tooltip's figure is not the cell's. The direct games alone give Φ(2/√10), about 74
        // %, against about 79 % from the ratings, so the two must not be merged into one
        // computation.
        QCOMPARE(h.losTip(0, HeadToHead::LOS_FIXED + 1),
                 QStringLiteral("+6 =0 \u22124 \u00b7 ") +
                     i18n::tr("tip_h2h_direct", {{"n", QString::number(int(std::floor(direct * 100 + 0.5))) + u'%'}}));
        QCOMPARE(h.poolOf(0), 0);
        // −1 marks an engine in no pool; such engines are not counted by poolCount but are
        // reported by rankedWithoutGames.
        QCOMPARE(h.poolOf(2), -1);
        QCOMPARE(h.poolCount(), 1);
        QCOMPARE(h.rankedWithoutGames(), 1);
        // Pools are numbered from 0 in the code and from 1 in the text, so pool 0 reads as 1.
        QCOMPARE(h.crossTip(1, int(CrossColumn::Engine)), i18n::tr("tip_h2h_pool", {{"n", 1}}));
        // The change since the previous ranking: signed, one decimal; "—" for an engine new in it.
        QCOMPARE(h.crossCell(0, int(CrossColumn::Delta)), QStringLiteral("+3.2"));
        // 2750.0 − 2750.5, shown with U+2212; the CSV row below writes the same change with an
        // ASCII hyphen so that it can be read as a number.
        QCOMPARE(h.crossCell(1, int(CrossColumn::Delta)), QStringLiteral("\u22120.5"));
        QCOMPARE(h.crossCell(2, int(CrossColumn::Delta)), QStringLiteral("—"));
        // A drop of 0.04 rounds to zero and then loses its sign, so that neither a plus nor a
        // minus suggests a change.
        const HeadToHead same = HeadToHead::build(t, {ranked("A", 2850.0)}, {{"A", 2850.04}});
        QCOMPARE(same.crossCell(0, int(CrossColumn::Delta)), QStringLiteral("0.0"));
        // The export: fixed identifiers, plain numbers, W/D/L, opponents by name.
        QCOMPARE(h.crossCsvHeaders(), (QStringList{"rank", "engine", "elo", "delta", "ci95", "points", "games", "score",
                                                   "wins", "draws", "losses", "A", "B", "Lone"}));
        // B's row: 4 of 10 points, then +4 =0 −6, then the points against A. B's own column and
        // that of Lone are both empty, since the export does not use the dash of the shown cells.
        QCOMPARE(h.crossCsvRows().at(1), (QStringList{"2", "B", "2750.0", "-0.5", QString::number(half, 'f', 1), "4.0",
                                                      "10", "40.0", "4", "0", "6", "4.0", "", ""}));
        // mid(2) skips the rank and the name. The percent is exported without its sign, and both
        // the diagonal and the engine of no pool are empty.
        QCOMPARE(h.losCsvRows().at(0).mid(2), (QStringList{"", QString::number(int(std::floor(p * 100 + 0.5))), ""}));
        const QList<ChartBar> bars = h.chartBars();
        // Lone gets a bar too: a finite Elo is enough, games are not needed. It was not in the
        // previous ranking, so it has no earlier value.
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars.at(0).previous, std::optional<double>(2846.8));
        QVERIFY(!bars.at(2).previous);
    }

    // A ranking with anchors and a white advantage: both reach the covariance's input; an anchored row shows
    // "anchor" for its interval with its fixed Elo as tooltip, in the chart too, and the other engine of its
    // pool its whole difference to the anchor (no mean). The expectations carry White's advantage.
    void anchoredRanking()
    {
        Tally t;
        const int a = t.idOf("A"), b = t.idOf("B");
        t.addScore(a, b, Score{3, 0, 2});
        t.addScore(b, a, Score{2, 0, 3});
        RankingRecord first = ranked("A", 2850.0, 1), second = ranked("B", 2750.0, 2);
        second.anchored = true;
        // The advantage is set alike on both records because each record of the ranking carries
        // it, while the rating input holds a single value.
        first.whiteAdvantage = second.whiteAdvantage = 40.0;
        HeadToHead h = HeadToHead::build(t, {first, second});
        const RatingInput input = h.ratingInput();
        // Anchors are given as row numbers: B is the second record, hence 1.
        QCOMPARE(input.anchors, std::vector<int>{1});
        QCOMPARE(input.whiteAdvantage, 40.0);
        QVERIFY(h.isAnchor(1) && !h.isAnchor(0));
        // Checked before a covariance is attached: the label and its tooltip depend on the ranking
        // alone, while row 0's interval has to wait for setCovariance.
        QCOMPARE(h.crossCell(1, int(CrossColumn::Interval)), i18n::tr("lbl_h2h_anchor"));
        QCOMPARE(h.crossTip(1, int(CrossColumn::Interval)), i18n::tr("tip_h2h_anchor", {{"elo", "2750.0"}}));
        h.setCovariance(std::make_shared<RatingCovariance>(RatingCovariance::compute(input)));
        QCOMPARE(h.anchoredPoolCount(), 1);
        QCOMPARE(h.crossCell(1, int(CrossColumn::Interval)), i18n::tr("lbl_h2h_anchor"));
        const double k = std::log(10.0) / 400.0;
        // White's 40 Elo are added to the side to which they belong: A as White stands at 100 + 40
        // = 140, B as White at −100 + 40 = −60. The two colours therefore have different
        // expectations, about 0.691 and 0.415, and their residuals and information have to be
        // summed separately.
        const double eA = 1.0 / (1.0 + std::pow(10.0, -140.0 / 400.0)); // A as White: +3 −2
        const double eB = 1.0 / (1.0 + std::pow(10.0, 60.0 / 400.0));   // B as White: +2 −3
        const double residual = 3 * (1 - eA) * (1 - eA) + 2 * eA * eA + 2 * (1 - eB) * (1 - eB) + 3 * eB * eB;
        const double info = 5 * eA * (1 - eA) + 5 * eB * (1 - eB);
        const double pooled = (residual + 1.0) / (info * 0.9 + 1.0);
        const double factor = (residual + 0.5 * pooled) / (info * 0.9 + 0.5);
        // There is no quarter here, unlike the case without anchors. B is fixed, so the whole
        // variance of the difference falls on A and the interval is about ±245, twice as wide as
        // it would be about a mean.
        const double half = elomodel::Z95 * std::sqrt(factor / (k * k * info));
        QCOMPARE(h.crossCell(0, int(CrossColumn::Interval)), QStringLiteral("±") + QString::number(half, 'f', 1));
        const QList<ChartBar> bars = h.chartBars();
        // An anchored bar is flagged and has no half width at all, instead of one of zero.
        QVERIFY(bars.at(1).anchor && !bars.at(1).halfWidth && !bars.at(0).anchor);
        QCOMPARE(h.crossCsvRows().at(1).at(4), QString()); // no interval to export
    }

    void headersFollowLanguage()
    {
        // The table is built once, before either switch of language: the headers are looked up
        // when asked for, not stored by build.
        const HeadToHead h = HeadToHead::build(smallTally(), {});
        i18n::setCurrentLanguage("en");
        QCOMPARE(h.crossHeaders(), (QStringList{"#", "Engine", "Elo", "Δ", "±95", "Points", "Games", "%", "Alpha",
                                                "Beta", "Delta", "Gamma"}));
        QCOMPARE(h.losHeaders(), (QStringList{"#", "Engine", "Alpha", "Beta", "Delta", "Gamma"}));
        i18n::setCurrentLanguage("fr");
        QCOMPARE(h.crossHeaders().at(1), QStringLiteral("Moteur"));
        QCOMPARE(h.crossHeaders().at(6), QStringLiteral("Parties"));
        // One row for each of the four engines, and as many cells in a row as there are headers:
        // eight fixed and four opponents.
        QCOMPARE(h.crossRows().size(), 4);
        QCOMPARE(h.crossRows().at(0).size(), 12);
    }

    void tablesAgreeWithEveryPair()
    {
        // Random games among 40 engines, both colours of a pairing, a few ranked: every cell of both
        // tables, made per row, is the cell of the rule one at a time, and the meetings are the scores
        // summed by name apart from the table.
        Tally t;
        // The reference is keyed by names and not by ids or rows, so it shares no index arithmetic
        // with the table it checks.
        QHash<QPair<QString, QString>, Score> byName;
        // A fixed seed and a generator written out here give the same games on every platform and
        // every run. The unsigned product wraps, which is well defined, and the top 31 bits are
        // used because the low bits of such a generator repeat after short periods.
        quint64 seed = 7;
        const auto next = [&seed](quint64 bound) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return (seed >> 33) % bound;
        };
        // All names are entered first, in order, so that id i is engine E followed by i, and an
        // engine that happens to get no game still has a row.
        for (int i = 0; i < 40; ++i) t.idOf(QStringLiteral("E%1").arg(i).toUtf8());
        for (int g = 0; g < 400; ++g) {
            const int white = int(next(40)), black = int(next(40));
            if (white == black) continue;
            // The braces fix the order of the three calls from left to right, so the sequence does
            // not depend on the compiler. All three may be 0; such a pair still gets an entry in
            // byName and is expected to count as met.
            const Score s{qint64(next(2)), qint64(next(2)), qint64(next(2))};
            t.addScore(white, black, s);
            byName[{t.names().at(white), t.names().at(black)}] += s;
            // The reversed score goes under the swapped key, so each key holds one engine's view
            // of all games against the other, whatever the colours.
            byName[{t.names().at(black), t.names().at(white)}] += s.reversed();
        }
        // Ranking three engines moves them to the top, so row numbers no longer match the tally's
        // ids; a mix-up of the two would show.
        const HeadToHead h = HeadToHead::build(t, {ranked("E17", 3000), ranked("E3", 2900), ranked("E30", 2800)});
        QCOMPARE(h.engineCount(), 40);
        for (int r = 0; r < h.engineCount(); ++r) {
            Score total;
            for (int o = 0; o < h.engineCount(); ++o) {
                const QPair<QString, QString> key{h.names().at(r), h.names().at(o)};
                QCOMPARE(h.met(r, o), byName.contains(key));
                // For a pair that never met, value() returns an empty Score, and the table has to
                // answer the same.
                QCOMPARE(h.against(r, o), byName.value(key));
                total += byName.value(key);
            }
            QCOMPARE(h.total(r), total);
            // Whole rows and single cells are separate entry points to the same rule; a change
            // made to only one of them fails in the loops below.
            const QStringList cross = h.crossRow(r), los = h.losRow(r);
            QCOMPARE(cross.size(), h.crossColumnCount());
            QCOMPARE(los.size(), h.losColumnCount());
            for (int c = 0; c < h.crossColumnCount(); ++c) QCOMPARE(cross.at(c), h.crossCell(r, c));
            for (int c = 0; c < h.losColumnCount(); ++c) QCOMPARE(los.at(c), h.losCell(r, c));
        }
    }

    void ratingInputInColourOrder()
    {
        // 300 engines (the rows shared among several threads), a few ranked, two spellings that show
        // alike (bytes that are not UTF-8: one row, so their pairs with one opponent are two entries, and
        // their games against each other none): the rating input holds every pair between two rows once,
        // by row, in (white, black) order; the meetings join both colours.
        Tally t;
        quint64 seed = 11;
        const auto next = [&seed](quint64 bound) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return (seed >> 33) % bound;
        };
        for (int i = 0; i < 298; ++i) t.idOf(QStringLiteral("E%1").arg(i).toUtf8());
        // Neither byte is valid UTF-8, so both decode to the same replacement character. The tally
        // tells the two names apart by their bytes and gives them ids 298 and 299, but their texts
        // are equal.
        t.idOf("Bad\xff");
        t.idOf("Bad\xfe");
        QCOMPARE(t.names().at(298), t.names().at(299));
        for (int g = 0; g < 20000; ++g) {
            const int white = int(next(300)), black = int(next(300));
            // One loss is always added, so that no score here is empty.
            if (white != black) t.addScore(white, black, Score{qint64(next(3)), qint64(next(3)), 1});
        }
        // These three make certain that the special case occurs whatever the random games gave:
        // two entries that fall on the same pair of rows, and one between the two spellings, which
        // would be a row against itself.
        t.addScore(298, 7, Score{1, 0, 0});
        t.addScore(299, 7, Score{0, 0, 1});
        t.addScore(298, 299, Score{5, 0, 0});
        const HeadToHead h = HeadToHead::build(t, {ranked("E250", 3000), ranked("E3", 2900), ranked("E99", 2800)});
        // 300 ids but 299 rows, since the two spellings share one.
        QCOMPARE(h.engineCount(), 299);

        struct Entry {
            int white, black;
            Score score;
        };
        std::vector<Entry> expected;
        QHash<QPair<int, int>, Score> met;
        qint64 most = 0;
        // A key holds White's id in its upper 32 bits and Black's in the lower. Ids are turned
        // into rows through the name, and indexOf finds the first match, so 298 and 299 both lead
        // to the one shared row.
        for (auto it = t.pairs().cbegin(); it != t.pairs().cend(); ++it) {
            const int white = int(h.names().indexOf(t.names().at(qsizetype(it.key() >> 32))));
            const int black = int(h.names().indexOf(t.names().at(qsizetype(it.key() & 0xFFFFFFFFu))));
            if (white == black) continue;
            // The expected list keeps one entry for each pair of ids and does not add up entries
            // that share rows, while met sums them from both sides.
            expected.push_back({white, black, it.value()});
            met[{white, black}] += it.value();
            met[{black, white}] += it.value().reversed();
        }
        for (const Score &s : met) most = std::max(most, s.games());
        // The score is part of the order because two entries may have the same rows; without it
        // their order after sorting would be left open and the comparison could fail by chance.
        const auto byKey = [](const Entry &a, const Entry &b) {
            return std::tie(a.white, a.black, a.score.wins, a.score.draws, a.score.losses) <
                   std::tie(b.white, b.black, b.score.wins, b.score.draws, b.score.losses);
        };
        std::sort(expected.begin(), expected.end(), byKey);
        const RatingInput input = h.ratingInput();
        // The table's own games, shared (a copy of the table too) rather than copied.
        QVERIFY(input.games.empty() && input.sharedGames);
        // Comparing the pointers proves the sharing: a copy of the table must point at the same
        // games and not at equal ones.
        QCOMPARE(HeadToHead(h).ratingInput().sharedGames.get(), input.sharedGames.get());
        const std::vector<ColouredScore> &games = input.allGames();
        // With equal sizes, the element by element loop below can neither run past the end nor
        // miss an extra entry.
        QCOMPARE(games.size(), expected.size());
        for (size_t i = 1; i < games.size(); ++i)
            QVERIFY(std::pair(games[i - 1].white, games[i - 1].black) <= std::pair(games[i].white, games[i].black));
        std::vector<Entry> got;
        for (const ColouredScore &g : games) got.push_back({g.white, g.black, g.score});
        std::sort(got.begin(), got.end(), byKey); // only entries of one pair may come in either order
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].white, expected[i].white);
            QCOMPARE(got[i].black, expected[i].black);
            QCOMPARE(got[i].score, expected[i].score);
        }
        const int bad = int(h.names().indexOf(t.names().at(298)));
        // The five wins between the two spellings must not appear as an engine that met itself.
        QVERIFY(!h.met(bad, bad));
        for (int r = 0; r < h.engineCount(); ++r)
            for (int o = 0; o < h.engineCount(); ++o) {
                QCOMPARE(h.met(r, o), met.contains({r, o}));
                QCOMPARE(h.against(r, o), met.value({r, o}));
            }
        // The largest number of games between two rows, with both colours and both spellings
        // joined.
        QCOMPARE(h.mostGamesAgainst(), most);
    }

    void shownName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString a200(200, u'a');
        // A character outside the basic plane, so it takes two UTF-16 units and tells a count of
        // code points from QString's own length.
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("short") << "Alpha"
                               << "Alpha";
        QTest::newRow("exactly 200") << a200 << a200;
        // The ellipsis comes on top of the 200 kept characters, so a cut name is 201 long, while a
        // name of exactly 200 stays as it is.
        QTest::newRow("201: cut with an ellipsis") << a200 + u'b' << a200 + u'…';
        QTest::newRow("10 MB") << QString(10 << 20, u'n') << QString(200, u'n') + u'…';
        // Code points, not UTF-16 units: 200 pairs are 400 units, whole; a pair is never split.
        QTest::newRow("200 surrogate pairs") << smile.repeated(200) << smile.repeated(200);
        QTest::newRow("201 surrogate pairs") << smile.repeated(201) << smile.repeated(200) + u'…';
        // 199 letters and the first pair make 200 code points but 201 units: a cut after 200 units
        // would leave half a surrogate pair.
        QTest::newRow("pair across the cut") << QString(199, u'a') + smile + smile << QString(199, u'a') + smile + u'…';
    }

    void shownName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(headtohead::shownName(name), shown);
    }

    void longNamesShownCutExportedWhole()
    {
        const QString longName = QString(300, u'L');
        Tally t;
        // The two idOf calls may run in either order, so the ids are not fixed here; the ranking
        // below settles the rows.
        t.addScore(t.idOf(longName.toUtf8()), t.idOf("Short"), Score{1, 0, 0});
        t.counted = 1;
        RankingRecord longOne = ranked("", 2700.0);
        // The helper takes a C string, so the long name is put in afterwards.
        longOne.name = longName;
        const HeadToHead h = HeadToHead::build(t, {ranked("Short", 2800.0), longOne});
        QCOMPARE(h.shownNames(), (QStringList{"Short", QString(200, u'L') + u'…'}));
        // Row data and exports carry the name in full; the cut is made only for display, in
        // shownNames and in the bar's name, which keeps the whole one beside it.
        QCOMPARE(h.crossRow(1).at(int(CrossColumn::Engine)), longName);
        QCOMPARE(h.losRow(1).at(int(LosColumn::Engine)), longName);
        QCOMPARE(h.chartBars().at(1).name, QString(200, u'L') + u'…');
        QCOMPARE(h.chartBars().at(1).fullName, longName);
    }

    // Three row orders, each with and without a covariance: without one the interval and the
    // table's own likelihoods are empty, with one the byte writer has figures to format.
    void csvBytesAreTheWholeFile_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("covariance");
        for (const char *order : {"table", "reversed", "shuffled"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 order, no covariance").arg(order))) << order << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 order, covariance").arg(order))) << order << true;
        }
    }

    void csvBytesAreTheWholeFile()
    {
        // The records written as bytes are those of the whole-file writer over the cells' texts: a rank
        // that is the shown place, names that need quotes or the formula guard (and a number that needs
        // neither), UTF-8, negative numbers and changes that round to zero, an exact tie of the rounding
        // (2850.25), empty cells (unranked, no games, never met), and counts beyond the exact halves.
        QFETCH(QString, order);
        QFETCH(bool, covariance);
        const QStringList names = {"Alpha",  "=SUM(A1)", "Comma, \"Quoted\"",
                                   "-Minus", "+12",      QStringLiteral("Ünïcode \U0001D504"),
                                   "@Home",  "Unranked", "Lonely",
                                   "Big",    "Bigger"};
        // Every name is entered before any score, so that Lonely, which plays no game, is in the
        // table too.
        Tally t;
        for (const QString &name : names) t.idOf(name.toUtf8());
        const auto id = [&t](const char *name) { return int(t.names().indexOf(QString::fromUtf8(name))); };
        t.addScore(id("Alpha"), id("=SUM(A1)"), Score{3, 2, 1});
        t.addScore(id("=SUM(A1)"), id("Comma, \"Quoted\""), Score{0, 1, 0});
        t.addScore(id("Unranked"), id("Alpha"), Score{1, 0, 2});
        t.addScore(id("-Minus"), id("+12"), Score{2, 1, 0});
        t.addScore(id("Ünïcode \U0001D504"), id("Alpha"), Score{0, 0, 1});
        t.addScore(id("@Home"), id("Comma, \"Quoted\""), Score{1, 1, 1});
        t.addScore(id("+12"), id("Alpha"), Score{0, 3, 0});
        // Big's points are 2^50 + 1 wins and half of 3 draws, 1125899906842626.5, a value whose
        // half a double still holds. The games of the pair total 2^51 + 5, which is beyond the
        // range where a half could be held for every count used in the rounding.
        t.addScore(id("Big"), id("Bigger"), Score{(qint64(1) << 50) + 1, 3, 2});
        t.addScore(id("Bigger"), id("Big"), Score{(qint64(1) << 50) - 1, 0, 0});
        t.counted = 24;
        // Unranked, Big and Bigger are left out of the ranking. Two engines share rank 4 and the
        // last rank is 12, so a rank cannot be mistaken for a place in the rows.
        const HeadToHead table = HeadToHead::build(t,
                                                   {ranked("Alpha", 2850.25, 1), ranked("=SUM(A1)", -312.45, 2),
                                                    ranked("Comma, \"Quoted\"", -0.04, 3), ranked("-Minus", 2000.0, 4),
                                                    ranked("+12", 1999.96, 4), ranked("Ünïcode \U0001D504", 2400.0, 6),
                                                    ranked("@Home", 2100.0, 7), ranked("Lonely", 1500.0, 12)},
                                                   {{"Alpha", 2850.29}, {"=SUM(A1)", -300.0}, {"-Minus", 1990.0}});
        HeadToHead h = table;
        if (covariance) h.setCovariance(std::make_shared<RatingCovariance>(RatingCovariance::compute(h.ratingInput())));
        const int n = h.engineCount();
        QCOMPARE(n, names.size());
        // An empty list stands for the table's own order, and the writers have to accept it as
        // such. Otherwise shown[i] is the table row written at place i.
        std::vector<int> shown;
        if (order != u"table") {
            shown.resize(size_t(n));
            std::iota(shown.begin(), shown.end(), 0);
            if (order == u"reversed")
                std::reverse(shown.begin(), shown.end());
            else
                shown = {7, 2, 10, 0, 5, 9, 3, 1, 8, 6, 4};
        }
        // The inverse of shown: the place at which a table row is written. In the shuffled order
        // row 7 comes first, so position[7] is 0, and row 0 comes fourth, so position[0] is 3.
        std::vector<int> position;
        if (!shown.empty()) {
            position.resize(size_t(n));
            for (int i = 0; i < n; ++i) position[size_t(shown[size_t(i)])] = i;
        }
        const auto tableRow = [&shown](int r) { return shown.empty() ? r : shown[size_t(r)]; };
        // Some likelihoods given, others not, as an export of a large pool has them.
        const auto given = [](int row, int opponent) -> std::optional<double> {
            // An empty answer for every third sum tests the blank cells; the others are whole
            // hundredths from 0.00 to 1.00, for instance 0.37 for row 1 against opponent 0.
            if ((row + opponent) % 3 == 0) return std::nullopt;
            return 0.01 * double((row * 37 + opponent * 11) % 101);
        };

        // The null function makes the table use its own likelihoods; the other replaces them.
        const std::function<std::optional<double>(int, int)> likelihoods[] = {nullptr, given};

        // The crosstable, then the likelihoods: the table's own and given ones.
        const HeadToHead::CsvLayout layout = h.csvLayout(shown);
        // The header lists come in table order. The fixed columns stay in front and only the last
        // n, one for each engine, are rearranged to match the rows.
        const auto inOrder = [&](const QStringList &all) {
            const int fixed = int(all.size()) - n;
            QStringList headers = all.mid(0, fixed);
            for (int i = 0; i < n; ++i) headers << all.at(fixed + tableRow(i));
            return headers;
        };
        QList<QStringList> rows;
        // crossCsvRow takes the places (position), whereas losCsvRow further down takes the order
        // itself (shown). The two lists are inverses of each other and have the same type, so
        // swapping them would compile.
        for (int r = 0; r < n; ++r) rows << h.crossCsvRow(tableRow(r), position);
        const QByteArray whole = resultsexport::csv(inOrder(h.crossCsvHeaders()), rows);
        QByteArray bytes;
        h.appendCrossCsvHeader(bytes, layout);
        // The byte writers take the place in the file and find the table row through the layout;
        // the text version above is given the table row directly.
        for (int r = 0; r < n; ++r) h.appendCrossCsvRecord(bytes, layout, r);
        QCOMPARE(bytes, whole);
        for (const auto &likelihood : likelihoods) {
            QList<QStringList> losRows;
            for (int r = 0; r < n; ++r) losRows << h.losCsvRow(tableRow(r), shown, likelihood);
            QByteArray losBytes;
            h.appendLosCsvHeader(losBytes, layout);
            for (int r = 0; r < n; ++r) h.appendLosCsvRecord(losBytes, layout, r, likelihood);
            QCOMPARE(losBytes, resultsexport::csv(inOrder(h.losCsvHeaders()), losRows));
        }

        // The fixture holds the hard cases it is meant to.
        for (const char *part : {",'=SUM(A1),", "\"Comma, \"\"Quoted\"\"\"", "'-Minus,", ",+12,", "'@Home,", ",2850.3,",
                                 ",-312.4", ",-12.", ",1125899906842626.5,"})
            QVERIFY2(whole.contains(part), part);
        QVERIFY(whole.contains(QStringLiteral("Ünïcode \U0001D504").toUtf8()));
        QVERIFY(!whole.contains("-0.0"));
        // The rows were collected in written order, so a table row has to go through position
        // before it can index them.
        const auto cellOf = [&](const char *name, CrossColumn column) {
            const int row = int(h.names().indexOf(QString::fromUtf8(name)));
            return rows.at(position.empty() ? row : position[size_t(row)]).at(int(column));
        };
        QCOMPARE(cellOf("Comma, \"Quoted\"", CrossColumn::Elo), QStringLiteral("0.0")); // -0.04
        QCOMPARE(cellOf("Alpha", CrossColumn::Delta), QStringLiteral("0.0"));           // -0.04
        // The interval is empty exactly when no covariance was attached.
        QCOMPARE(cellOf("Alpha", CrossColumn::Interval).isEmpty(), !covariance);
        QVERIFY(cellOf("Unranked", CrossColumn::Elo).isEmpty());
        QVERIFY(cellOf("Lonely", CrossColumn::Percent).isEmpty()); // no games
        // Each record's rank is its row's, in whatever order the rows are written.
        QCOMPARE(cellOf("Lonely", CrossColumn::Number), QStringLiteral("12"));
        QCOMPARE(cellOf("+12", CrossColumn::Number), QStringLiteral("4"));
        // The engines outside the ranking go on from its highest rank, 12, in code-point order:
        // Big 13, Bigger 14, Unranked 15.
        QCOMPARE(cellOf("Unranked", CrossColumn::Number), QStringLiteral("15")); // after Big and Bigger
    }

    // "#" and the exports' rank are the ranking's ranks, not a place in the rows: the ranking as the results
    // table shows it (sorted by name, say) keeps each engine's rank, ties and gaps included; the PGN's
    // other engines are numbered on after the highest rank, in their order.
    void numbersAreTheRankingsRanks_data()
    {
        QTest::addColumn<QStringList>("ranking"); // "name rank"
        QTest::addColumn<QStringList>("names");   // the rows
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::newRow("no ranking: the rows in code-point order")
            << QStringList{} << QStringList{"Alpha", "Beta", "Delta", "Gamma"} << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("ranked in rank order")
            << QStringList{"Gamma 1", "Alpha 2"} << QStringList{"Gamma", "Alpha", "Beta", "Delta"}
            << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("the ranking shown worst first")
            << QStringList{"Alpha 3", "Beta 2", "Gamma 1"} << QStringList{"Alpha", "Beta", "Gamma", "Delta"}
            << QList<qint64>{3, 2, 1, 4};
        QTest::newRow("ties and a gap: the others after the highest")
            << QStringList{"Gamma 1", "Alpha 1", "Beta 44"} << QStringList{"Gamma", "Alpha", "Beta", "Delta"}
            << QList<qint64>{1, 1, 44, 45};
        QTest::newRow("a ranking holding only part of its ranks")
            << QStringList{"Beta 1"} << QStringList{"Beta", "Alpha", "Delta", "Gamma"} << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("a name ranked twice keeps its first rank")
            << QStringList{"Beta 5", "Alpha 6", "Beta 7"} << QStringList{"Beta", "Alpha", "Delta", "Gamma"}
            << QList<qint64>{5, 6, 7, 8};
    }
    void numbersAreTheRankingsRanks()
    {
        QFETCH(QStringList, ranking);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, numbers);
        QList<RankingRecord> records;
        for (const QString &entry : ranking) {
            // Name and rank are split at the space, so the names in these rows must not contain
            // one. The same Elo is given to all, which leaves the record's order and rank as the
            // only things that tell them apart.
            const QStringList f = entry.split(u' ');
            records << ranked(f.at(0).toUtf8().constData(), 2800.0, f.at(1).toLongLong());
        }
        const HeadToHead h = HeadToHead::build(smallTally(), records);
        QCOMPARE(h.names(), names);
        // The largest number need not be on the last row: with the ranking shown worst first and
        // one engine after it, the ranks run 3, 2, 1, 4.
        QCOMPARE(h.largestNumber(), *std::max_element(numbers.cbegin(), numbers.cend()));
        // Places are reversed, so table row r is written at place 3 − r; this relies on every data
        // row having exactly four engines.
        const HeadToHead::CsvLayout reversed = h.csvLayout({3, 2, 1, 0});
        for (int row = 0; row < h.engineCount(); ++row) {
            const QString number = QString::number(numbers.at(row));
            QCOMPARE(h.number(row), numbers.at(row));
            QCOMPARE(h.crossCell(row, int(CrossColumn::Number)), number);
            QCOMPARE(h.losCell(row, int(LosColumn::Number)), number);
            // The sort key is a number and not the cell's text, so that 10 comes after 9 and not
            // before 2.
            QCOMPARE(h.crossSortKey(row, int(CrossColumn::Number)), QVariant(double(numbers.at(row))));
            QCOMPARE(h.losSortKey(row, int(LosColumn::Number)), QVariant(double(numbers.at(row))));
            QCOMPARE(h.crossCsvRow(row, {}).first(), number);
            QCOMPARE(h.losCsvRow(row, {}).first(), number);
            // The byte writers, the rows written in reverse.
            QByteArray cross, los;
            h.appendCrossCsvRecord(cross, reversed, 3 - row);
            h.appendLosCsvRecord(los, reversed, 3 - row);
            // The comma after the number is part of the check, otherwise 4 would also match a
            // record that starts with 44.
            QVERIFY2(cross.startsWith(number.toLatin1() + ',' + names.at(row).toUtf8() + ','), cross.constData());
            QVERIFY2(los.startsWith(number.toLatin1() + ',' + names.at(row).toUtf8() + ','), los.constData());
        }
    }

    void chartBars()
    {
        // Ranked engines only, in ranking order; an Elo that is no finite number gives no bar.
        const HeadToHead h = HeadToHead::build(
            smallTally(), {ranked("Beta", 2810.5), ranked("Omega", qQNaN()), ranked("Gamma", 2700.0)});
        const QList<ChartBar> bars = h.chartBars();
        // Omega is dropped for its NaN, and Alpha and Delta have no bar because they are not
        // ranked. Gamma therefore moves up to index 1, so a bar's index is not always its row.
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.at(0).name, QStringLiteral("Beta"));
        QCOMPARE(bars.at(0).elo, 2810.5);
        QVERIFY(!bars.at(0).halfWidth); // no covariance attached yet
        QCOMPARE(bars.at(1).name, QStringLiteral("Gamma"));
    }
};

// Runs the slots with a core application only, as no window is needed. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestH2HStats)
#include "tst_h2hstats.moc"
