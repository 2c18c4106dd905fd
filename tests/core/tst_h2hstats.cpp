// The head-to-head statistics against values computed apart (in double precision, outside this code),
// the axis ticks, and the texts of the crosstable and likelihood cells built from a small tally.
#include "headtohead/h2hstats.h"
#include "headtohead/h2htable.h"
#include "i18n/catalogue.h"

#include <QTest>

#include <cmath>

using namespace headtohead;

Q_DECLARE_METATYPE(Score)

class TestH2HStats : public QObject {
    Q_OBJECT

private:
    // Alpha, Beta, Gamma and Delta; Delta only in a game left out.
    static Tally smallTally()
    {
        Tally t;
        const int a = t.idOf("Alpha"), b = t.idOf("Beta"), g = t.idOf("Gamma");
        t.idOf("Delta");
        t.addScore(a, b, Score{3, 2, 0}); // Alpha as White against Beta: +3 =2
        t.addScore(b, a, Score{1, 3, 1}); // Beta as White against Alpha: +1 =3 -1
        t.addScore(g, a, Score{0, 0, 2}); // Gamma loses twice to Alpha
        t.counted = 12;
        t.leftOut = 1;
        return t;
    }

    // A ranked engine with only what the tables read of it.
    static RankingRecord ranked(const char *name, double elo)
    {
        RankingRecord r;
        r.name = QString::fromUtf8(name);
        r.elo = elo;
        return r;
    }

private slots:
    void cleanup() { i18n::setCurrentLanguage("fr"); }

    void halfWidth_data()
    {
        QTest::addColumn<Score>("score");
        QTest::addColumn<double>("expected"); // negative: undefined
        QTest::newRow("+4 =5 -1") << Score{4, 5, 1} << 151.52381828497928;
        QTest::newRow("one win one loss") << Score{1, 0, 1} << 481.5211547551583;
        QTest::newRow("one win one draw") << Score{1, 1, 0} << 321.01410317010556;
        QTest::newRow("+2 -1") << Score{2, 0, 1} << 417.00955247758503;
        QTest::newRow("only losses and draws") << Score{0, 3, 2} << 177.6117536393612;
        QTest::newRow("two hundred games") << Score{57, 102, 41} << 33.70132183132508;
        QTest::newRow("a single draw has no spread") << Score{0, 1, 0} << 0.0;
        QTest::newRow("no games") << Score{0, 0, 0} << -1.0;
        QTest::newRow("every point") << Score{10, 0, 0} << -1.0;
        QTest::newRow("one win") << Score{1, 0, 0} << -1.0;
        QTest::newRow("no point") << Score{0, 0, 3} << -1.0;
    }

    void halfWidth()
    {
        QFETCH(Score, score);
        QFETCH(double, expected);
        const std::optional<double> got = eloHalfWidth95(score);
        if (expected < 0) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY2(std::abs(*got - expected) <= 1e-9 * std::max(1.0, expected),
                 qPrintable(QString::number(*got, 'g', 17)));
    }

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
        QTest::newRow("no decisive game") << qint64(0) << qint64(0) << -1.0 << "";
    }

    void superiority()
    {
        QFETCH(qint64, wins);
        QFETCH(qint64, losses);
        QFETCH(double, expected);
        QFETCH(QString, percent);
        const std::optional<double> got = headtohead::superiority(wins, losses);
        if (expected < 0) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        QVERIFY(std::abs(*got - expected) <= 1e-12);
        QCOMPARE(QString::number(wholePercent(*got)) + u'%', percent);
    }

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

    void ticks_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("maxTicks");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("hundreds") << 2512.0 << 2987.0 << 8 << QList<double>{2500, 2600, 2700, 2800, 2900, 3000};
        QTest::newRow("across zero") << -37.0 << 12.0 << 6 << QList<double>{-40, -20, 0, 20};
        QTest::newRow("one value") << 3000.0 << 3000.0 << 6 << QList<double>{2999, 2999.5, 3000, 3000.5, 3001};
        QTest::newRow("reversed bounds") << 120.0 << 10.0 << 3 << QList<double>{0, 100, 200};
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
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) QVERIFY(std::abs(got.at(i) - expected.at(i)) < 1e-9);
    }

    void rowsOrder()
    {
        // Ranked engines in the ranking's order (a name ranked twice keeps its first row, an engine of the
        // ranking absent from the PGN stays), then the PGN's others in code-point order.
        const HeadToHead h = HeadToHead::build(smallTally(), {ranked("Gamma", 2900.5), ranked("Zulu", 2800.0),
                                                              ranked("Gamma", 2700.0), ranked("Alpha", 2600.0)});
        QCOMPARE(h.names(), (QStringList{"Gamma", "Zulu", "Alpha", "Beta", "Delta"}));
        QCOMPARE(h.ranked(), 3);
        QCOMPARE(h.crossCell(0, 2), QStringLiteral("2900.5"));
        QCOMPARE(h.crossCell(3, 2), QStringLiteral("—"));
    }

    void crossCells_data()
    {
        // Rows with no ranking: Alpha, Beta, Delta, Gamma (code-point order).
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("row number") << 1 << 0 << "2"
                                    << "";
        QTest::newRow("name") << 0 << 1 << "Alpha"
                              << "";
        QTest::newRow("unranked elo") << 0 << 2 << "—"
                                      << "";
        // Alpha: +6 =5 -1 in 12 games, p = 8.5/12.
        QTest::newRow("interval") << 0 << 3
                                  << QStringLiteral("±%1").arg(
                                         QString::number(eloHalfWidth95({6, 5, 1}).value(), 'f', 1))
                                  << "";
        QTest::newRow("points") << 0 << 4 << "8.5"
                                << "";
        QTest::newRow("games") << 0 << 5 << "12"
                               << "";
        QTest::newRow("percent") << 0 << 6 << "70.8%"
                                 << "";
        QTest::newRow("no point: interval undefined") << 3 << 3 << "—"
                                                      << "";
        QTest::newRow("no games: percent dash") << 2 << 6 << "—"
                                                << "";
        QTest::newRow("no games: points") << 2 << 4 << "0.0"
                                          << "";
        QTest::newRow("against beta") << 0 << 8 << "6.5/10" << QStringLiteral("+4 =5 \u22121");
        QTest::newRow("beta against alpha") << 1 << 7 << "3.5/10" << QStringLiteral("+1 =5 \u22124");
        QTest::newRow("diagonal") << 1 << 8 << "—"
                                  << "";
        QTest::newRow("never met") << 1 << 10 << ""
                                   << "";
        QTest::newRow("gamma lost twice") << 3 << 7 << "0.0/2" << QStringLiteral("+0 =0 \u22122");
    }

    void crossCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        const HeadToHead h = HeadToHead::build(smallTally(), {});
        QCOMPARE(h.crossColumnCount(), 11);
        QCOMPARE(h.crossCell(row, column), text);
        QCOMPARE(h.crossTip(row, column), tip);
    }

    void losCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << 2 << 0 << "3";
        QTest::newRow("name") << 2 << 1 << "Delta";
        QTest::newRow("alpha over beta, +4 -1") << 0 << 3 << "91%";
        QTest::newRow("beta over alpha") << 1 << 2 << "9%";
        QTest::newRow("alpha over gamma, +2") << 0 << 5 << "92%";
        QTest::newRow("diagonal") << 3 << 5 << "—";
        QTest::newRow("no decisive game") << 1 << 5 << "";
    }

    void losCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        const HeadToHead h = HeadToHead::build(smallTally(), {});
        QCOMPARE(h.losColumnCount(), 6);
        QCOMPARE(h.losCell(row, column), text);
    }

    void headersFollowLanguage()
    {
        const HeadToHead h = HeadToHead::build(smallTally(), {});
        i18n::setCurrentLanguage("en");
        QCOMPARE(h.crossHeaders(),
                 (QStringList{"#", "Engine", "Elo", "±95", "Points", "Games", "%", "1", "2", "3", "4"}));
        QCOMPARE(h.losHeaders(), (QStringList{"#", "Engine", "1", "2", "3", "4"}));
        i18n::setCurrentLanguage("fr");
        QCOMPARE(h.crossHeaders().at(1), QStringLiteral("Moteur"));
        QCOMPARE(h.crossHeaders().at(5), QStringLiteral("Parties"));
        QCOMPARE(h.crossRows().size(), 4);
        QCOMPARE(h.crossRows().at(0).size(), 11);
        QCOMPARE(h.losRows().at(1).at(2), QStringLiteral("9%"));
    }

    void tablesAgreeWithEveryPair()
    {
        // Random games among 40 engines, both colours of a pairing, a few ranked: every cell of both
        // tables, made per row, is the cell of the rule one at a time, and the meetings are the scores
        // summed by name apart from the table.
        Tally t;
        QHash<QPair<QString, QString>, Score> byName;
        quint64 seed = 7;
        const auto next = [&seed](quint64 bound) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return (seed >> 33) % bound;
        };
        for (int i = 0; i < 40; ++i) t.idOf(QStringLiteral("E%1").arg(i));
        for (int g = 0; g < 400; ++g) {
            const int white = int(next(40)), black = int(next(40));
            if (white == black) continue;
            const Score s{qint64(next(2)), qint64(next(2)), qint64(next(2))};
            t.addScore(white, black, s);
            byName[{t.names().at(white), t.names().at(black)}] += s;
            byName[{t.names().at(black), t.names().at(white)}] += s.reversed();
        }
        const HeadToHead h = HeadToHead::build(t, {ranked("E17", 3000), ranked("E3", 2900), ranked("E30", 2800)});
        QCOMPARE(h.engineCount(), 40);
        for (int r = 0; r < h.engineCount(); ++r) {
            Score total;
            for (int o = 0; o < h.engineCount(); ++o) {
                const QPair<QString, QString> key{h.names().at(r), h.names().at(o)};
                QCOMPARE(h.met(r, o), byName.contains(key));
                QCOMPARE(h.against(r, o), byName.value(key));
                total += byName.value(key);
            }
            QCOMPARE(h.total(r), total);
            const QStringList cross = h.crossRow(r), los = h.losRow(r);
            QCOMPARE(cross.size(), h.crossColumnCount());
            QCOMPARE(los.size(), h.losColumnCount());
            for (int c = 0; c < h.crossColumnCount(); ++c) QCOMPARE(cross.at(c), h.crossCell(r, c));
            for (int c = 0; c < h.losColumnCount(); ++c) QCOMPARE(los.at(c), h.losCell(r, c));
        }
    }

    void shownName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const QString a200(200, u'a');
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("short") << "Alpha"
                               << "Alpha";
        QTest::newRow("exactly 200") << a200 << a200;
        QTest::newRow("201: cut with an ellipsis") << a200 + u'b' << a200 + u'…';
        QTest::newRow("10 MB") << QString(10 << 20, u'n') << QString(200, u'n') + u'…';
        // Code points, not UTF-16 units: 200 pairs are 400 units, whole; a pair is never split.
        QTest::newRow("200 surrogate pairs") << smile.repeated(200) << smile.repeated(200);
        QTest::newRow("201 surrogate pairs") << smile.repeated(201) << smile.repeated(200) + u'…';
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
        t.addScore(t.idOf(longName), t.idOf("Short"), Score{1, 0, 0});
        t.counted = 1;
        RankingRecord longOne = ranked("", 2700.0);
        longOne.name = longName;
        const HeadToHead h = HeadToHead::build(t, {ranked("Short", 2800.0), longOne});
        QCOMPARE(h.shownNames(), (QStringList{"Short", QString(200, u'L') + u'…'}));
        QCOMPARE(h.crossRow(1).at(int(CrossColumn::Engine)), longName);
        QCOMPARE(h.losRow(1).at(int(LosColumn::Engine)), longName);
        QCOMPARE(h.chartBars().at(1).name, QString(200, u'L') + u'…');
        QCOMPARE(h.chartBars().at(1).fullName, longName);
    }

    void chartBars()
    {
        // Ranked engines only, in ranking order; an Elo that is no finite number gives no bar.
        const HeadToHead h = HeadToHead::build(
            smallTally(), {ranked("Beta", 2810.5), ranked("Omega", qQNaN()), ranked("Gamma", 2700.0)});
        const QList<ChartBar> bars = h.chartBars();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.at(0).name, QStringLiteral("Beta"));
        QCOMPARE(bars.at(0).elo, 2810.5);
        QVERIFY(bars.at(0).halfWidth);
        QCOMPARE(*bars.at(0).halfWidth, eloHalfWidth95(Score{1, 5, 4}).value());
        QCOMPARE(bars.at(1).name, QStringLiteral("Gamma"));
        QVERIFY(!bars.at(1).halfWidth); // no point: no interval
    }
};

QTEST_GUILESS_MAIN(TestH2HStats)
#include "tst_h2hstats.moc"
