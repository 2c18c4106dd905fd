// The game scan against the games each fixture holds and against the slow reference: in blocks of every
// small size, split into ranges at every line start and merged, and read from files.
#include "headtohead/gamescan.h"
#include "pgn/lineloop.h"
#include "pgnreader.h"
#include "support/referencegames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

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
    QString text = QStringLiteral("counted %1, left out %2; names [%3]; %4")
                       .arg(tally.counted)
                       .arg(tally.leftOut)
                       .arg(names.join(u'|'), pairs.join(QStringLiteral("; ")));
    if (tally.longLines > 0) text += QStringLiteral("; long lines %1").arg(tally.longLines);
    return text;
}

const Score *lookUp(const PairTable &table, quint64 key) { return table.find(key); }
const Score *lookUp(const QHash<quint64, Score> &hash, quint64 key)
{
    const auto it = hash.constFind(key);
    return it == hash.cend() ? nullptr : &*it;
}

// `table` holds every pairing of `expected` (a PairTable or a QHash by pairing key) with its score, and
// no other: walked both ways, each key looked up.
template <typename Expected> void compareScores(const PairTable &table, const Expected &expected)
{
    QCOMPARE(table.size(), expected.size());
    qsizetype seen = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it, ++seen) {
        const Score *want = lookUp(expected, it.key());
        QVERIFY(want);
        QCOMPARE(it.value(), *want);
    }
    QCOMPARE(seen, expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Score *found = table.find(it.key());
        QVERIFY(found);
        QCOMPARE(*found, it.value());
    }
}

// Each engine's rated games, by the bytes of its name, as a tally counts them.
std::map<std::string, qint64> gamesPerEngine(const Tally &tally)
{
    std::map<std::string, qint64> games;
    for (auto it = tally.pairs().cbegin(); it != tally.pairs().cend(); ++it) {
        games[tally.rawNames().at(qsizetype(it.key() >> 32)).toStdString()] += it.value().games();
        games[tally.rawNames().at(qsizetype(it.key() & 0xFFFFFFFFu)).toStdString()] += it.value().games();
    }
    return games;
}

// The same as the bundled calculator's reader counts them.
std::map<std::string, qint64> calculatorGames(const QByteArray &bytes, elsko::GameData &data)
{
    std::istringstream in(bytes.toStdString());
    std::string error;
    if (!elsko::readPgn(in, data, error)) return {};
    std::map<std::string, qint64> games;
    for (std::size_t i = 0; i < data.names.size(); ++i) games[data.names[i]] = data.played[i];
    return games;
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

// A file held in memory, read by offset from several threads. Once armed (by the first read at offset
// 0, which only the scan of the first range makes: the cuts are planned by then), reads past `visible`
// come up short, as in a file cut to that size.
class BytesSource : public rangescan::Source {
public:
    explicit BytesSource(QByteArray bytes)
        : data(std::move(bytes))
    {
    }
    qint64 readAt(qint64 offset, uchar *out, qint64 size, QString &) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (offset == 0 && visible >= 0) armed = true;
        const qint64 limit = armed ? std::min<qint64>(visible, data.size()) : data.size();
        if (offset >= limit) return 0;
        const qint64 n = std::min(size, limit - offset);
        std::memcpy(out, data.constData() + offset, size_t(n));
        return n;
    }

    QByteArray data;
    qint64 visible = -1; // -1: the file does not change

private:
    std::mutex mutex;
    bool armed = false;
};

// One sequential reader over `bytes`.
ScanOutcome sequentialGames(const QByteArray &bytes, qint64 block = DEFAULT_BLOCK)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return ScanOutcome{Tally(), QStringLiteral("no buffer")};
    return scanGames(buffer, block);
}

// Padding move text, so that a line can be moved across a cut.
QByteArray filler(int length) { return "{" + QByteArray(length, 'x') + "}\n"; }

// The ids of `of`'s engines in `in`, by their bytes.
std::vector<int> idsIn(const Tally &in, const Tally &of)
{
    std::vector<int> map;
    for (const QByteArray &raw : of.rawNames()) map.push_back(int(in.rawNames().indexOf(raw)));
    return map;
}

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
        QTest::newRow("ASCII blanks around results and names; NBSP is no blank")
            << QByteArray("[White \"  Alpha Zero  \"]\n[Black \"\tBeta\v\f\"]\n[Result \" 1/2-1/2  \"]\n\n1/2-1/2\n\n"
                          "[White \"Beta\"]\n[Black \"Alpha Zero\"]\n[Result \"\xc2\xa0"
                          "1-0\xe2\x80\x83\"]\n\n1-0\n")
            << "counted 1, left out 1; names [Alpha Zero|Beta]; Alpha Zero - Beta +0 =1 -0";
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
        QTest::newRow("indented by ASCII blanks only, no blank before move text")
            << QByteArray("  [White \"A\"]\n\v\t[Black \"B\"]\n \f[Result \"1/2-1/2\"]\n1. e4\n"
                          "  [White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n1. d4\n")
            << "counted 2, left out 0; names [A|B]; A - B +0 =1 -0; B - A +0 =1 -0";
        QTest::newRow("indented by NBSP or EM SPACE: move text")
            << QByteArray("[White \"A\"]\n\xc2\xa0\t[Black \"B\"]\n \xe2\x80\x83[Result \"1/2-1/2\"]\n1. e4\n"
                          "[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n1. d4\n")
            << "counted 1, left out 1; names [A|B]; B - A +0 =1 -0";
        QTest::newRow("WhiteElo and BlackTeam are not names")
            << QByteArray(
                   "[WhiteElo \"3000\"]\n[White \"A\"]\n[BlackTeam \"T\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("tag word glued to its value is no name")
            << QByteArray("[White\"A\"]\n[Black\t\"B\"]\n[Result\"1-0\"]\n\n1-0\n")
            << "counted 0, left out 1; names [B]; ";
        QTest::newRow("a repeated tag opens a game")
            << QByteArray("[White \"A\"]\n[White \"C\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 1; names [A|B|C]; C - B +1 =0 -0";
        QTest::newRow("tag sections without move text are games of their own")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n[White \"C\"]\n[Black \"D\"]\n"
                          "[Result \"0-1\"]\n\n[Event \"x\"]\n[Event \"y\"]\n0-1\n")
            << "counted 2, left out 1; names [A|B|C|D]; A - B +1 =0 -0; C - D +0 =0 -1";
        QTest::newRow("tag names: letters, digits and _, case-sensitive")
            << QByteArray("[White \"A\"]\n[white \"Z\"]\n[Black \"B\"]\n[Time_Control2 \"40/60\"]\n[Result \"1-0\"]\n"
                          "[White \"A\"]\n[Black \"B\"]\n[Wh-ite \"X\"]\n[Result \"0-1\"]\n")
            << "counted 1, left out 2; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("a bracket line that is no tag is move text")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Site]\n[Result \"1-0\"]\n1-0\n"
                          "[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n[Round \"1\n0-1\n")
            << "counted 1, left out 2; names [A|B]; A - B +0 =0 -1";
        QTest::newRow("an empty value is a tag")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Event \"\"]\n[Result \"1-0\"]\n1-0\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("escape lines are ignored, between tags too")
            << QByteArray("%header\n[White \"A\"]\n%x\n[Black \"B\"]\n  % y\n[Result \"1-0\"]\n1-0\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("a comment over lines hides tag lines")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1. e4 {x} {open\n[White \"X\"]\n\n"
                          "[Black \"Y\"]\n%z\nstill} e5 1-0\n[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n0-1\n")
            << "counted 2, left out 0; names [A|B]; A - B +1 =0 -0; B - A +0 =0 -1";
        QTest::newRow("after a comment closes the line is move text, a tag too")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1. e4 {open\n} [White \"X\"] {\n"
                          "x}[White \"Y\"]\n[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]\n")
            << "counted 2, left out 0; names [A|B|C|D]; A - B +1 =0 -0; C - D +0 =0 -1";
        QTest::newRow("a semicolon ends the move text before a brace")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1. e4 ; {no comment\n"
                          "[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]\n1. d4 {c} ; {\n[White \"E\"]\n")
            << "counted 2, left out 1; names [A|B|C|D|E]; A - B +1 =0 -0; C - D +0 =0 -1";
        QTest::newRow("names compared byte for byte")
            << QByteArray("[White \"A\"]\n[Black \"A\xc2\xa0\"]\n[Result \"1-0\"]\n1-0\n"
                          "[White \"a\"]\n[Black \"A\"]\n[Result \"0-1\"]\n0-1\n")
            << "counted 2, left out 0; names [A|A|a]; A - A +1 =0 -0; a - A +0 =0 -1";
        QTest::newRow("move text before the first tags is no game")
            << QByteArray("1. e4 e5 *\n\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("empty and blank-only names are no engine")
            << QByteArray("[White \"\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                          "[White \" \t \"]\n[Black \"B\"]\n[Result \"0-1\"]\n\n0-1\n")
            << "counted 0, left out 2; names [B]; ";
        QTest::newRow("name ends at the first quote before a bracket")
            << QByteArray("[White \"A \"x\" B\"] extra\"]\n[Black \"\"\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 0; names [\"|A \"x\" B]; A \"x\" B - \" +1 =0 -0";
        QTest::newRow("byte-order mark at the start is skipped")
            << QByteArray("\xef\xbb\xbf[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n")
            << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0";
        QTest::newRow("byte-order mark later on is move text")
            << QByteArray("\n\xef\xbb\xbf[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n1-0\n"
                          "[White \"C\"]\n\xef\xbb\xbf[Black \"D\"]\n[Result \"0-1\"]\n")
            << "counted 0, left out 3; names [B|C]; ";
        {
            // Past the line bound a line is nothing: no tag, no move text, no comment.
            const QByteArray huge(pgn::MAX_LINE + 1, 'x');
            QTest::newRow("lines over the bound are skipped")
                << "[White \"A\"]\n[Black \"" + huge + "\"]\n" + huge + "{\n[Black \"B\"]\r\n[Result \"1-0\"]\n1-0\n" +
                       huge
                << "counted 1, left out 0; names [A|B]; A - B +1 =0 -0; long lines 3";
            const QByteArray atBound(pgn::MAX_LINE, 'x');
            QTest::newRow("a line at the bound is read")
                << "[White \"A\"]\n[Black \"B\"]\n" + atBound + "\r[Result \"1-0\"]\n1-0\n"
                << "counted 0, left out 2; names [A|B]; ";
        }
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

    void agreesWithTheCalculator_data() { games_data(); }

    void agreesWithTheCalculator()
    {
        // Each engine's games, and the games rated and left out, are those of the bundled calculator's
        // reader: the crosstable counts what the ranking counts.
        QFETCH(QByteArray, pgn);
        const Tally tally = finished(scanRange(pgn));
        elsko::GameData data;
        QCOMPARE(gamesPerEngine(tally), calculatorGames(pgn, data));
        QCOMPARE(tally.counted, qint64(data.rated));
        QCOMPARE(tally.leftOut, qint64(data.noPlayers + data.unfinished + data.selfPlay));
        QCOMPARE(tally.longLines, qint64(data.longLines));
    }

    void splitAtLineStarts_data() { games_data(); }

    void splitAtLineStarts()
    {
        // Ranges cut at any one or two line starts, scanned apart and merged, give the sequential result.
        QFETCH(QByteArray, pgn);
        // A range that begins inside a comment is read as if none were open: the merge says it is not
        // exact (the file is then read again by one reader), and only then may it differ.
        const QString whole = describe(finished(scanRange(pgn)));
        const QList<qsizetype> starts = lineStarts(pgn);
        const auto range = [&pgn](qsizetype from, qsizetype to, qint64 block = DEFAULT_BLOCK) {
            return scanRange(slice(pgn, from, to), block, from == 0);
        };
        for (const qsizetype cut : starts) {
            const RangeResult joined = merged(range(0, cut, 3), range(cut, pgn.size()));
            if (!joined.exact) continue;
            if (describe(finished(joined)) != whole) qWarning() << "cut at" << cut;
            QCOMPARE(describe(finished(joined)), whole);
        }
        for (const qsizetype first : starts) {
            for (const qsizetype second : starts) {
                if (second < first) continue;
                const RangeResult a = range(0, first);
                const RangeResult b = range(first, second);
                const RangeResult c = range(second, pgn.size());
                // Both groupings: the thread pool may merge neighbours in any order.
                const RangeResult ab = merged(a, b);
                const RangeResult bc = merged(b, c);
                const RangeResult left3 = merged(ab, c);
                const RangeResult right3 = merged(a, bc);
                QCOMPARE(left3.exact, right3.exact);
                if (!left3.exact) continue;
                const QString left = describe(finished(left3));
                const QString right = describe(finished(right3));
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
            all = merged(std::move(all), scanRange(slice(pgn, starts.at(i), end), DEFAULT_BLOCK, i == 0));
        }
        QVERIFY(all.exact);
        QCOMPARE(describe(finished(all)), describe(referenceGames(pgn)));
        QCOMPARE(finished(all).counted, 3);
    }

    // Random texts of the pieces that matter to the game rule, in random ranges on a few threads: the
    // tally of one reader and of the reference every time.
    void gamesInRangesAgreeWithSequential()
    {
        const QList<QByteArray> pieces = {"[White \"",
                                          "[Black \"",
                                          "[Result \"",
                                          "\"]",
                                          "1-0",
                                          "0-1",
                                          "1/2-1/2",
                                          "*",
                                          "[Event \"x\"]",
                                          " ",
                                          "\t",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          "A",
                                          "B",
                                          "\xc2\xa0",
                                          "\xe3\x80\x80",
                                          "\xe2\x80",
                                          "\xc3\xa9",
                                          "\xff",
                                          "1. e4",
                                          "\n\n1-0\n",
                                          "{",
                                          "}",
                                          ";",
                                          "%",
                                          "\v",
                                          "\f",
                                          "[Foo]",
                                          "\xef\xbb\xbf",
                                          "[Event \"y\"]",
                                          "\"\"]",
                                          "\n[Round \"",
                                          "\n[FEN \"",
                                          "3.1"};
        QRandomGenerator random(20261223);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            for (int i = int(random.bounded(1, 60)); i > 0; --i) {
                if (random.bounded(4) == 0) bytes += random.bounded(2) ? "\n[White \"" : "\n[Black \"";
                bytes += pieces.at(int(random.bounded(int(pieces.size()))));
            }
            const qint64 block = qint64(random.bounded(1, 8));
            const ScanOutcome one = sequentialGames(bytes, block);
            QVERIFY(one.ok());
            BytesSource source(bytes);
            const int ranges = int(random.bounded(1, 16));
            const ScanOutcome ranged =
                scanGamesInRanges(source, bytes.size(), ranges, int(random.bounded(1, 5)), block);
            QVERIFY(ranged.ok());
            if (describe(ranged.tally) != describe(one.tally))
                qWarning() << "input" << bytes.toHex(' ') << "ranges" << ranges << "block" << block;
            QCOMPARE(describe(ranged.tally), describe(one.tally));
            // The records kept for the pairing and the endings too, round and FEN keys included.
            QVERIFY(one.tally.endings.same(ranged.tally.endings, idsIn(one.tally, ranged.tally)));
            QCOMPARE(describe(ranged.tally), describe(referenceGames(bytes)));
            elsko::GameData data;
            QCOMPARE(gamesPerEngine(ranged.tally), calculatorGames(bytes, data));
            QCOMPARE(ranged.tally.counted, qint64(data.rated));
        }
    }

    void manyPairsInRangesAgreeWithSequential_data()
    {
        QTest::addColumn<int>("ranges");
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 9 << 1;
        QTest::newRow("four threads") << 9 << 4;
        QTest::newRow("more ranges than threads") << 23 << 3;
    }

    void manyPairsInRangesAgreeWithSequential()
    {
        // Enough pairs that the ranges' tables are joined on several threads: the same names in the same
        // order (ids are first appearances in the file), the same scores under the same keys. Repeated
        // tags, unfinished games and '%' lines vary the games that span two ranges (no comment spans a
        // line, so that no range begins inside one and the ranges are merged, not read again).
        QFETCH(int, ranges);
        QFETCH(int, threads);
        QByteArray bytes;
        quint64 seed = 99;
        const auto next = [&seed](quint64 bound) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            return (seed >> 33) % bound;
        };
        const char *results[] = {"1-0", "0-1", "1/2-1/2", "*"};
        for (int g = 0; g < 40000; ++g) {
            const QByteArray white = "E" + QByteArray::number(next(400));
            const QByteArray black = "E" + QByteArray::number(next(400));
            bytes += "[White \"" + white + "\"]\n";
            if (g % 97 == 0) bytes += "[White \"" + black + "\"]\n"; // opens a game of its own
            bytes += "[Black \"" + black + "\"]\n[Result \"" + results[next(4)] + "\"]\n";
            // What pairs the games, for the records kept beside the scores.
            if (g % 3 != 0) bytes += "[Round \"" + QByteArray::number(g / 2) + (g % 2 ? ".2" : ".1") + "\"]\n";
            if (g % 5 == 0) bytes += "[FEN \"x" + QByteArray::number(next(50)) + "\"]\n";
            bytes += g % 53 == 0 ? "\n% escaped\n1. e4 {a comment} e5 1-0\n\n" : "\n1. e4 e5 1-0\n\n";
        }
        const ScanOutcome one = sequentialGames(bytes);
        QVERIFY(one.ok());
        QVERIFY(one.tally.pairs().size() > 20000);
        BytesSource source(bytes);
        const ScanOutcome ranged = scanGamesInRanges(source, bytes.size(), ranges, threads, 4096);
        QVERIFY(ranged.ok());
        QCOMPARE(ranged.tally.names(), one.tally.names());
        QCOMPARE(ranged.tally.counted, one.tally.counted);
        QCOMPARE(ranged.tally.leftOut, one.tally.leftOut);
        compareScores(ranged.tally.pairs(), one.tally.pairs());
        QVERIFY(one.tally.endings.same(ranged.tally.endings, idsIn(one.tally, ranged.tally)));
    }

    // A line that decides the games moved across the cut of two ranges, one byte at a time, from well
    // before it to well after it: the tally of one reader at every offset, in small and large blocks.
    void linesAcrossACut_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("White tag, LF") << QByteArray("[White \"Corvash 1.0\"]") << QByteArray("\n");
        QTest::newRow("Black tag, CR LF") << QByteArray("[Black \"Brindle 2\"]") << QByteArray("\r\n");
        QTest::newRow("Result tag, lone CR") << QByteArray("[Result \"0-1\"]") << QByteArray("\r");
        QTest::newRow("Result with blanks, CR LF") << QByteArray("[Result \" 1/2-1/2\xc2\xa0\"]") << QByteArray("\r\n");
        QTest::newRow("UTF-8 name") << QByteArray("[White \"\xc3\x9clmenfeld \xe9\xb8\xbf\"]") << QByteArray("\r\n");
        QTest::newRow("indented, non-ASCII blanks after the tag word")
            << QByteArray(" \xc2\xa0[Black \t\xe3\x80\x80\"Osprey\"]") << QByteArray("\n");
        QTest::newRow("other tag opening a game") << QByteArray("[Event \"Gauntlet\"]") << QByteArray("\r\n");
        QTest::newRow("move text ending a game") << QByteArray("1. e4 e5 2. Nf3 1-0") << QByteArray("\r");
        // Last in the file, the line meets the middle only in its first half and with little before
        // it: hence its length.
        QTest::newRow("no line end at the file's end")
            << "[Result \"" + QByteArray(120, ' ') + "1-0" + QByteArray(120, ' ') + "\"]" << QByteArray();
    }

    void linesAcrossACut()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, eol);
        // Complete games around the line, so that its game and its neighbours count only when every
        // line of them is read into the right game.
        const QByteArray head = eol.isEmpty()
                                    ? QByteArray("[White \"Mid\"]\n[Black \"Head\"]\n")
                                    : "[White \"Head\"]\r\n[Black \"Other\"]\r\n[Result \"1-0\"]\r\n\r\n1-0\r\n\r\n"
                                      "[White \"Mid\"]\n[Black \"Head\"]\n";
        const QByteArray game = "[Result \"1/2-1/2\"]\n[White \"Tarn\"]\n[Black \"Mid\"]\n";
        const QByteArray tagLine = line + eol;
        // The cut of two ranges sits at half the size: each two bytes of filler move it by one.
        QSet<qint64> offsets; // nominal cut, counted from the line's start
        for (int tail = 0; tail <= 2 * int(head.size() + tagLine.size() + game.size()) + 8; ++tail) {
            const QByteArray bytes =
                eol.isEmpty() ? filler(tail) + head + tagLine : head + tagLine + game + filler(tail) + "1-0\n";
            const qint64 lineStart = head.size() + (eol.isEmpty() ? tail + 3 : 0);
            offsets.insert(bytes.size() / 2 - lineStart);
            const QString expected = describe(sequentialGames(bytes).tally);
            QCOMPARE(expected, describe(referenceGames(bytes)));
            for (const qint64 block : {qint64(1), qint64(3), DEFAULT_BLOCK}) {
                BytesSource source(bytes);
                const ScanOutcome ranged = scanGamesInRanges(source, bytes.size(), 2, 2, block);
                QVERIFY(ranged.ok());
                if (describe(ranged.tally) != expected) qWarning() << "tail" << tail << "block" << block;
                QCOMPARE(describe(ranged.tally), expected);
            }
        }
        // The cut fell on every byte of the line and its line end, and just before and after.
        const qint64 last = eol.isEmpty() ? (tagLine.size() - head.size() - 3) / 2 : tagLine.size() + 1;
        for (qint64 at = -1; at <= last; ++at) QVERIFY2(offsets.contains(at), qPrintable(QString::number(at)));
    }

    // The file shrinks between the planning of the ranges and their reads (one thread, so in a fixed
    // order): the games are those of one reader over what was there, the last line ending at the cut.
    void fileShrinksWhileRead_data()
    {
        QTest::addColumn<QByteArray>("cutBefore");
        QTest::addColumn<int>("offset");
        QTest::newRow("inside a name") << QByteArray("[White \"E20\"]") << 10;
        QTest::newRow("inside a result") << QByteArray("[Black \"F20\"]\r\n[Result \"0-1\"]") << 25;
        QTest::newRow("between CR and LF") << QByteArray("[Black \"F20\"]\r\n") << 15;
        QTest::newRow("to nothing") << QByteArray("[White \"E0\"]") << 0;
    }

    void fileShrinksWhileRead()
    {
        QFETCH(QByteArray, cutBefore);
        QFETCH(int, offset);
        QByteArray games;
        for (int i = 0; i < 40; ++i) {
            games += "[White \"E" + QByteArray::number(i) + "\"]\r\n[Black \"F" + QByteArray::number(i) +
                     "\"]\r\n[Result \"" + (i % 2 ? "1-0" : "0-1") + "\"]\r\n" + filler(30);
        }
        const qint64 visible = games.indexOf(cutBefore) + offset;
        QVERIFY(visible >= offset);
        const QString expected = describe(sequentialGames(games.left(visible)).tally);
        for (const int ranges : {2, 5, 9}) {
            BytesSource source(games);
            source.visible = visible;
            const ScanOutcome ranged = scanGamesInRanges(source, games.size(), ranges, 1, 7);
            QVERIFY(ranged.ok());
            QCOMPARE(describe(ranged.tally), expected);
        }
        // Growth is read by the last range: planned on a prefix, the whole file comes in.
        BytesSource grown(games);
        const ScanOutcome all = scanGamesInRanges(grown, visible, 4, 2, 7);
        QVERIFY(all.ok());
        QCOMPARE(describe(all.tally), describe(sequentialGames(games).tally));
    }

    // A real file, read with pread: any range count and block size gives the games of one reader.
    void realFileInRanges()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("games.pgn"));
        QByteArray games;
        const char *results[] = {"1-0", "0-1", "1/2-1/2", "*"};
        for (int i = 0; i < 3000; ++i) {
            games += "[Event \"x\"]\r\n[White \"W" + QByteArray::number(i % 17) + "\"]\r\n[Black \"B" +
                     QByteArray::number(i % 13) + "\xc3\xa9\"]\r[Result \"" + results[i % 4] + "\"]\n\n" +
                     filler(i % 70) + results[i % 4] + "\r\n\r\n";
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(games), qint64(games.size()));
        }
        const QString expected = describe(referenceGames(games));
        QCOMPARE(referenceGames(games).counted, 2250);
        for (const int ranges : {0, 1, 2, 7, 64}) {
            for (const qint64 block : {qint64(5), qint64(4096), DEFAULT_BLOCK}) {
                rangescan::Options options;
                options.ranges = ranges;
                options.threads = 4;
                options.blockSize = block;
                const ScanOutcome out = scanGamesFromFile(path, options);
                QVERIFY2(out.ok(), qPrintable(out.error));
                QCOMPARE(describe(out.tally), expected);
            }
        }
    }

    void pairTableAgreesWithQHash()
    {
        // Keys of every shape the scan makes (ids up to 2^31 - 1), many repeated, through growth and a
        // reserve half-way.
        PairTable table;
        QHash<quint64, Score> expected;
        quint64 seed = 42;
        for (int i = 0; i < 60000; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const quint32 white = i % 7 == 0 ? 0x7FFFFFFFu - quint32(seed >> 60) : quint32(seed >> 40) % 300;
            const quint32 black = quint32(seed >> 20) % 300;
            const quint64 key = Tally::pairKey(int(white), int(black));
            const Score s{qint64(seed >> 62), 1, qint64(i % 3)};
            table[key] += s;
            expected[key] += s;
            if (i == 30000) table.reserve(100000);
        }
        compareScores(table, expected);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!table.find(Tally::pairKey(301, 0)));
        QVERIFY(!PairTable().find(0));
    }

    // Keys taken out of a small table whose probe runs are long and wrap around its end: what is left is
    // found, what was taken is not, and scores taken back down to no games leave no pair.
    void pairTableEraseKeepsTheOthersFound()
    {
        PairTable table;
        QHash<quint64, Score> expected;
        quint64 seed = 7;
        for (int round = 0; round < 4000; ++round) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const quint64 key = Tally::pairKey(int(seed >> 58), int((seed >> 40) % 3));
            if (seed >> 63 && expected.contains(key)) {
                table.erase(key);
                expected.remove(key);
            } else {
                table[key] += Score{1, 0, 0};
                expected[key] += Score{1, 0, 0};
            }
        }
        compareScores(table, expected);
        table.erase(Tally::pairKey(1000, 1000)); // never there
        compareScores(table, expected);

        Tally tally;
        const int a = tally.idOf("A"), b = tally.idOf("B");
        tally.addScore(a, b, Score{1, 1, 0});
        tally.takeScore(a, b, Score{1, 0, 0});
        QCOMPARE(*tally.pairs().find(Tally::pairKey(a, b)), (Score{0, 1, 0}));
        tally.takeScore(a, b, Score{0, 1, 0});
        QVERIFY(tally.pairs().isEmpty());
    }

    void joinedTablesAddUp_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("threads");
        QTest::newRow("small, one thread") << 500 << 1;
        QTest::newRow("small, in stretches too few to share") << 500 << 8;
        QTest::newRow("large, one thread") << 120000 << 1;
        QTest::newRow("large, two threads") << 120000 << 2;
        QTest::newRow("large, eight threads") << 120000 << 8;
    }

    void joinedTablesAddUp()
    {
        // Three tables of overlapping keys, two of them through a map of their ids, joined at once: the
        // same scores as adding them one after the other, every key found (keys that probe past the end
        // of their stretch of slots included; at this size some always do), and nothing else.
        QFETCH(int, keys);
        QFETCH(int, threads);
        const int engines = 1000;
        std::vector<int> reversed(engines), shifted(engines);
        for (int id = 0; id < engines; ++id) {
            reversed[size_t(id)] = engines - 1 - id;
            shifted[size_t(id)] = (id * 7 + 3) % engines;
        }
        const std::vector<const std::vector<int> *> maps = {nullptr, &reversed, &shifted};
        std::vector<PairTable> tables(maps.size());
        QHash<quint64, Score> expected;
        quint64 seed = 7;
        for (size_t t = 0; t < tables.size(); ++t) {
            for (int i = 0; i < keys; ++i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                const int white = int((seed >> 33) % engines), black = int((seed >> 13) % engines);
                const Score s{qint64(seed >> 62), qint64(i % 2), 1};
                tables[t][Tally::pairKey(white, black)] += s;
                const std::vector<int> *map = maps[t];
                expected[map ? Tally::pairKey((*map)[size_t(white)], (*map)[size_t(black)])
                             : Tally::pairKey(white, black)] += s;
            }
        }
        std::vector<PairTable::Source> sources;
        for (size_t t = 0; t < tables.size(); ++t) sources.push_back({&tables[t], maps[t]});
        const PairTable joined = PairTable::joined(sources, threads);
        compareScores(joined, expected);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!joined.find(Tally::pairKey(engines, 0)));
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
