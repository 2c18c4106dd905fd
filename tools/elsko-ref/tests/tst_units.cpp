// Tests of the reference calculator's pieces: PGN reading, anchors file, solver answers that are
// known in closed form, degenerate pools, and the ranking text as the application reads it.
#include "anchorsfile.h"
#include "pgnreader.h"
#include "solver.h"
#include "writers.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <sstream>

using namespace elsko;

namespace {

// "A>B" white A beats black B, "A=B" a draw, "A<B" black wins; white always first.
GameData gamesFrom(const QString &list)
{
    // Names given here can hold neither blanks, which separate the games, nor the three signs,
    // which separate the players. Tests that need names with blanks call addGame() directly.
    GameData data;
    for (const QString &g : list.split(' ', Qt::SkipEmptyParts)) {
        // The first sign found splits the game, and its index is used without a check, so each
        // entry of the list must contain one of the three.
        const int op = static_cast<int>(g.indexOf(QRegularExpression("[<=>]")));
        // The score is White's: "A<B" stores 0.0 for A, which gives B the full point.
        const double score = g[op] == '>' ? 1.0 : g[op] == '=' ? 0.5 : 0.0;
        data.addGame(g.left(op).toStdString(), g.mid(op + 1).toStdString(), score);
    }
    return data;
}

QString repeat(const QString &game, int times)
{
    // The joined text has no blank at either end, so callers that chain several calls put " "
    // between them.
    QStringList list;
    for (int i = 0; i < times; ++i) list << game;
    return list.join(' ');
}

double eloOf(const Solution &s, const std::string &name)
{
    for (const Rating &r : s.ratings)
        if (r.name == name) return r.elo;
    // A missing engine gives NaN, and every < comparison with NaN is false, so a check such as
    // fabs(eloOf(s, "C") - 2500.0) < 1e-6 fails instead of passing by chance.
    return std::nan("");
}

// The gap at which the expected score is 75 %: the odds are 0.75 / 0.25 = 3, and a gap d gives
// odds of 10^(d / 400).
const double GAP75 = 400.0 * std::log10(3.0); // 190.848…

// The two patterns by which the application reads a rating text.
const QRegularExpression RANKING(R"(^\s*(\d+)\s+(.+?)\s*:\s*([\d.]+)\s+([\d.]+)\s+(\d+)\s+(\d+))",
                                 QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption);
// Without the multiline option ^ matches only at the start of the subject, so this pattern is
// applied to one line at a time. The lazy group ends at the first colon it can reach.
const QRegularExpression NAME_ONLY(R"(^\s*\d+\s+(.+?)\s*:)", QRegularExpression::UseUnicodePropertiesOption);

} // namespace

// Qt Test calls the private slots in the order of their declaration and runs a test once for each
// row of the slot with the same name plus "_data". The class has no fields, so no result passes
// from one test to another.
class TestUnits : public QObject {
    Q_OBJECT
private slots:
    void knownAnswers_data();
    void knownAnswers();
    void anchorsHeldAndThirdEngine();
    void whiteAdvantage();
    void degenerate_data();
    void degenerate();
    void pgnReading_data();
    void pgnReading();
    void lineEnds_data();
    void lineEnds();
    void longLines_data();
    void longLines();
    void linesAgreeWithPlainSplit();
    void anchorsFile_data();
    void anchorsFile();
    void ratingTextReadsBack();
    void negativeRatingWrittenWithSign();
    void notConvergedSaysSo();
    void percent_data();
    void percent();
    void csvQuoting();
};

// With no anchors the ratings are centred on 2500, so two engines lie half a gap above and below
// it. The expected values stand in the same order as the names.
void TestUnits::knownAnswers_data()
{
    QTest::addColumn<QString>("games");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("75 % by wins") << "A>B A>B A>B B>A"
                                  << "A B" << QList<double>{2500 + GAP75 / 2, 2500 - GAP75 / 2};
    QTest::newRow("75 % with draws as half points") << "A>B A=B B=A A>B"
                                                    << "A B" << QList<double>{2500 + GAP75 / 2, 2500 - GAP75 / 2};
    QTest::newRow("draws only") << "A=B B=A A=B"
                                << "A B" << QList<double>{2500, 2500};
    // A scores 90 of 100, so the odds are 9 and the gap is 400 * log10(9) = 381.7, which puts A
    // near 2690.8 and B near 2309.2.
    const double gap90 = 400.0 * std::log10(9.0);
    // Both engines have White 50 times. "B<A" is a win for A with Black, so A's wins are the 45 of
    // each colour and its losses the 5 of each colour.
    QTest::newRow("90 % over 100 games") << repeat("A>B", 45) + " " + repeat("B<A", 45) + " " + repeat("A<B", 5) + " " +
                                                repeat("B>A", 5)
                                         << "A B" << QList<double>{2500 + gap90 / 2, 2500 - gap90 / 2};
    // On a chain each link's gap is its own score's logit, and the mean stays at the centre.
    QTest::newRow("chain of two 75 % links") << "A>B A>B A>B B>A B>C B>C C=B C=B"
                                             << "A B C" << QList<double>{2500 + GAP75, 2500, 2500 - GAP75};
}

void TestUnits::knownAnswers()
{
    QFETCH(QString, games);
    QFETCH(QString, names);
    QFETCH(QList<double>, expected);
    const Solution s = solve(gamesFrom(games), {});
    QVERIFY(s.converged);
    // The expected values follow from the bare scores alone, so a prior in any pool would mean
    // that another problem had been solved.
    QCOMPARE(s.poolsWithPrior, 0);
    const QStringList list = names.split(' ');
    // Looking engines up by name keeps this test independent of the order in which the solver
    // lists them.
    for (int i = 0; i < list.size(); ++i) {
        const double elo = eloOf(s, list[i].toStdString());
        QVERIFY2(std::fabs(elo - expected[i]) < 1e-6,
                 qPrintable(QString("%1: %2 instead of %3").arg(list[i]).arg(elo).arg(expected[i])));
    }
}

// Checks that anchors keep their values exactly while free engines settle around them, and that an
// anchor without games gets a note but no rating.
void TestUnits::anchorsHeldAndThirdEngine()
{
    // C scores 50 % against both anchors, so the likelihood puts it midway; D scores 75 % against C.
    const GameData games = gamesFrom("A>B B=A C>A A>C C=B B=C D>C D>C D>C C>D N>A");
    // C has 2 points from 4 games with the anchors, and at 2500 it expects 2 * 0.36 + 2 * 0.64 =
    // 2. D met only C, so D's own rating absorbs its score and leaves C in place. N won its single
    // game, yet as an anchor it stays at 2700.
    const Solution s = solve(games, {{"A", 2600}, {"B", 2400}, {"N", 2700}, {"Ghost", 3000}});
    QVERIFY(s.converged);
    QCOMPARE(eloOf(s, "A"), 2600.0);
    QCOMPARE(eloOf(s, "B"), 2400.0);
    QCOMPARE(eloOf(s, "N"), 2700.0);
    QVERIFY(std::fabs(eloOf(s, "C") - 2500.0) < 1e-6);
    QVERIFY(std::fabs(eloOf(s, "D") - (2500.0 + GAP75)) < 1e-6);
    // The five are A, B, C, D and N; Ghost played no game.
    QCOMPARE(s.ratings.size(), size_t(5));
    QVERIFY(std::any_of(s.notes.begin(), s.notes.end(),
                        [](const std::string &n) { return n.find("'Ghost'") != std::string::npos; }));
}

void TestUnits::whiteAdvantage()
{
    // Equal engines, White scores 75 % whichever engine has it.
    const GameData games = gamesFrom(repeat("A>B A>B A>B A<B B>A B>A B>A B<A", 3));
    // The advantage is estimated only when this option is set; the last check of this test relies
    // on the default being off.
    SolveOptions withW;
    withW.white = true;
    const Solution s = solve(games, {}, withW);
    QVERIFY(s.converged);
    QVERIFY2(std::fabs(s.whiteAdvantage - GAP75) < 0.05, qPrintable(QString::number(s.whiteAdvantage)));
    // A has 3 points of 4 with White and 1 of 4 with Black, and so has B, so the whole imbalance
    // has to go to the colour and none to the ratings.
    QVERIFY(std::fabs(eloOf(s, "A") - eloOf(s, "B")) < 1e-6);

    // White advantage on top of a real gap: A 2650 vs B 2350, White +100, generated exactly.
    const double pA = 1.0 / (1.0 + std::pow(10.0, -(300.0 + 100.0) / 400.0));
    // Both values are White's expected score. A with White has 400 points in hand, 1 / (1 + 0.1) =
    // 0.909; B with White is 200 short, 1 / (1 + 3.162) = 0.240.
    const double pB = 1.0 / (1.0 + std::pow(10.0, -(-300.0 + 100.0) / 400.0));
    GameData exact;
    for (int i = 0; i < 10; ++i) {
        exact.addGame("A", "B", pA); // fractional scores stand for many games at once
        exact.addGame("B", "A", pB);
    }
    const Solution t = solve(exact, {}, withW);
    QVERIFY(std::fabs(t.whiteAdvantage - 100.0) < 0.05);
    // The gap of 300 is centred on 2500, which gives 2500 + 150 for A.
    QVERIFY(std::fabs(eloOf(t, "A") - 2650.0) < 0.05);
    const Solution noW = solve(exact, {});
    // With the option off the field must be exactly zero, even for games that were generated with
    // an advantage.
    QCOMPARE(noW.whiteAdvantage, 0.0);
}

// Pools in which some engine or group took every point, or lost every point, have no finite
// maximum of the likelihood. These rows state when a prior has to step in, how many pools are
// found, and which order must still come out.
void TestUnits::degenerate_data()
{
    QTest::addColumn<QString>("games");
    QTest::addColumn<QString>("anchors"); // "name:elo" pairs
    QTest::addColumn<bool>("white");
    QTest::addColumn<int>("pools");
    QTest::addColumn<int>("poolsWithPrior");
    QTest::addColumn<QString>("order"); // best first
    QTest::newRow("100 %") << repeat("A>B B<A", 5) << "" << false << 1 << 1 << "A B";
    QTest::newRow("100 % with -W") << repeat("A>B B<A", 5) << "" << true << 1 << 1 << "A B";
    // C lost all three of its games, while A and B took points from each other. The one perfect
    // score is enough for the pool to need the prior. A leads B by 2.5 to 1.5.
    QTest::newRow("0 % against a balanced pair") << "A=B B>A A>B A>C B>C C<A A>B"
                                                 << "" << false << 1 << 1 << "A B C";
    // No single engine is perfect here: A and B share points, and so do C and D. Yet the upper
    // pair won all four games across, so the distance between the pairs has no finite answer
    // without a prior.
    QTest::newRow("a group that beat everyone else") << "A=B B>A A>C B>D C<B D<A C=D C>D"
                                                     << "" << false << 1 << 1 << "B A C D";
    // No game links the pairs. With each centred on 2500, A and B stand at 2595.4 and 2404.6, and
    // D, with 2 of 3 points, stands at 2560.2 against C's 2439.8. Hence the interleaved order A D
    // C B.
    QTest::newRow("two separate pools") << "A>B A>B A>B B>A C=D D>C D=C"
                                        << "" << false << 2 << 0 << "A D C B";
    // An anchor fixes the level but does not bound X from below, so the prior is still needed.
    QTest::newRow("free engine lost all to the anchor") << "A>X X<A A>X"
                                                        << "A:2600" << false << 1 << 1 << "A X";
    // Both engines have 2 of 4 points, so the ratings need no prior. It is the advantage of White
    // that the scores leave unbounded, and degenerate() requires it to be finite all the same.
    QTest::newRow("White won every game") << "A>B B>A A>B B>A"
                                          << "" << true << 1 << 0 << "A B";
    // Empty input counts as solved: converged, no pools and no ratings.
    QTest::newRow("no games") << ""
                              << "" << true << 0 << 0 << "";
}

void TestUnits::degenerate()
{
    QFETCH(QString, games);
    QFETCH(QString, anchors);
    QFETCH(bool, white);
    QFETCH(int, pools);
    QFETCH(int, poolsWithPrior);
    QFETCH(QString, order);
    std::vector<FixedElo> fixed;
    // Skipping empty parts makes an empty column mean no anchors. Otherwise it would yield one
    // anchor with an empty name and an Elo of 0.
    for (const QString &a : anchors.split(' ', Qt::SkipEmptyParts))
        fixed.push_back({a.section(':', 0, 0).toStdString(), a.section(':', 1).toInt()});
    SolveOptions options;
    options.white = white;
    const Solution s = solve(gamesFrom(games), fixed, options);
    QVERIFY(s.converged);
    QCOMPARE(s.pools, pools);
    QCOMPARE(s.poolsWithPrior, poolsWithPrior);
    QVERIFY(std::isfinite(s.whiteAdvantage));
    QStringList names;
    for (const Rating &r : s.ratings) {
        // This stands before the order check because a rating that is not finite would make the
        // order meaningless.
        QVERIFY2(std::isfinite(r.elo), r.name.c_str());
        names << QString::fromStdString(r.name);
    }
    QCOMPARE(names.join(' '), order);
}

void TestUnits::pgnReading_data()
{
    QTest::addColumn<QByteArray>("pgn");
    // Each engine "name points/games", then the games without a result, without both players and
    // of self-play, then the lines skipped for their length.
    QTest::addColumn<QString>("expected");

    // Engine A wins with White and draws with Black, 1.5 of 2. The rows up to the byte-order mark
    // vary only the bytes around the same two games, so they share one expected text.
    const QByteArray twoGames = "[Event \"x\"]\n[White \"Engine A\"]\n[Black \"Lynx Ω\"]\n"
                                "[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
                                "[Event \"x\"]\n[White \"Lynx Ω\"]\n[Black \"Engine A\"]\n"
                                "[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n";
    const QString twoExpected = "Engine A 1.5/2; Lynx Ω 0.5/2 | 0 0 0 0";
    QTest::newRow("LF") << twoGames << twoExpected;
    QTest::newRow("CR LF") << QByteArray(twoGames).replace("\n", "\r\n") << twoExpected;
    QTest::newRow("lone CR") << QByteArray(twoGames).replace("\n", "\r") << twoExpected;
    QTest::newRow("no line end at the very end") << twoGames.chopped(1) << twoExpected;
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + twoGames << twoExpected;
    // The third game has "1-0" in its move text but no Result tag, and still counts as unfinished:
    // the tag alone decides. A and B are absent from the expected engines, since none of their
    // games counted.
    QTest::newRow("unfinished and unknown results skipped")
        << twoGames + "\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. e4 *\n"
                      "\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-1\"]\n\n1. e4\n"
                      "\n[White \"A\"]\n[Black \"B\"]\n\n1. e4 1-0\n"
        << "Engine A 1.5/2; Lynx Ω 0.5/2 | 3 0 0 0";
    // WhiteElo must not be taken for White, although it begins with the same letters.
    QTest::newRow("Result before the players, indented tags, blanks trimmed")
        << QByteArray("  [Result \"0-1\"]\n\t[Black   \"  Méridien 1.0 \"]\n[White \"Old.T 0.9\"]\n"
                      "[WhiteElo \"2400\"]\n\n1. e4 0-1\n")
        << "Méridien 1.0 1.0/1; Old.T 0.9 0.0/1 | 0 0 0 0";
    // No blank line or move text divides these games; the second White is what closes the first
    // game and opens the next.
    QTest::newRow("games without move text separate on a repeated tag")
        << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n"
                      "[White \"B\"]\n[Black \"A\"]\n[Result \"1-0\"]\n")
        << "A 1.0/2; B 1.0/2 | 0 0 0 0";
    // The blank line has already ended the tag section, so the bracketed line inside the braces
    // neither renames White nor opens a game.
    QTest::newRow("tag lines inside a comment are move text")
        << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 { a note\n"
                      "[White \"Ghost\"]\n} e5 1-0\n")
        << "A 1.0/1; B 0.0/1 | 0 0 0 0";
    // The expected text starts with a blank because the list of engines before the bar is empty.
    QTest::newRow("self-play and missing player skipped")
        << QByteArray("[White \"A\"]\n[Black \"A\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                      "[White \"  \"]\n[Black \"A\"]\n[Result \"1-0\"]\n\n1-0\n")
        << " | 0 1 1 0";
    // The quotes around Q are not followed by a bracket and so belong to the name; what follows
    // the closing bracket is ignored.
    QTest::newRow("name ends at the first quote before the bracket")
        << QByteArray("[White \"Mr \"Q\" 2\"] trailing\n[Black \"B\"]\n[Result \"0-1\"]\n\n0-1\n")
        << "B 1.0/1; Mr \"Q\" 2 0.0/1 | 0 0 0 0";

    // The rules that decide which games count, and so each engine's games in the ranking.
    const QByteArray ab = "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n";
    QTest::newRow("blank-only White") << QByteArray("[White \" \t \"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n") + ab
                                      << "A 1.0/1; B 0.0/1 | 0 1 0 0";
    QTest::newRow("empty Black") << ab + "[White \"A\"]\n[Black \"\"]\n[Result \"0-1\"]\n\n0-1\n"
                                 << "A 1.0/1; B 0.0/1 | 0 1 0 0";
    QTest::newRow("no Black tag") << ab + "[White \"A\"]\n[Result \"0-1\"]\n\n0-1\n"
                                  << "A 1.0/1; B 0.0/1 | 0 1 0 0";
    QTest::newRow("lower-case tag name is another tag")
        << ab + "[white \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n0-1\n"
        << "A 1.0/1; B 0.0/1 | 0 1 0 0";
    QTest::newRow("byte-order mark, then a blank line") << "\xEF\xBB\xBF\n" + ab << "A 1.0/1; B 0.0/1 | 0 0 0 0";
    // The mark is dropped only at the start of the input. Here it turns the White line into text,
    // so the section that follows has a Black and a Result but no White, and counts as a game
    // without players.
    QTest::newRow("byte-order mark after the first line is text")
        << ab + "\xEF\xBB\xBF[White \"C\"]\n[Black \"D\"]\n[Result \"1-0\"]\n\n1-0\n"
        << "A 1.0/1; B 0.0/1 | 0 1 0 0";
    // The repeated Event starts each new game, so the tags after it belong to that game. A has 1 +
    // 0.5 + 0 points, and B the same.
    QTest::newRow("three tag sections without move text")
        << QByteArray("[Event \"e\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n"
                      "[Event \"e\"]\n[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n"
                      "[Event \"e\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n")
        << "A 1.5/3; B 1.5/3 | 0 0 0 0";
    // The first game keeps its own 1-0 and counts. The second Result does not overwrite it but
    // starts a game that has no names.
    QTest::newRow("a repeated Result opens a game without players")
        << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[Result \"0-1\"]\n\n0-1\n")
        << "A 1.0/1; B 0.0/1 | 0 1 0 0";
    QTest::newRow("blanks inside the Result's quotes")
        << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \" 0-1 \"]\n") << "A 0.0/1; B 1.0/1 | 0 0 0 0";
    QTest::newRow("a result outside the three, and none")
        << ab + "[White \"A\"]\n[Black \"B\"]\n[Result \"1/2\"]\n\n[White \"A\"]\n[Black \"B\"]\n\n1-0\n"
        << "A 1.0/1; B 0.0/1 | 2 0 0 0";
    QTest::newRow("self-play after trimming") << ab + "[White \"A \"]\n[Black \" A\"]\n[Result \"1-0\"]\n"
                                              << "A 1.0/1; B 0.0/1 | 0 0 1 0";
    // C must not appear with 0/0: an engine enters the data only through a game that counts.
    QTest::newRow("engine only in games that do not count") << ab + "[White \"C\"]\n[Black \"A\"]\n[Result \"*\"]\n"
                                                            << "A 1.0/1; B 0.0/1 | 1 0 0 0";
    // A line past the limit is passed over as if it were not there; one at the limit is move text,
    // which ends the tag section.
    const QByteArray atLimit(int(MAX_LINE), 'x'), overLimit(int(MAX_LINE) + 1, 'x');
    QTest::newRow("line over the limit inside the tags")
        << "[White \"A\"]\n" + overLimit + "\n[Black \"B\"]\n[Result \"1-0\"]\n"
        << "A 1.0/1; B 0.0/1 | 0 0 0 1";
    // The text line cuts the section in two: one part has only White, the other has Black and
    // Result. Neither has both players, hence the 2.
    QTest::newRow("line at the limit inside the tags")
        << "[White \"A\"]\n" + atLimit + "\n[Black \"B\"]\n[Result \"1-0\"]\n"
        << " | 0 2 0 0";
    // The unfinished line is three times the limit yet counts as one long line, and its opening
    // "[White" must not start a game, which would show in the count without players.
    QTest::newRow("tag line without end at the end of the file")
        << ab + "[White \"" + QByteArray(3 * int(MAX_LINE), '\0') << "A 1.0/1; B 0.0/1 | 0 0 0 1";
    QTest::newRow("CR LF lines over the limit") << QByteArray(ab).replace("\n", "\r\n") + overLimit + "\r\n" +
                                                       overLimit + "\r\n" + QByteArray(ab).replace("\n", "\r\n")
                                                << "A 2.0/2; B 0.0/2 | 0 0 0 2";
}

void TestUnits::pgnReading()
{
    QFETCH(QByteArray, pgn);
    QFETCH(QString, expected);
    std::istringstream in(pgn.toStdString());
    GameData data;
    std::string error;
    QVERIFY(readPgn(in, data, error));
    QStringList engines;
    // names, points and played run in parallel: the same index means the same engine.
    for (std::size_t i = 0; i < data.names.size(); ++i)
        engines << QString("%1 %2/%3")
                       .arg(QString::fromStdString(data.names[i]))
                       .arg(data.points[i], 0, 'f', 1)
                       .arg(data.played[i]);
    // Sorting frees the expected text from the order in which the engines entered the data.
    engines.sort();
    const QString got =
        engines.join("; ") +
        QString(" | %1 %2 %3 %4").arg(data.unfinished).arg(data.noPlayers).arg(data.selfPlay).arg(data.longLines);
    QCOMPARE(got, expected);
}

namespace {

// Every line of a text, by next() when oneByOne, else by forEach(); a skipped line shows as "<long>".
QStringList linesOf(const std::string &text, bool oneByOne)
{
    std::istringstream in(text);
    LineReader reader(in);
    QStringList lines;
    // Each line is copied into a QString at once, so the list does not depend on how long the
    // reader's view stays valid.
    const auto add = [&](std::string_view line, bool tooLong) {
        lines << (tooLong ? QString("<long>") : QString::fromUtf8(line.data(), qsizetype(line.size())));
    };
    // Callers compare both ways of reading with one expected list, which keeps next() and
    // forEach() in agreement.
    if (oneByOne) {
        std::string_view line;
        while (reader.next(line)) add(line, reader.tooLong());
    } else {
        reader.forEach(add);
    }
    return lines;
}

} // namespace

void TestUnits::lineEnds_data()
{
    // A line end placed just before, on and after the edges of the reader's 64-byte chunks and of
    // its 256 KiB blocks; a CR LF split by an edge is still one line end.
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("end");
    // For "\r\n" end[1] is the line feed, for the one-character ends it is the terminating zero;
    // that picks the label. With at = 63 and CR LF, the CR is byte 63 and the LF byte 64, on
    // either side of a chunk edge.
    for (int at : {62, 63, 64, 65, 127, 128, (1 << 18) - 2, (1 << 18) - 1, 1 << 18, (1 << 18) + 1})
        for (const char *end : {"\r\n", "\r", "\n"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(at).arg(end[1]           ? "CR LF"
                                                                   : end[0] == '\r' ? "CR"
                                                                                    : "LF")))
                << at << QByteArray(end);
}

void TestUnits::lineEnds()
{
    QFETCH(int, at);
    QFETCH(QByteArray, end);
    std::string text(std::size_t(at), 'x');
    // The doubled line end must give one empty line, and "last" must be returned although no line
    // end follows it.
    text += end.toStdString() + "second" + end.toStdString() + end.toStdString() + "last";
    const QStringList expected{QString(at, 'x'), "second", "", "last"};
    QCOMPARE(linesOf(text, true), expected);
    QCOMPARE(linesOf(text, false), expected);
}

void TestUnits::longLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("at the limit") << int(MAX_LINE) << false;
    QTest::newRow("one byte over") << int(MAX_LINE) + 1 << true;
    QTest::newRow("many blocks over") << 5 * int(MAX_LINE) + 7 << true;
}

void TestUnits::longLines()
{
    QFETCH(int, length);
    QFETCH(bool, skipped);
    // The long line starts inside a block, so that it runs over several of them.
    for (const std::string &tail : {std::string("\nafter"), std::string()}) {
        // The filler is zero bytes, which must count as ordinary content and must not end the
        // line. The eight bytes of "before" and its line end shift the start off the block edge.
        const std::string text = "before\r\n" + std::string(std::size_t(length), '\0') + tail;
        QStringList expected{"before", skipped ? "<long>" : QString(length, QChar(0))};
        if (!tail.empty()) expected << "after";
        QCOMPARE(linesOf(text, true), expected);
        QCOMPARE(linesOf(text, false), expected);
    }
}

void TestUnits::linesAgreeWithPlainSplit()
{
    // Random text over many blocks, line ends of every kind in runs, lines of every length up to
    // twice the limit: both ways of reading give what a byte-by-byte split gives.
    std::uint64_t state = 42;
    const auto next = [&]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper bits are used because the low bits of a generator with a power-of-two modulus
        // repeat after short periods.
        return static_cast<unsigned>(state >> 33);
    };
    std::string text;
    while (text.size() < (6u << 20)) {
        const unsigned kind = next() % 100;
        // Nine lines in ten are under 100 bytes, so that many line ends fall close together; about
        // one in a hundred is drawn from up to twice the limit, so that some are skipped.
        const std::size_t length = kind < 90 ? next() % 100 : kind < 99 ? next() % 70000 : next() % (2 * MAX_LINE);
        text.append(length, char('a' + next() % 26));
        // "\r\r\n" is two line ends, a lone CR and then a CR LF, with an empty line between them.
        static const char *const ENDS[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
        text += ENDS[next() % 5];
    }
    text.append(next() % 1000, 'z');
    // The expected lines are split from the finished text, not noted while it is built, because
    // neighbouring pieces can merge: an end "\r", an empty line and an end "\n" together form one
    // CR LF.
    QStringList expected;
    QString current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') {
            current += QChar(text[i]);
            continue;
        }
        expected << (std::size_t(current.size()) > MAX_LINE ? QString("<long>") : current);
        current.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    // A text that stops right after a line end has no further empty line.
    if (!current.isEmpty()) expected << current;
    // Makes sure the random text really held a line over the limit; without one the skipping would
    // go untested.
    QVERIFY(expected.contains("<long>"));
    QCOMPARE(linesOf(text, true), expected);
    QCOMPARE(linesOf(text, false), expected);
}

void TestUnits::anchorsFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected"); // "name=elo|..." or "error: <text in the message>"
    QTest::newRow("as the application writes it")
        << QByteArray("\"Engine A\",2600\n\"Lynx Ω\",-40\n") << "Engine A=2600|Lynx Ω=-40";
    QTest::newRow("blanks, blank lines and CR LF")
        << QByteArray("  \"Engine A\" ,  2600 \r\n\r\n\t\"B c\",2400") << "Engine A=2600|B c=2400";
    // The name itself contains a quote followed by a comma, so it has to run to the last such
    // pair, the one before the number.
    QTest::newRow("quotes and commas inside a name") << QByteArray("\"a \"q\", b\",2500\n") << "a \"q\", b=2500";
    // Repeating an anchor with the same Elo is accepted and stored once; a different Elo is an
    // error, as the last row shows.
    QTest::newRow("same anchor twice") << QByteArray("\"A\",2500\n\"A\",2500\n") << "A=2500";
    QTest::newRow("empty file") << QByteArray("\n\n") << "";
    QTest::newRow("unquoted name") << QByteArray("\"A\",1\nEngine,2600\n") << "error: line 2:";
    QTest::newRow("fractional Elo") << QByteArray("\"A\",2600.5\n") << "error: line 1: the Elo";
    QTest::newRow("no Elo") << QByteArray("\"A\",\n") << "error: line 1: the Elo";
    QTest::newRow("no comma") << QByteArray("\"A\" 2600\n") << "error: line 1:";
    QTest::newRow("empty name") << QByteArray("\"\",2600\n") << "error: line 1: empty";
    // The limit applies to the whole line: with its quotes, comma and number this one has 1048583
    // bytes. The expected message spells the limit out, so it has to change together with
    // MAX_LINE.
    QTest::newRow("line over the length limit") << "\"A\",2500\n\"" + QByteArray(int(MAX_LINE), 'B') + "\",2400\n"
                                                << "error: line 2: longer than 1048576 bytes";
    QTest::newRow("same engine at two Elo values")
        << QByteArray("\"A\",2500\n\"A\",2600\n") << "error: line 2: engine 'A' is already held";
}

void TestUnits::anchorsFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    std::istringstream in(text.toStdString());
    std::vector<FixedElo> anchors;
    std::string error;
    const bool ok = parseAnchors(in, anchors, error);
    if (expected.startsWith("error: ")) {
        QVERIFY(!ok);
        // mid(7) drops the "error: " prefix; the rest need only occur somewhere in the message, so
        // a row can name just the part that matters.
        QVERIFY2(QString::fromStdString(error).contains(expected.mid(7)), error.c_str());
        return;
    }
    QVERIFY2(ok, error.c_str());
    QStringList got;
    for (const FixedElo &a : anchors) got << QString::fromStdString(a.name) + "=" + QString::number(a.elo);
    QCOMPARE(got.join('|'), expected);
}

void TestUnits::ratingTextReadsBack()
{
    // Names with blanks, dots, non-ASCII letters, a colon and digits, all as the parser must see them.
    GameData games = gamesFrom("");
    const char *names[] = {"Méridien 1.0",  "Lynx Ω", "Old Tortoise 0.9",
                           "Ratio: 3 to 1", "X",      "Engine with a rather long name 12.3.4"};
    // Each pair meets twice. The lower index wins with White and gets a draw or a win with Black:
    // the first name scores 5 + 3 * 0.5 + 2 = 8.5 of 10 and the last 1.5. So nobody has a perfect
    // score, and half points appear in the text.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            if (i != j) games.addGame(names[i], names[j], i < j ? 1.0 : (i - j) % 2 ? 0.5 : 0.0);
    SolveOptions options;
    options.white = true;
    // Holding X at 2450 keeps the ratings well above zero, which matters because RANKING accepts
    // no minus sign.
    const Solution s = solve(games, {{"X", 2450}}, options);
    std::ostringstream out;
    writeRatingText(out, s);
    const QString text = QString::fromStdString(out.str());
    const QStringList lines = text.split('\n');

    // The four header lines never match, even with the blank line that whitespace may cross.
    QVERIFY(!RANKING.match(lines.mid(0, 4).join('\n') + "\n").hasMatch());
    QVERIFY(lines[1].isEmpty());
    QVERIFY(lines[3].startsWith("----"));

    auto it = RANKING.globalMatch(text);
    int count = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const Rating &r = s.ratings[static_cast<std::size_t>(count)];
        // Each match is exactly one line of the ranking, in order.
        QCOMPARE(text.left(m.capturedStart()).count('\n'), 4 + count);
        QCOMPARE(m.captured(1).toInt(), count + 1);
        // In "Ratio: 3 to 1" the first colon is followed by a 3, but "to" is no number, so the
        // lazy group extends to the colon of the column.
        QCOMPARE(m.captured(2).trimmed(), QString::fromStdString(r.name));
        QCOMPARE(m.captured(3), QString::number(r.elo, 'f', 1));
        // The points are multiples of a half, so the text gives them back without rounding.
        QCOMPARE(m.captured(4).toDouble(), r.points);
        QCOMPARE(m.captured(5).toInt(), r.games);
        QCOMPARE(m.captured(6).toInt(), percentOf(r.points, r.games));
        // The name harvest stops at the first colon, so a name holding one comes back cut there.
        QCOMPARE(NAME_ONLY.match(lines[4 + count]).captured(1),
                 QString::fromStdString(r.name).section(':', 0, 0).trimmed());
        ++count;
    }
    // Without this count a text with no match at all would pass, since the loop would not run. It
    // also shows that the lines after the ranking do not match.
    QCOMPARE(count, 6);
    QVERIFY(text.contains(QString("   1 %1").arg(QString::fromStdString(s.ratings[0].name))));
    QVERIFY(text.contains("\nWhite advantage: "));
}

void TestUnits::negativeRatingWrittenWithSign()
{
    // Anchoring far down drives a rating below zero; it is written as it is, sign included.
    const GameData games = gamesFrom("A>B A>B A>B B>A");
    const Solution s = solve(games, {{"A", 100}});
    std::ostringstream out;
    writeRatingText(out, s);
    const QString text = QString::fromStdString(out.str());
    // B lies 190.848 below 100, at -90.848, written as " -90.8" in a column six wide.
    QVERIFY2(text.contains(QString(" : %1 ").arg(100 - GAP75, 6, 'f', 1)), qPrintable(text));
    auto it = RANKING.globalMatch(text);
    QVERIFY(it.hasNext());
    QCOMPARE(it.next().captured(2).trimmed(), QString("A"));
    // B's line does not match because the rating group takes digits and dots but no sign, so A's
    // is the only match.
    QVERIFY(!it.hasNext());
}

void TestUnits::notConvergedSaysSo()
{
    // Anchors far apart need more steps than this; the answer must say it is no maximum.
    const GameData games = gamesFrom("A>C C>A B>C C=B A>B C>B");
    SolveOptions options;
    options.maxIterations = 2;
    const Solution s = solve(games, {{"A", 100000}, {"B", -100000}}, options);
    QVERIFY(!s.converged);
    // The emptiness test has to come first, since back() on an empty vector is undefined.
    QVERIFY(!s.notes.empty() && s.notes.back().find("no maximum reached in 2 iterations") != std::string::npos);
    // The same input converges with more steps, which shows that the failure above came from the
    // step limit and not from the games.
    options.maxIterations = 100;
    QVERIFY(solve(games, {{"A", 100000}, {"B", -100000}}, options).converged);
}

void TestUnits::percent_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("pct");
    // 12.5 of 20 is exactly 62.5, and a half goes to the even neighbour, 62 and not 63.
    QTest::newRow("62.5 % rounds to even") << 12.5 << 20 << 62;
    QTest::newRow("two thirds") << 2.0 << 3 << 67;
    QTest::newRow("all") << 10.0 << 10 << 100;
    QTest::newRow("none") << 0.0 << 7 << 0;
    // Zero games must give 0 and not a division by zero.
    QTest::newRow("no games") << 0.0 << 0 << 0;
}

void TestUnits::percent()
{
    QFETCH(double, points);
    QFETCH(int, games);
    QFETCH(int, pct);
    QCOMPARE(percentOf(points, games), pct);
}

void TestUnits::csvQuoting()
{
    // The names avoid blanks because gamesFrom() splits on them, but a comma and a quote pass
    // through it unchanged.
    const Solution s = solve(gamesFrom("Plain>Comma,name Comma,name=Quote\"d"), {});
    std::ostringstream out;
    writeCsv(out, s);
    const QStringList rows = QString::fromStdString(out.str()).split('\n', Qt::SkipEmptyParts);
    // One header and three engines.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QString("Rank,Name,Elo,Points,Games,Percent"));
    // The rank is matched as any digit, since this test is about quoting and not about the order.
    // A plain name stays without quotes.
    QVERIFY(rows.filter(QRegularExpression("^\\d,Plain,")).size() == 1);
    QVERIFY(rows.filter(QRegularExpression("^\\d,\"Comma,name\",")).size() == 1);
    // A quote inside a field is doubled and the field enclosed in quotes, so Quote"d becomes
    // "Quote""d".
    QVERIFY(rows.filter(QRegularExpression("^\\d,\"Quote\"\"d\",")).size() == 1);
}

// This main() creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
