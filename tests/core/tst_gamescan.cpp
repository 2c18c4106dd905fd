// The game scan against the games each fixture holds and against the slow reference: in blocks of every
// small size, split into ranges at every line start and merged, and read from files.
#include "headtohead/gamescan.h"
#include "inputs/enginenames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace headtohead;

namespace {

// A tally as sorted text: the counts, the names, then "White - Black +w =d -l" for every pairing.
QString describe(const Tally &tally)
{
    QStringList names = tally.names();
    std::sort(names.begin(), names.end());
    QStringList pairs;
    for (auto it = tally.pairs().cbegin(); it != tally.pairs().cend(); ++it) {
        const QString &white = tally.names().at(qsizetype(it.key() >> 32));
        const QString &black = tally.names().at(qsizetype(it.key() & 0xFFFFFFFFu));
        pairs << QStringLiteral("%1 - %2 +%3 =%4 -%5")
                     .arg(white, black)
                     .arg(it.value().wins)
                     .arg(it.value().draws)
                     .arg(it.value().losses);
    }
    std::sort(pairs.begin(), pairs.end());
    return QStringLiteral("counted %1, left out %2; names [%3]; %4")
        .arg(tally.counted)
        .arg(tally.leftOut)
        .arg(names.join(u'|'), pairs.join(QStringLiteral("; ")));
}

// Offsets where a line begins: 0, and after every LF, CR LF or lone CR (never between CR and LF).
QList<qsizetype> lineStarts(const QByteArray &bytes)
{
    QList<qsizetype> starts = {0};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) starts << i + 1;
    }
    return starts;
}

QByteArrayView slice(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    return QByteArrayView(bytes.constData() + from, to - from);
}

const QByteArray kBasic =
    "[Event \"E\"]\n[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
    "[Event \"E\"]\n[White \"Beta\"]\n[Black \"Alpha\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n";

} // namespace

class TestGameScan : public QObject {
    Q_OBJECT

private slots:
    void games_data()
    {
        QTest::addColumn<QByteArray>("pgn");
        QTest::addColumn<QString>("expected");

        QTest::newRow("two games, a win and a draw")
            << kBasic << "counted 2, left out 0; names [Alpha|Beta]; Alpha - Beta +1 =0 -0; Beta - Alpha +0 =1 -0";
        QTest::newRow("black win, no trailing line end")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n1. e4 0-1")
            << "counted 1, left out 0; names [A|B]; A - B +0 =0 -1";
        QTest::newRow("unfinished game left out")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. e4 *\n\n"
                          "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n")
            << "counted 1, left out 1; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("missing result, missing black, missing white")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n\n1. e4\n\n[White \"A\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
                          "[Black \"B\"]\n[Result \"0-1\"]\n\n1. e4 0-1\n")
            << "counted 0, left out 3; names [A|B]; ";
        QTest::newRow("self-play left out") << QByteArray("[White \"A\"]\n[Black \"A\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                                                          "[White \"A \"]\n[Black \" A\"]\n[Result \"0-1\"]\n\n0-1\n")
                                            << "counted 0, left out 2; names [A]; ";
        QTest::newRow("blanks around results and names")
            << QByteArray("[White \"  Alpha Zero  \"]\n[Black \"\tBeta\t\"]\n[Result \" 1/2-1/2  \"]\n\n1/2-1/2\n\n"
                          "[White \"Beta\"]\n[Black \"Alpha Zero\"]\n[Result \"\xc2\xa0"
                          "1-0\xe2\x80\x83\"]\n\n1-0\n")
            << "counted 2, left out 0; names [Alpha Zero|Beta]; Alpha Zero - Beta +0 =1 -0; Beta - Alpha Zero +1 =0 -0";
        QTest::newRow("result text that does not count")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0 \"] \"0-1\"]\n\n1-0\n\n"
                          "[White \"A\"]\n[Black \"B\"]\n[Result \"1 - 0\"]\n\n1-0\n\n"
                          "[White \"A\"]\n[Black \"B\"]\n[Result \"\"]\n\n1-0\n\n"
                          "[White \"A\"]\n[Black \"B\"]\n[Result \"\xc2\xbd-\xc2\xbd\"]\n\n1-0\n")
            << "counted 1, left out 3; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("non-ASCII names and a bad byte")
            << QByteArray("[White \"\xc3\x89lan \xce\xa9\"]\n[Black \"\xe9\xb8\xbf\xe9\x9b\x81\"]\n[Result \"1-0\"]\n\n"
                          "1-0\n\n[White \"Bad\xff\"]\n[Black \"\xc3\x89lan \xce\xa9\"]\n[Result \"0-1\"]\n\n0-1\n")
            << QString::fromUtf8(
                   "counted 2, left out 0; names [Bad\xef\xbf\xbd|\xc3\x89lan \xce\xa9|\xe9\xb8\xbf\xe9\x9b\x81]; "
                   "Bad\xef\xbf\xbd - \xc3\x89lan \xce\xa9 +0 =0 -1; "
                   "\xc3\x89lan \xce\xa9 - \xe9\xb8\xbf\xe9\x9b\x81 +1 =0 -0");
        QTest::newRow("CR LF and lone CR line ends")
            << QByteArray("[White \"A\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1-0\r\n\r\n"
                          "[White \"B\"]\r[Black \"A\"]\r[Result \"1-0\"]\r\r1-0\r")
            << "counted 2, left out 0; names [A|B]; A - B +1 =0 -0; B - A +1 =0 -0";
        QTest::newRow("indented tags, no blank before move text")
            << QByteArray("  [White \"A\"]\n\xc2\xa0\t[Black \"B\"]\n \xe2\x80\x83[Result \"1/2-1/2\"]\n1. e4\n"
                          "  [White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n1. d4\n")
            << "counted 2, left out 0; names [A|B]; A - B +0 =1 -0; B - A +0 =1 -0";
        QTest::newRow("WhiteElo and BlackTeam are not names")
            << QByteArray(
                   "[WhiteElo \"3000\"]\n[White \"A\"]\n[BlackTeam \"T\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("tag word glued to its value is no name")
            << QByteArray("[White\"A\"]\n[Black\t\"B\"]\n[Result\"1-0\"]\n\n1-0\n")
            << "counted 0, left out 1; names [B]; ";
        QTest::newRow("first white tag of a game wins, both are engines")
            << QByteArray("[White \"A\"]\n[White \"C\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 0; names [A|B|C]; A - B +1 =0 -0";
        QTest::newRow("tag sections without move text run together")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n[White \"C\"]\n[Black \"D\"]\n"
                          "[Result \"0-1\"]\n\n0-1\n")
            << "counted 1, left out 0; names [A|B|C|D]; A - B +1 =0 -0";
        QTest::newRow("move text before the first tags is no game")
            << QByteArray("1. e4 e5 *\n\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("empty and blank values")
            << QByteArray("[White \"\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                          "[White \"   \"]\n[Black \"B\"]\n[Result \"0-1\"]\n\n0-1\n")
            << "counted 1, left out 1; names [|B]; " + QStringLiteral(" - B +0 =0 -1");
        QTest::newRow("name ends at the first quote before a bracket")
            << QByteArray("[White \"A \"x\" B\"] extra\"]\n[Black \"\"\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 0; names [\"|A \"x\" B]; A \"x\" B - \" +1 =0 -0";
        QTest::newRow("byte-order mark hides the first tag")
            << QByteArray("\xef\xbb\xbf[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 0, left out 1; names [B]; ";
        QTest::newRow("a tag after other text does not count")
            << QByteArray("[Event \"x\"] [White \"A\"]\n[White \"C\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1-0\n")
            << "counted 1, left out 0; names [B|C]; C - B +1 =0 -0";
        QTest::newRow("blank lines and an empty file")
            << QByteArray("\n\n \r\n\t\n") << "counted 0, left out 0; names []; ";
        QTest::newRow("tag line cut mid-value at the end")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1-0\n[White \"C\"]\n[Black \"Unclosed")
            << "counted 1, left out 1; names [A|B|C]; A - B +1 =0 -0";
    }

    void games()
    {
        QFETCH(QByteArray, pgn);
        QFETCH(QString, expected);
        QCOMPARE(describe(referenceGames(pgn)), expected);
        // A game straddles the block ends at every small block size.
        for (const qint64 block : {qint64(1), qint64(2), qint64(3), qint64(5), qint64(7), qint64(64), DEFAULT_BLOCK}) {
            QBuffer buffer;
            buffer.setData(pgn);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            const ScanOutcome out = scanGames(buffer, block);
            QVERIFY(out.ok());
            if (describe(out.tally) != expected) qWarning() << "block" << block;
            QCOMPARE(describe(out.tally), expected);
        }
    }

    void namesAreTheEngineList_data() { games_data(); }

    void namesAreTheEngineList()
    {
        // Every White and Black name of the PGN is an engine of the tables, exactly as the engine list reads it.
        QFETCH(QByteArray, pgn);
        const Tally tally = finished(scanRange(pgn));
        const QStringList names = tally.names();
        const QStringList list = enginenames::pgnNamesReference(pgn);
        QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>(list.begin(), list.end()));
    }

    void splitAtLineStarts_data() { games_data(); }

    void splitAtLineStarts()
    {
        // Ranges cut at any one or two line starts, scanned apart and merged, give the sequential result.
        QFETCH(QByteArray, pgn);
        const QString whole = describe(finished(scanRange(pgn)));
        const QList<qsizetype> starts = lineStarts(pgn);
        for (const qsizetype cut : starts) {
            const RangeResult joined = merged(scanRange(slice(pgn, 0, cut), 3), scanRange(slice(pgn, cut, pgn.size())));
            if (describe(finished(joined)) != whole) qWarning() << "cut at" << cut;
            QCOMPARE(describe(finished(joined)), whole);
        }
        for (const qsizetype first : starts) {
            for (const qsizetype second : starts) {
                if (second < first) continue;
                const RangeResult a = scanRange(slice(pgn, 0, first));
                const RangeResult b = scanRange(slice(pgn, first, second));
                const RangeResult c = scanRange(slice(pgn, second, pgn.size()));
                // Both groupings: the thread pool may merge neighbours in any order.
                const QString left = describe(finished(merged(merged(a, b), c)));
                const QString right = describe(finished(merged(a, merged(b, c))));
                if (left != whole || right != whole) qWarning() << "cuts at" << first << second;
                QCOMPARE(left, whole);
                QCOMPARE(right, whole);
            }
        }
    }

    void everyLineItsOwnRange()
    {
        // The finest split: each line scanned alone, then all merged in order.
        const QByteArray pgn = kBasic + "[White \"C\"]\r\n[Black \"Alpha\"]\r[Result \"0-1\"]\r\n0-1";
        const QList<qsizetype> starts = lineStarts(pgn);
        RangeResult all;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : pgn.size();
            all = merged(std::move(all), scanRange(slice(pgn, starts.at(i), end)));
        }
        QCOMPARE(describe(finished(all)), describe(referenceGames(pgn)));
        QCOMPARE(finished(all).counted, 3);
    }

    void sameGamesComparesByName()
    {
        Tally a, b;
        a.idOf("X");
        a.addScore(a.idOf("Y"), a.idOf("X"), Score{1, 0, 0});
        b.addScore(b.idOf("Y"), b.idOf("X"), Score{1, 0, 0});
        QVERIFY(a.sameGames(b));
        b.addScore(b.idOf("X"), b.idOf("Y"), Score{0, 1, 0});
        QVERIFY(!a.sameGames(b));
    }

    void sampleFile()
    {
        // The bundled sample: every game complete; the tally agrees with the reference.
        const QString path = QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const ScanOutcome out = scanGamesFromFile(path, 4096);
        QVERIFY(out.ok());
        QVERIFY(out.tally.counted > 0);
        QVERIFY(out.tally.sameGames(referenceGames(bytes)));
    }

    void longTagValueAcrossManyBlocks()
    {
        // A name of 300,000 bytes read in blocks of 1,000 still comes out whole.
        const QByteArray name(300000, 'n');
        const QByteArray pgn = "[White \"" + name + "\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n";
        QBuffer buffer;
        buffer.setData(pgn);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const ScanOutcome out = scanGames(buffer, 1000);
        QVERIFY(out.ok());
        QCOMPARE(out.tally.counted, 1);
        QVERIFY(out.tally.names().contains(QString::fromLatin1(name)));
    }

    void readFailures()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const ScanOutcome missing = scanGamesFromFile(dir.filePath("absent.pgn"));
        QVERIFY(!missing.ok());
        QVERIFY(!missing.error.isEmpty());
        const ScanOutcome folder = scanGamesFromFile(dir.path());
        QVERIFY(!folder.ok());
    }
};

QTEST_GUILESS_MAIN(TestGameScan)
#include "tst_gamescan.moc"
