// The endings rule on the forms runners write, the endings the game scan collects from a small file, the
// same file cut into ranges at every line start against one reader, and the pairs' openings statistics.
#include "headtohead/endings.h"
#include "headtohead/gamescan.h"
#include "support/endingsfixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace headtohead;

Q_DECLARE_METATYPE(headtohead::Result)
Q_DECLARE_METATYPE(headtohead::EndingColumn)

namespace {

using endingsfixture::game;

// The ids of `b`'s engines in `a`, by their bytes.
std::vector<int> idsIn(const Tally &a, const Tally &b)
{
    std::vector<int> map;
    for (const QByteArray &name : b.rawNames()) map.push_back(int(a.rawNames().indexOf(name)));
    return map;
}

const EngineEndings &of(const Tally &tally, const char *name)
{
    static const EngineEndings none;
    const EngineEndings *found = tally.endings.engine(int(tally.rawNames().indexOf(QByteArray(name))));
    return found ? *found : none;
}

qint64 count(const EngineEndings &e, EndingColumn c) { return e.counts[size_t(c)]; }

// Games `first` to `first + count - 1` added to `tally`, four engines round the table: every third one
// lost on time, every fifth one unrated, the starts seven.
void addGames(EndingTally &tally, int first, int count)
{
    for (int g = first; g < first + count; ++g) {
        const std::string round = std::to_string(g);
        const std::string start = "e4 e5 a" + std::to_string(g % 7);
        const GameEnd end{
            g % 3 ? "normal" : "time forfeit", true, {}, {}, g % 2 ? Result::WhiteWins : Result::BlackWins};
        tally.add(g % 4, (g + 1) % 4, g % 5 != 0, end, 20 + g % 9, round, false, {}, start, keyHash(start));
    }
}

// The same records in the same order, texts and openings' keys included.
bool sameRecords(const EndingTally &a, const EndingTally &b)
{
    if (a.ended().size() != b.ended().size() || a.openings().size() != b.openings().size()) return false;
    for (auto x = a.ended().begin(), y = b.ended().begin(); x != a.ended().end(); ++x, ++y)
        if (x->number != y->number || x->white != y->white || x->black != y->black ||
            x->whiteColumn != y->whiteColumn || a.round(*x) != b.round(*y) || a.words(*x) != b.words(*y))
            return false;
    for (size_t i = 0; i < a.openings().size(); ++i) {
        const OpeningGame &x = a.openings()[i];
        const OpeningGame &y = b.openings()[i];
        if (x.white != y.white || x.round != y.round || a.openingKey(x.opening) != b.openingKey(y.opening))
            return false;
    }
    return true;
}

// The file split at each of `cuts` (line starts), each part scanned on its own, merged as the ranged scan
// merges them; null when a cut lies inside a comment (the scan reads such a file again with one reader).
std::optional<Tally> scannedInParts(const QByteArray &bytes, const std::vector<qsizetype> &cuts, qint64 block)
{
    std::vector<RangeResult> parts;
    qsizetype from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const qsizetype to = i < cuts.size() ? cuts[i] : bytes.size();
        parts.push_back(scanRange(QByteArrayView(bytes.constData() + from, to - from), block, from == 0));
        from = to;
    }
    std::vector<RangeResult *> order;
    for (RangeResult &part : parts) order.push_back(&part);
    RangeResult whole = mergedInOrder(order, 2);
    if (!whole.exact) return std::nullopt;
    return finished(std::move(whole));
}

} // namespace

class TestEndings : public QObject {
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void scanOfSmallFile();
    void closingCommentAndStart_data();
    void closingCommentAndStart();
    void rangesAgainstOneReader();
    void pairsAndOpenings();
    void chunksJoinedAndCut_data();
    void chunksJoinedAndCut();
};

void TestEndings::rule_data()
{
    QTest::addColumn<QString>("termination"); // "-": no Termination tag
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<Result>("result");
    QTest::addColumn<EndingColumn>("white");
    QTest::addColumn<EndingColumn>("black");
    QTest::addColumn<QString>("words");

    const Result w = Result::WhiteWins, b = Result::BlackWins, d = Result::Draw, none = Result::Other;
    using C = EndingColumn;
    QTest::newRow("comment time loss") << "-"
                                       << ""
                                       << "White loses on time" << b << C::TimeLoss << C::None << "White loses on time";
    QTest::newRow("comment disconnect") << "-"
                                        << ""
                                        << "Black disconnects" << w << C::None << C::Crash << "Black disconnects";
    QTest::newRow("illegal move named") << "-"
                                        << ""
                                        << "White makes an illegal move: a8e4" << b << C::IllegalMove << C::None
                                        << "White makes an illegal move: a8e4";
    QTest::newRow("draw by adjudication")
        << "-"
        << ""
        << "Draw by adjudication" << d << C::AdjudicatedDraw << C::AdjudicatedDraw << "Draw by adjudication";
    QTest::newRow("gui adjudication") << "-"
                                      << ""
                                      << "Black wins by GUI adjudication" << b << C::AdjudicatedLoss
                                      << C::AdjudicatedWin << "Black wins by GUI adjudication";
    QTest::newRow("adjudication without result") << "adjudication"
                                                 << ""
                                                 << "" << none << C::Other << C::Other << "adjudication";
    QTest::newRow("tag time forfeit, loser by result") << "time forfeit"
                                                       << ""
                                                       << "" << w << C::None << C::TimeLoss << "time forfeit";
    QTest::newRow("tag time forfeit, no winner") << "time forfeit"
                                                 << ""
                                                 << "" << none << C::Other << C::Other << "time forfeit";
    QTest::newRow("tag and comment, comment names the side")
        << "illegal move"
        << ""
        << "Black makes an illegal move: e1e8" << w << C::None << C::IllegalMove << "Black makes an illegal move: e1e8";
    QTest::newRow("stalled connection") << "stalled connection"
                                        << ""
                                        << "" << b << C::Stalled << C::None << "stalled connection";
    QTest::newRow("abandoned") << "abandoned"
                               << ""
                               << "" << w << C::None << C::Crash << "abandoned";
    QTest::newRow("unterminated") << "unterminated"
                                  << ""
                                  << "" << none << C::Other << C::Other << "unterminated";
    QTest::newRow("rules infraction") << "rules infraction"
                                      << ""
                                      << "" << w << C::None << C::IllegalMove << "rules infraction";
    QTest::newRow("normal with mate") << "normal"
                                      << ""
                                      << "White mates" << w << C::None << C::None << "";
    QTest::newRow("unknown termination") << "Frobnicated"
                                         << ""
                                         << "" << w << C::Other << C::Other << "Frobnicated";
    QTest::newRow("unknown comment decides nothing") << "-"
                                                     << ""
                                                     << "+0.35/20 1.2s" << w << C::None << C::None << "";
    QTest::newRow("mixed case") << "-"
                                << ""
                                << "wHITE LOSES ON TIME" << b << C::TimeLoss << C::None << "wHITE LOSES ON TIME";
    QTest::newRow("winner named") << "-"
                                  << ""
                                  << "White wins on time" << w << C::None << C::TimeLoss << "White wins on time";
    QTest::newRow("details first") << "abandoned"
                                   << "White disconnects"
                                   << "" << b << C::Crash << C::None << "White disconnects";
    QTest::newRow("details without words, tag decides")
        << "adjudication"
        << "TB position"
        << "" << w << C::AdjudicatedWin << C::AdjudicatedLoss << "adjudication";
    QTest::newRow("eval and ending in one comment")
        << "-"
        << ""
        << "-3.20/15 0.4s, Black stalls" << w << C::None << C::Stalled << "-3.20/15 0.4s, Black stalls";
    QTest::newRow("neither") << "-"
                             << ""
                             << "" << d << C::None << C::None << "";
    QTest::newRow("crash on a draw, no side") << "-"
                                              << ""
                                              << "engine crashed" << d << C::Other << C::Other << "engine crashed";
}

void TestEndings::rule()
{
    QFETCH(QString, termination);
    QFETCH(QString, details);
    QFETCH(QString, comment);
    QFETCH(Result, result);
    QFETCH(EndingColumn, white);
    QFETCH(EndingColumn, black);
    QFETCH(QString, words);
    const std::string t = termination == "-" ? std::string() : termination.toStdString();
    const std::string de = details.toStdString();
    const std::string c = comment.toStdString();
    const Ending ending = classifyEnding(GameEnd{t, termination != "-", de, c, result});
    QCOMPARE(int(ending.white), int(white));
    QCOMPARE(int(ending.black), int(black));
    QCOMPARE(QString::fromStdString(std::string(ending.words)), words);
}

namespace {

using endingsfixture::smallFile;

} // namespace

void TestEndings::scanOfSmallFile()
{
    const QByteArray bytes = smallFile();
    for (const qint64 block : {qint64(1), qint64(7), qint64(4096)}) {
        const Tally tally = finished(scanRange(bytes, block));
        QCOMPARE(tally.endings.games, 9);
        const EngineEndings &a = of(tally, "A");
        const EngineEndings &b = of(tally, "B");
        const EngineEndings &c = of(tally, "C");
        QCOMPARE(a.games, 6);
        QCOMPARE(b.games, 5);
        QCOMPARE(c.games, 5);
        QCOMPARE(count(a, EndingColumn::TimeLoss), 1);
        QCOMPARE(count(b, EndingColumn::TimeLoss), 0);
        QCOMPARE(count(c, EndingColumn::Crash), 2); // the disconnect, and the crash of an unrated game
        QCOMPARE(count(a, EndingColumn::Crash), 0);
        QCOMPARE(count(c, EndingColumn::AdjudicatedDraw), 1);
        QCOMPARE(count(b, EndingColumn::AdjudicatedDraw), 1);
        QCOMPARE(count(c, EndingColumn::IllegalMove), 1);
        QCOMPARE(count(a, EndingColumn::Other), 1);
        QCOMPARE(count(b, EndingColumn::Other), 1);
        QCOMPARE(a.normal, 3);
        QCOMPARE(b.normal, 1);
        QCOMPARE(c.normal, 2);
        // Last move numbers: A's games 2, 3, 3, 1, 2, 2; the unrated one is not a rated game's length.
        QCOMPARE(a.timed, 6);
        QCOMPARE(a.moves, 2 + 3 + 3 + 1 + 2 + 2);

        QCOMPARE(tally.endings.ended().size(), size_t(6));
        const EndedGame &third = tally.endings.ended()[1];
        QCOMPARE(third.number, 3);
        QCOMPARE(tally.endings.round(third), std::string_view("3"));
        QCOMPARE(tally.endings.words(third), std::string_view("Black disconnects"));
        QCOMPARE(tally.names().at(third.black), QStringLiteral("C"));
        const EndedGame &sixth = tally.endings.ended()[4];
        QCOMPARE(sixth.number, 6);
        QCOMPARE(tally.endings.words(sixth), std::string_view("White crashes"));
        QCOMPARE(tally.endings.words(tally.endings.ended()[5]), std::string_view("Zapped"));

        // Rated games, their starts: the FEN where there is one, else the first moves of the first line.
        QCOMPARE(tally.endings.openings().size(), size_t(8));
        QCOMPARE(tally.endings.openingKey(tally.endings.openings()[0].opening), std::string_view("e4 e5 Nf3"));
        QCOMPARE(tally.endings.openingKey(tally.endings.openings()[6].opening),
                 std::string_view("8/8/8/8/8/8/8/K1k5 w - - 0 1"));
        // And what pairs them: the round without its sub-round, the FEN told apart from the first moves.
        QCOMPARE(tally.endings.openings()[0].round, roundKey("1"));
        QVERIFY(!tally.endings.openings()[0].hasFen);
        QCOMPARE(tally.endings.openings()[6].round, roundKey("8"));
        QCOMPARE(tally.endings.openings()[7].round, roundKey("8"));
        QVERIFY(tally.endings.openings()[7].hasFen);
        const OpeningStats stats = openingStats(pairGames(tally.endings.openings()));
        QCOMPARE(stats.pairs, 1);
        QCOMPARE(stats.whiteTwice, 1);
        QCOMPARE(stats.byColour.size(), size_t(1));
        QCOMPARE(stats.byColour[0].byColour, 1);
    }
}

void TestEndings::closingCommentAndStart_data()
{
    // A rated game's move text: the words of its ending (empty: ended normally) as its last comment gives
    // them, its last move number, and its first moves.
    QTest::addColumn<QByteArray>("moves");
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("lastMove");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("comment and number on the last line")
        << QByteArray("1. e4 {+0.1/20 1s} e5 2. Nf3 {White loses on time} 1-0") << QByteArray("White loses on time")
        << 2 << QByteArray("e4 e5 Nf3");
    QTest::newRow("later evaluation after the ending's words")
        << QByteArray("1. e4 e5 2. Nf3 {White loses on time} Nc6 {+0.3/9 1s} 0-1") << QByteArray() << 2
        << QByteArray("e4 e5 Nf3 Nc6");
    QTest::newRow("closing comment on a line of its own")
        << QByteArray("1. e4 e5 2. Nf3 Nc6\n{Black disconnects} 1-0") << QByteArray("Black disconnects") << 2
        << QByteArray("e4 e5 Nf3 Nc6");
    QTest::newRow("result alone on the last line") << QByteArray("1. e4 e5 2. Nf3 {Black stalls}\n1-0")
                                                   << QByteArray("Black stalls") << 2 << QByteArray("e4 e5 Nf3");
    QTest::newRow("empty last comment") << QByteArray("1. e4 {White disconnects} e5 2. Nf3 {} 1-0") << QByteArray() << 2
                                        << QByteArray("e4 e5 Nf3");
    QTest::newRow("braces after a semicolon")
        << QByteArray("1. e4 e5 2. Nf3 {Black stalls} ; {White stalls} 3. a3\n1-0") << QByteArray("Black stalls") << 2
        << QByteArray("e4 e5 Nf3");
    QTest::newRow("brace inside a comment") << QByteArray("1. e4 e5 2. Nf3 {book { White crashes} 0-1")
                                            << QByteArray("book { White crashes") << 2 << QByteArray("e4 e5 Nf3");
    QTest::newRow("numbers glued, black's, too long, after a bracket")
        << QByteArray("1.e4 $1 1... e5 2.Nf3 Nc6 (2... d6) {x}3. a3 12345678. h3 4.5 {Black loses on time} 1-0")
        << QByteArray("Black loses on time") << 3 << QByteArray("e4 e5 Nf3 Nc6 (2... d6) a3 h3");
    QTest::newRow("move number zero last") << QByteArray("1. e4 e5 0. Nf3 {White loses on time} 0-1")
                                           << QByteArray("White loses on time") << 0 << QByteArray("e4 e5 Nf3");
    QTest::newRow("more than eight half-moves")
        << QByteArray("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O {Black loses on time} 1-0")
        << QByteArray("Black loses on time") << 5 << QByteArray("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6");
    QTest::newRow("first line ends in a comment")
        << QByteArray("1. d4 {a long\nbook line} d5 2. c4 {White disconnects} 0-1") << QByteArray("White disconnects")
        << 2 << QByteArray("d4");
}

void TestEndings::closingCommentAndStart()
{
    QFETCH(QByteArray, moves);
    QFETCH(QByteArray, words);
    QFETCH(int, lastMove);
    QFETCH(QByteArray, start);
    const QByteArray bytes = game("A", "B", "1-0", "", moves) + game("B", "A", "0-1", "", "1. g3 g6 0-1");
    // Blocks of a byte and of a few cut the lines, which then come back put together.
    for (const qint64 block : {qint64(1), qint64(3), qint64(4096)}) {
        const Tally tally = finished(scanRange(bytes, block));
        QCOMPARE(tally.endings.openings().size(), size_t(2));
        QCOMPARE(tally.endings.openingKey(tally.endings.openings()[0].opening), std::string_view(start));
        QCOMPARE(tally.endings.openingKey(tally.endings.openings()[1].opening), std::string_view("g3 g6"));
        const bool normal = words.isEmpty();
        QCOMPARE(tally.endings.ended().size(), size_t(normal ? 0 : 1));
        if (!normal) QCOMPARE(tally.endings.words(tally.endings.ended()[0]), std::string_view(words));
        const EngineEndings &b = of(tally, "B");
        QCOMPARE(b.moves, lastMove + 1);
        QCOMPARE(b.timed, lastMove > 0 ? 2 : 1);
    }
}

void TestEndings::rangesAgainstOneReader()
{
    // A generated file of endings in every form, the ranges cut at line starts chosen at random (every
    // line start for the small file), against one reader of the whole.
    QRandomGenerator random(34);
    const char *names[] = {"Alpha", "Beta", "Gamma", "Delta"};
    const char *results[] = {"1-0", "0-1", "1/2-1/2", "*"};
    const QByteArray endings[] = {"[Termination \"time forfeit\"]\n",
                                  "[Termination \"adjudication\"]\n",
                                  "[Termination \"Zapped\"]\n",
                                  "[TerminationDetails \"White disconnects\"]\n",
                                  "",
                                  "[FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 1\"]\n"};
    const QByteArray comments[] = {
        "{Black loses on time}", "{+1.0/9 1s}", "{Draw by adjudication}", "{White makes\nan illegal move: a1a8}", "",
        "{book} {Black stalls}"};
    QByteArray file = smallFile();
    for (int g = 0; g < 300; ++g) {
        const int w = int(random.bounded(4));
        const int b = (w + 1 + int(random.bounded(3))) % 4;
        file += game(names[w], names[b], results[random.bounded(4)],
                     "[Round \"" + QByteArray::number(g) + "\"]\n" + endings[random.bounded(6)],
                     "1. e4 e5 2. Nf3 " + comments[random.bounded(6)] + " Nc6\n" + QByteArray::number(3 + g % 50) +
                         ". a3 " + comments[random.bounded(6)] + " 1-0");
    }
    const Tally whole = finished(scanRange(file, 4096));
    QCOMPARE(whole.endings.games, 309);

    std::vector<qsizetype> lineStarts;
    for (qsizetype i = 0; i + 1 < file.size(); ++i)
        if (file[i] == '\n') lineStarts.push_back(i + 1);
    const QByteArray small = smallFile();
    for (qsizetype cut = 1; cut < small.size(); ++cut) {
        if (small[cut - 1] != '\n') continue;
        const std::optional<Tally> parts = scannedInParts(small, {cut}, 5);
        if (!parts) continue;
        const Tally one = finished(scanRange(small, 4096));
        QVERIFY2(one.endings.same(parts->endings, idsIn(one, *parts)), qPrintable(QString::number(cut)));
    }
    int exact = 0;
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<qsizetype> cuts;
        const int n = 1 + int(random.bounded(12));
        for (int i = 0; i < n; ++i) cuts.push_back(lineStarts[random.bounded(int(lineStarts.size()))]);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const std::optional<Tally> parts = scannedInParts(file, cuts, 1 + random.bounded(300));
        if (!parts) continue;
        ++exact;
        QVERIFY2(whole.endings.same(parts->endings, idsIn(whole, *parts)), qPrintable(QString::number(trial)));
        QCOMPARE(parts->counted, whole.counted);
    }
    QVERIFY(exact >= 5);
}

void TestEndings::pairsAndOpenings()
{
    const Result w = Result::WhiteWins, b = Result::BlackWins, d = Result::Draw;
    const quint64 r1 = roundKey("1"), r2 = roundKey("2.1"), r3 = roundKey("3"), r4 = roundKey("4");
    QCOMPARE(roundKey(" 2.2 "), r2);
    QCOMPARE(roundKey("?"), quint64(0));
    // A rated game: engines, result, start, round, and whether the start is a FEN.
    const auto g = [](int white, int black, Result result, quint64 start, quint64 round, bool fen = false) {
        return OpeningGame{white, black, result, fen, start, round};
    };
    // Engines 0, 1, 2; starts 0 to 6; paired as the match test pairs: by engines, round and FEN.
    const std::vector<OpeningGame> games = {
        g(0, 1, w, 0, r1),                              // round 1 waits while round 2 is played
        g(0, 2, w, 1, r2),      g(2, 0, b, 1, r2),      // round 2: engine 0 twice
        g(1, 0, w, 0, r1),                              // round 1 paired, though not next to it: White twice
        g(1, 2, b, 2, r3),      g(2, 1, b, 2, r3),      // round 3: Black twice
        g(0, 1, d, 3, r4),      g(1, 0, w, 0, r4),      // round 4 from two starts: in the totals, for no start
        g(0, 2, w, 1, 0),       g(2, 0, w, 1, 0),       // no round: the file order pairs them, White twice
        g(0, 2, w, 1, 0),                               // never paired: the next one has the same colours
        g(0, 2, b, 1, 0),       g(2, 0, w, 1, 0),       // engine 2 twice
        g(0, 1, w, 5, 0, true), g(1, 0, w, 6, 0, true), // two FENs: two keys
        g(1, 0, w, 5, 0),                               // the first one's start, no FEN: a key of its own
    };
    const Pairing pairing = pairRecords(games.data(), games.size());
    QCOMPARE(pairing.unpaired, 4);
    QCOMPARE(pairing.pairs.size(), size_t(6));
    QCOMPARE(pairing.pairs[1].first, size_t(0));
    QCOMPARE(pairing.pairs[1].second, size_t(3));
    QVERIFY(!pairing.pairs[3].guessed); // two games hold round 4
    QVERIFY(pairing.pairs[4].guessed);  // five hold no round
    const std::vector<GamePair> pairs = pairGames(games);
    QCOMPARE(pairs.size(), size_t(6));
    QVERIFY(!pairs[3].oneStart);
    const OpeningStats stats = openingStats(pairs);
    QCOMPARE(stats.pairs, 6);
    QCOMPARE(stats.whiteTwice, 2);
    QCOMPARE(stats.blackTwice, 1);
    QCOMPARE(stats.engineTwice, 2);
    QCOMPARE(stats.byColour.size(), size_t(3));
    QCOMPARE(stats.byColour[0].opening, quint64(1));
    QCOMPARE(stats.byColour[0].byColour, 1);
    QCOMPARE(stats.byColour[0].pairs, 3);
    QCOMPARE(stats.byColour[1].opening, quint64(0)); // one pair each, by hash
    QCOMPARE(stats.byColour[2].opening, quint64(2));
    QCOMPARE(openingStats(pairs, 1).byColour.size(), size_t(1));
    QCOMPARE(openingStats({}).pairs, 0);
}

void TestEndings::chunksJoinedAndCut_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("dropped");
    const auto sizes = [](int count, int first, int step) {
        QList<int> out;
        for (int i = 0; i < count; ++i) out << first + i * step;
        return out;
    };
    QTest::newRow("one game each") << sizes(60, 1, 0) << 0;
    QTest::newRow("one game each, the last taken back") << sizes(60, 1, 0) << 1;
    QTest::newRow("equal parts, some taken back") << sizes(40, 5, 0) << 3;
    QTest::newRow("growing parts") << sizes(40, 1, 1) << 2;
    // Each part one game shorter than the one before: no two join by size alone.
    QTest::newRow("slowly shrinking parts") << sizes(50, 70, -1) << 0;
    QTest::newRow("slowly shrinking parts, some taken back") << sizes(50, 70, -1) << 4;
}

// Parts added one after the other as reads of appended bytes add them (each in a chunk of its own, the
// last games taken out again and added anew, a chunk cut where they begin), the chunks joined as they
// come: the records of one tally that added every game, in few chunks.
void TestEndings::chunksJoinedAndCut()
{
    QFETCH(QList<int>, sizes);
    QFETCH(int, dropped);
    const std::vector<int> ids{0, 1, 2, 3};
    EndingTally chunked;
    int games = 0;
    for (const int size : sizes) {
        EndingTally part;
        addGames(part, games, size);
        chunked.absorb(std::move(part), ids);
        chunked.compact();
        // The last games out again, as a read that goes on from before them does, and in anew.
        const int back = std::min(dropped, size);
        EndingTally last;
        addGames(last, games + size - back, back);
        chunked.dropLast(last.ended().size(), last.openings().size());
        chunked.games -= back;
        chunked.absorb(std::move(last), ids);
        chunked.compact();
        games += size;
        QVERIFY2(chunked.chunks().size() <= EndingTally::SMALL_CHUNKS,
                 qPrintable(QString::number(chunked.chunks().size())));
    }
    EndingTally one;
    addGames(one, 0, games);
    QCOMPARE(chunked.games, one.games);
    QVERIFY(sameRecords(chunked, one));
    QCOMPARE(pairGames(chunked.openings()).size(), pairGames(one.openings()).size());
}

QTEST_GUILESS_MAIN(TestEndings)
#include "tst_endings.moc"
