// The match test: the pairing of games in file order, the figures by game and by pair against values computed
// apart (in double precision by a separate program, outside this code), the log-likelihood ratio against a
// published case and against a direct maximisation in the test, the bounds, the verdict and the texts.
#include "headtohead/matchtest.h"

#include "pgn/lineloop.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <atomic>
#include <cmath>

using namespace headtohead;

// Lets QTest carry these types in data columns and hand them back through QFETCH.
Q_DECLARE_METATYPE(Score)
Q_DECLARE_METATYPE(Sample)
Q_DECLARE_METATYPE(std::vector<MatchGame>)

using Penta = std::array<qint64, 5>;
// The alias is needed here: written out, the comma in std::array<qint64, 5> would split the
// macro's argument in two.
Q_DECLARE_METATYPE(Penta)

namespace {

// Takes the bytes by value because QBuffer wants a modifiable array that outlives it; both live
// until the read is done. The default block is 1 MiB.
MatchGamesOutcome readBytes(QByteArray bytes, const QString &a, const QString &b, qint64 blockSize = 1 << 20)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readMatchGames(buffer, a, b, blockSize);
}

// A game read, as "White Black result FEN", the result as 1-0, 0-1, 1/2, * (any other) and the FEN as "-"
// when there is no tag.
QString describe(const MatchGame &g)
{
    // Other and Absent both come out as "*", so this text cannot tell them apart.
    const char *result = g.result == Result::WhiteWins   ? "1-0"
                         : g.result == Result::BlackWins ? "0-1"
                         : g.result == Result::Draw      ? "1/2"
                                                         : "*";
    return QStringList{g.white, g.black, QString::fromLatin1(result), g.fen.value_or(QStringLiteral("-"))}.join(u' ');
}

// A game given as "A-B 1-0 fen" where A is White; "-" for no FEN tag.
MatchGame game(const QString &white, const QString &black, Result result, const char *fen = nullptr)
{
    // The result is from White's side, whichever engine that is. A null fen leaves the optional
    // empty, meaning no FEN tag, which is not the same as a tag with an empty value.
    MatchGame g{white, black, result, std::nullopt};
    if (fen) g.fen = QString::fromUtf8(fen);
    return g;
}

// Σ pᵢ ln qᵢ of a distribution, for the check that a fit is the maximum.
double logLikelihood(const std::vector<double> &p, const std::vector<double> &q)
{
    // Needs q of the same length as p and above zero throughout: with p and q both 0 the term is 0
    // times minus infinity, which is not a number and would spoil the sum.
    double sum = 0.0;
    for (size_t i = 0; i < p.size(); ++i) sum += p[i] * std::log(q[i]);
    return sum;
}

} // namespace

// QTest runs each private slot as a test; one named with _data fills the table for the slot of the
// same name. The tests go from counting pairs and reading PGN to the statistics, and end with the
// report and its texts.
class TestMatchTest : public QObject {
    Q_OBJECT

private slots:
    void pairing_data()
    {
        // Scores are wins, draws, losses as A sees them. The index into pairs is twice the points
        // A took from the two games, from 0 for two losses to 4 for two wins.
        QTest::addColumn<std::vector<MatchGame>>("games");
        QTest::addColumn<Score>("total");
        QTest::addColumn<Score>("asWhite");
        QTest::addColumn<Penta>("pairs");
        QTest::addColumn<qint64>("unpaired");
        const QString a = "A", b = "B", c = "C";
        // A wins as White and draws as Black: 1.5 points, so index 3. Only the win goes into
        // asWhite.
        QTest::newRow("colours reversed, no FEN: a pair")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(b, a, Result::Draw)} << Score{1, 1, 0}
            << Score{1, 0, 0} << Penta{0, 0, 0, 1, 0} << qint64(0);
        QTest::newRow("same colours twice: both unpaired")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(a, b, Result::BlackWins)} << Score{1, 0, 1}
            << Score{1, 0, 1} << Penta{} << qint64(2);
        QTest::newRow("different FEN: unpaired")
            << std::vector<MatchGame>{game(a, b, Result::Draw, "x"), game(b, a, Result::Draw, "y")} << Score{0, 2, 0}
            << Score{0, 1, 0} << Penta{} << qint64(2);
        QTest::newRow("FEN in one only: unpaired")
            << std::vector<MatchGame>{game(a, b, Result::Draw, "x"), game(b, a, Result::Draw)} << Score{0, 2, 0}
            << Score{0, 1, 0} << Penta{} << qint64(2);
        // A loses first as Black, then as White: 0 points, index 0. Either colour may come first.
        QTest::newRow("same FEN: a pair")
            << std::vector<MatchGame>{game(b, a, Result::WhiteWins, "x"), game(a, b, Result::BlackWins, "x")}
            << Score{0, 0, 2} << Score{0, 0, 1} << Penta{1, 0, 0, 0, 0} << qint64(0);
        // Games with C are passed over and count nowhere. A's win and loss against B then stand
        // next to each other and give 1 point, index 2.
        QTest::newRow("other engines' games between do not break a pair")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(a, c, Result::WhiteWins),
                                      game(c, b, Result::Draw), game(b, a, Result::WhiteWins)}
            << Score{1, 0, 1} << Score{1, 0, 0} << Penta{0, 0, 1, 0, 0} << qint64(0);
        // The game with result Other sits between A's two wins and is ignored, so they still pair
        // for 2 points, index 4. The last game, with no result, is not counted as unpaired either.
        QTest::newRow("a game without result takes no place")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(b, a, Result::Other),
                                      game(b, a, Result::BlackWins), game(a, b, Result::Absent)}
            << Score{2, 0, 0} << Score{1, 0, 0} << Penta{0, 0, 0, 0, 1} << qint64(0);
        // The first two games have A as White and cannot pair. Only the first is set aside; the
        // second pairs with the third for 1 point. Dropping both would leave three unpaired games.
        QTest::newRow("an unmatched first game leaves the next free to pair")
            << std::vector<MatchGame>{game(a, b, Result::Draw), game(a, b, Result::WhiteWins),
                                      game(b, a, Result::WhiteWins)}
            << Score{1, 1, 1} << Score{1, 1, 0} << Penta{0, 0, 1, 0, 0} << qint64(1);
        QTest::newRow("three in a row: the third alone")
            << std::vector<MatchGame>{game(a, b, Result::Draw), game(b, a, Result::BlackWins),
                                      game(a, b, Result::BlackWins)}
            << Score{1, 1, 1} << Score{0, 1, 1} << Penta{0, 0, 0, 1, 0} << qint64(1);
        // The third game has the colours to match the first, but the first is already used by the
        // second.
        QTest::newRow("a pair never reaches back past a paired game")
            << std::vector<MatchGame>{game(a, b, Result::Draw), game(b, a, Result::Draw), game(b, a, Result::Draw)}
            << Score{0, 3, 0} << Score{0, 1, 0} << Penta{0, 0, 1, 0, 0} << qint64(1);
        QTest::newRow("no games") << std::vector<MatchGame>{} << Score{} << Score{} << Penta{} << qint64(0);
    }

    void pairing()
    {
        QFETCH(std::vector<MatchGame>, games);
        QFETCH(Score, total);
        QFETCH(Score, asWhite);
        QFETCH(Penta, pairs);
        QFETCH(qint64, unpaired);
        const MatchCounts counts = countMatch(games, "A", "B");
        QCOMPARE(counts.total, total);
        QCOMPARE(counts.asWhite, asWhite);
        // What A did as Black is what remains of the total once its games as White are taken away.
        Score asBlack = total;
        asBlack.wins -= asWhite.wins;
        asBlack.draws -= asWhite.draws;
        asBlack.losses -= asWhite.losses;
        QCOMPARE(counts.asBlack, asBlack);
        QCOMPARE(counts.pentanomial, pairs);
        QCOMPARE(counts.unpaired, unpaired);
        // Each counted game belongs to one pair or is unpaired, so none is lost or counted twice.
        QCOMPARE(counts.pairs() * 2 + counts.unpaired, total.games());
        // B's view is the mirror of A's.
        const MatchCounts mirrored = countMatch(games, "B", "A");
        QCOMPARE(mirrored.total, total.reversed());
        QCOMPARE(mirrored.unpaired, unpaired);
        // Points in a pair add up to 2, so A's index i is B's index 4 - i: 1.5 points for A, index
        // 3, are 0.5 for B, index 1.
        for (size_t i = 0; i < 5; ++i) QCOMPARE(mirrored.pentanomial[i], pairs[4 - i]);
    }

    // The PGN reader keeps the games of the two engines in file order with their FEN tags, whatever the line
    // ends.
    void readGames()
    {
        // Six games, with CR LF, lone CR and LF as line ends. The game against C and the one
        // without a Result tag must be left out, which leaves four. The first FEN starts with a
        // blank and the last FEN tag is indented.
        QByteArray pgn = "[Event \"x\"]\r\n[White \"A\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n"
                         "[FEN \" 8/8/8/8/8/8/8/K6k w - - 0 1 \"]\r\n\r\n1. e4 1-0\r\n"
                         "[White \"B\"]\r[Black \"A\"]\r[Result \"1/2-1/2\"]\r[Round \"2\"]\r"
                         "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\r\r1/2-1/2\r"
                         "[White \"A\"]\n[Black \"C\"]\n[Result \"0-1\"]\n\n0-1\n"
                         "[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n*\n"
                         "[White \"A\"]\n[Black \"B\"]\n\n1. d4\n"
                         "[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n  [FEN \"start\"]\n0-1";
        QBuffer buffer(&pgn);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const MatchGamesOutcome read = readMatchGames(buffer, "A", "B");
        QVERIFY(read.ok());
        QCOMPARE(read.games.size(), size_t(4));
        QCOMPARE(read.games[0].white, QStringLiteral("A"));
        QCOMPARE(read.games[0].result, Result::WhiteWins);
        // The blank at the start of the FEN value is gone. Pairing depends on this, since the
        // second game has the same position without the blank.
        QCOMPARE(read.games[0].fen, std::optional<QString>(QStringLiteral("8/8/8/8/8/8/8/K6k w - - 0 1")));
        QCOMPARE(read.games[1].white, QStringLiteral("B"));
        QCOMPARE(read.games[1].result, Result::Draw);
        QCOMPARE(read.games[1].fen, read.games[0].fen);
        // A "*" result is kept by the reader as Other; leaving it out of the score is up to
        // countMatch.
        QCOMPARE(read.games[2].result, Result::Other);
        QCOMPARE(read.games[3].fen, std::optional<QString>(QStringLiteral("start")));
        QCOMPARE(read.games[3].result, Result::BlackWins);
        const MatchCounts counts = countMatch(read.games, "A", "B");
        // A's win and the draw share a FEN and reversed colours: 1.5 points, index 3. The "*" game
        // takes no place, and A's win in the last game stays alone.
        QCOMPARE(counts.pentanomial, (Penta{0, 0, 0, 1, 0}));
        QCOMPARE(counts.unpaired, qint64(1));

        // Blocks that cut lines, and a CR from its LF, anywhere read the same games.
        for (qint64 blockSize : {1, 2, 3, 5, 7, 64}) {
            // The previous read left the buffer at its end, so each read has to start by going
            // back to 0.
            buffer.seek(0);
            const MatchGamesOutcome cut = readMatchGames(buffer, "A", "B", blockSize);
            QCOMPARE(cut.games.size(), read.games.size());
            for (size_t i = 0; i < cut.games.size(); ++i) {
                QCOMPARE(cut.games[i].white, read.games[i].white);
                QCOMPARE(cut.games[i].result, read.games[i].result);
                QCOMPARE(cut.games[i].fen, read.games[i].fen);
            }
        }

        // A stop asked for ends the read before the next block.
        const std::atomic<bool> stop{true};
        // The flag is already set before the first block, so the read must come back without a
        // single game.
        buffer.seek(0);
        QVERIFY(readMatchGames(buffer, "A", "B", 64, &stop).games.empty());
    }

    // The games are those of the game count's rule, not of a reading of its own.
    void readRules_data()
    {
        // Expected games are written as describe() gives them, and longLines is the number of
        // over-long lines the reader reports.
        QTest::addColumn<QByteArray>("pgn");
        QTest::addColumn<QStringList>("games");
        QTest::addColumn<qint64>("longLines");
        // The second White tag closes the C against D game although no moves came between, so A
        // against B gets its own result and FEN.
        QTest::newRow("a repeated tag starts a new game")
            << QByteArray("[White \"C\"]\n[Black \"D\"]\n[Result \"1-0\"]\n[White \"A\"]\n[Black \"B\"]\n"
                          "[Result \"0-1\"]\n[FEN \"x\"]\n\n0-1\n")
            << QStringList{"A B 0-1 x"} << qint64(0);
        // The tags between the braces belong to the comment. Taken as tags, they would add a game
        // of B against A, or change the result of this one.
        QTest::newRow("a comment holding a fake tag")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 { a note\n[White \"B\"]\n"
                          "[Black \"A\"]\n[Result \"0-1\"]\n} 1-0\n")
            << QStringList{"A B 1-0 -"} << qint64(0);
        // A space with a tab, or a vertical tab alone, is no name, so the first two games are not
        // between A and B. Their tags must not leak into the third.
        QTest::newRow("a blank-only name")
            << QByteArray("[White \"A\"]\n[Black \" \t\"]\n[Result \"1-0\"]\n\n1-0\n[White \"\v\"]\n"
                          "[Black \"B\"]\n[Result \"0-1\"]\n\n0-1\n[White \"B\"]\n[Black \"A\"]\n[Result \"1-0\"]\n")
            << QStringList{"B A 1-0 -"} << qint64(0);
        // One byte over the limit is enough. The line is skipped and counted, yet the game around
        // it survives: its names come before the line and its result after.
        QTest::newRow("a line over 1 MB skipped")
            << (QByteArray("[White \"A\"]\n[Black \"B\"]\n") + QByteArray(pgn::MAX_LINE + 1, 'x') +
                "\r\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n")
            << QStringList{"A B 1/2 -"} << qint64(1);
        // Here the over-long line is itself a White tag. It counts as one long line, and the game
        // is read from the tags that follow it.
        QTest::newRow("an unclosed tag line over 1 MB")
            << (QByteArray("[White \"") + QByteArray(pgn::MAX_LINE + 7, '\0') +
                "\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n0-1")
            << QStringList{"A B 0-1 -"} << qint64(1);
        // Blanks are dropped inside the quotes (a form feed after B, a space before 1-0, a
        // vertical tab before y), and a tab may stand between the tag's name and its value.
        QTest::newRow("byte-order mark, blanks as the rule has them")
            << QByteArray("\xef\xbb\xbf[White \"A\"]\n[Black\t\"B\f\"]\n[Result \" 1-0\"]\n[FEN \"\vy \"]\n1-0\n")
            << QStringList{"A B 1-0 y"} << qint64(0);
        // The result comes from the tag, not from the moves: "1-0 " wins over the "*" below it.
        // The second game has only the "*" and no Result tag, so it is left out.
        QTest::newRow("other results kept, no result tag left out")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0 \"]\n*\n[White \"B\"]\n[Black \"A\"]\n*\n")
            << QStringList{"A B 1-0 -"} << qint64(0);
    }

    void readRules()
    {
        QFETCH(QByteArray, pgn);
        QFETCH(QStringList, games);
        QFETCH(qint64, longLines);
        // Blocks of 3 bytes cut nearly every tag, and the larger sizes leave the short texts
        // whole; games and the long-line count must not depend on it.
        for (qint64 blockSize : {qint64(3), qint64(4096), qint64(1) << 20}) {
            const MatchGamesOutcome read = readBytes(pgn, QStringLiteral("A"), QStringLiteral("B"), blockSize);
            QVERIFY(read.ok());
            QStringList got;
            for (const MatchGame &g : read.games) got << describe(g);
            QCOMPARE(got, games);
            QCOMPARE(read.longLines, longLines);
        }
    }

    // For random PGNs the games of A against B with a counted result are the game scan's wins, draws and
    // losses between the two, both colours.
    void readAgreesWithGameScan()
    {
        // Fragments that seldom form a tag by themselves: tag openings and closings, results, line
        // ends, comment and escape marks, blanks and a byte that is not UTF-8.
        const QList<QByteArray> pieces = {
            "[White \"",     "[Black \"", "[Result \"", "[FEN \"",   "\"]", "1-0",  "0-1", "1/2-1/2", "*",
            "[Event \"x\"]", " ",         "\t",         "\r",        "\n",  "\r\n", "A",   "B",       "C",
            "\xc2\xa0",      "\xff",      "1. e4",      "\n\n1-0\n", "{",   "}",    ";",   "%",       "\v",
            "\xef\xbb\xbf",  "\"\"]"};
        // Whole tag lines, so that the random texts hold games of A against B.
        const QList<QByteArray> tags = {"[White \"A\"]\n",        "[Black \"B\"]\n",    "[White \"B\"]\r\n",
                                        "[Black \"A\"]\n",        "[Result \"1-0\"]\n", "[Result \"0-1\"]\r",
                                        "[Result \"1/2-1/2\"]\n", "[FEN \"f\"]\n",      "\n1. e4 1-0\n"};
        // A fixed seed, so each run tests the same texts.
        QRandomGenerator random(20261221);
        qint64 total = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            // Between 1 and 79 pieces, as the upper limit of bounded() is not included.
            for (int i = int(random.bounded(1, 80)); i > 0; --i) {
                // About half the pieces are whole tag lines. The line feed in front puts the tag
                // at the start of a line even after a loose fragment.
                if (random.bounded(2) == 0)
                    bytes += "\n" + tags.at(int(random.bounded(int(tags.size()))));
                else
                    bytes += pieces.at(int(random.bounded(int(pieces.size()))));
            }
            const qint64 block = qint64(random.bounded(1, 9));
            const MatchGamesOutcome read = readBytes(bytes, QStringLiteral("A"), QStringLiteral("B"), block);
            QVERIFY(read.ok());
            // The reader also returns games with result Other, so its list cannot be compared
            // directly; countMatch reduces it to wins, draws and losses.
            const qint64 paired = countMatch(read.games, QStringLiteral("A"), QStringLiteral("B")).total.games();

            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            const ScanOutcome scan = scanGames(buffer, block);
            QVERIFY(scan.ok());
            qint64 scanned = 0;
            const QStringList &names = scan.tally.names();
            for (auto it = scan.tally.pairs().cbegin(); it != scan.tally.pairs().cend(); ++it) {
                // The key holds White's index into names in the upper 32 bits and Black's in the
                // lower: 0x100000002 stands for names[1] as White against names[2].
                const QString &white = names.at(qsizetype(it.key() >> 32));
                const QString &black = names.at(qsizetype(it.key() & 0xFFFFFFFFu));
                if ((white == u"A" && black == u"B") || (white == u"B" && black == u"A")) scanned += it.value().games();
            }
            // Printed before the comparison because a failing QCOMPARE leaves the function, and
            // the input would not be shown.
            if (paired != scanned) qWarning() << "input" << bytes.toHex(' ') << "block" << block;
            QCOMPARE(paired, scanned);
            QCOMPARE(read.longLines, scan.tally.longLines);
            total += scanned;
        }
        QVERIFY(total > 300); // the random texts do hold games of A against B
    }

    // The published case: normalized bounds [0, 2] on 141,152 games.
    void publishedCheck()
    {
        // Both samples describe the same games: the 70,576 pairs are 141,152 games. Results within
        // a pair vary less than single games would, so the pairs give the stronger evidence, 2.25
        // against 0.92.
        const Sample games = trinomial(Score{36433, 68692, 36027});
        const Sample pairs = pentanomial(Penta{365, 16618, 36229, 16974, 390});
        const std::optional<double> byGame = logLikelihoodRatio(games, MatchModel::NormalizedElo, 0.0, 2.0);
        const std::optional<double> byPair = logLikelihoodRatio(pairs, MatchModel::NormalizedElo, 0.0, 2.0);
        QVERIFY(byGame && byPair);
        QCOMPARE(twoDecimals(*byPair), QStringLiteral("2.25"));
        QCOMPARE(twoDecimals(*byGame), QStringLiteral("0.92"));
    }

    void figures_data()
    {
        QTest::addColumn<Sample>("sample");
        // mean, sigma, elo, elo ±, nElo, nElo ±, LOS, computed apart
        QTest::addColumn<QList<double>>("expected");
        // The mean is the same by game and by pair, and so is the nElo ±, which depends on the
        // number of games alone. Sigma differs, as it is per game here and per pair in the next
        // row.
        QTest::newRow("published games") << trinomial(Score{36433, 68692, 36027})
                                         << QList<double>{0.501438165949, 0.358238412321, 0.999342812931, 1.2986574594,
                                                          1.39479746253,  1.81253687834,  0.93425784761};
        QTest::newRow("published pairs") << pentanomial(Penta{365, 16618, 36229, 16974, 390})
                                         << QList<double>{0.501438165949, 0.180056731554, 0.999342812931, 0.92309377552,
                                                          1.96227079349,  1.81253687834,  0.98307759797};
        // Mean (30 + 50/2)/100 = 0.55; variance 0.425 - 0.55² = 0.1225, so sigma 0.35. Elo is
        // 400·log10(0.55/0.45) = 34.86. nElo is 0.05/0.35 times 800/ln 10, or 49.63. The Elo ± is
        // half the distance between the Elo values at 0.55 ± 1.96·0.035.
        QTest::newRow("+30 =50 -20") << trinomial(Score{30, 50, 20})
                                     << QList<double>{0.55,          0.35,          34.8600702876, 48.4711306903,
                                                      49.6336550747, 68.0973747624, 0.92343627449};
        // 25.25 points' worth of pair scores over 50 pairs gives 0.505. nElo divides by √2 as
        // well, to bring a pair's spread to that of a game: 0.005/0.215/√2 times 347.44 is 5.71.
        QTest::newRow("50 pairs") << pentanomial(Penta{2, 10, 25, 11, 2})
                                  << QList<double>{0.505,        0.215,         3.47447167404, 41.6128669848,
                                                   5.7133501988, 68.0973747624, 0.565308964598};
    }

    void figures()
    {
        QFETCH(Sample, sample);
        QFETCH(QList<double>, expected);
        const MatchFigures f = matchFigures(sample);
        // The optionals must be known to hold values before the next line dereferences them.
        QVERIFY(f.elo && f.eloHalfWidth && f.nElo && f.nEloHalfWidth && f.los);
        const double got[] = {f.mean, f.sigma, *f.elo, *f.eloHalfWidth, *f.nElo, *f.nEloHalfWidth, *f.los};
        for (int i = 0; i < 7; ++i) {
            // The tolerance is relative for large figures and absolute below 1: 68.1 may be off by
            // about 7e-8, while 0.35 may be off by 1e-9.
            if (std::fabs(got[i] - expected[i]) > 1e-9 * std::max(1.0, std::fabs(expected[i])))
                QFAIL(qPrintable(QStringLiteral("figure %1: %2, expected %3")
                                     .arg(i)
                                     .arg(got[i], 0, 'g', 15)
                                     .arg(expected[i], 0, 'g', 15)));
        }
    }

    void degenerateFigures()
    {
        // Only wins: no Elo (a score of 1), no spread, but the superiority is certain.
        MatchFigures f = matchFigures(trinomial(Score{5, 0, 0}));
        QVERIFY(!f.elo && !f.eloHalfWidth && !f.nElo && !f.nEloHalfWidth);
        QCOMPARE(f.los, std::optional<double>(1.0));
        // Only draws: Elo 0 with nothing known of its spread, no nElo, no LOS.
        f = matchFigures(trinomial(Score{0, 4, 0}));
        QCOMPARE(f.elo, std::optional<double>(0.0));
        QCOMPARE(f.drawRatio, 1.0);
        QVERIFY(!f.nElo && !f.los);
        // One win, one draw: the upper end of the interval leaves (0, 1), so no ±.
        f = matchFigures(trinomial(Score{1, 1, 0}));
        // Mean 0.75 and sigma 0.25 over two games: 1.96·0.25/√2 is 0.35, so the upper end is about
        // 1.10, and no Elo belongs to a score above 1.
        QVERIFY(f.elo && !f.eloHalfWidth);
        // Nothing at all.
        f = matchFigures(trinomial(Score{}));
        QVERIFY(!f.elo && !f.nElo && !f.los);
        // Without games there is no distribution to fit, so the ratio is absent rather than 0,
        // which would claim balanced evidence.
        QVERIFY(!logLikelihoodRatio(trinomial(Score{}), MatchModel::Elo, 0, 5));
    }

    // The Elo model's LLR against a separate maximisation, computed apart.
    void eloModel_data()
    {
        QTest::addColumn<Sample>("sample");
        QTest::addColumn<double>("elo0");
        QTest::addColumn<double>("elo1");
        QTest::addColumn<double>("expected");
        // The score of 0.50144 is about 1 Elo, nearer to 0 than to 5, so the ratio is negative.
        // The pairs in the next row say the same more strongly.
        QTest::newRow("published games, [0, 5]")
            << trinomial(Score{36433, 68692, 36027}) << 0.0 << 5.0 << -17.0895610407;
        QTest::newRow("published pairs, [0, 5]")
            << pentanomial(Penta{365, 16618, 36229, 16974, 390}) << 0.0 << 5.0 << -33.8170225196;
        // The sample stands at about +35 Elo, above both bounds, so the upper one fits better and
        // the ratio is positive.
        QTest::newRow("+30 =50 -20, [-10, 10]") << trinomial(Score{30, 50, 20}) << -10.0 << 10.0 << 1.15037969199;
        // No pair was lost 2-0. An outcome never seen must still leave a finite ratio, although
        // its logarithm by itself would be infinite.
        QTest::newRow("a count of zero, [0, 10]")
            << pentanomial(Penta{0, 10, 25, 11, 2}) << 0.0 << 10.0 << 0.361811380155;
    }

    void eloModel()
    {
        QFETCH(Sample, sample);
        QFETCH(double, elo0);
        QFETCH(double, elo1);
        QFETCH(double, expected);
        const std::optional<double> llr = logLikelihoodRatio(sample, MatchModel::Elo, elo0, elo1);
        QVERIFY(llr);
        QVERIFY2(std::fabs(*llr - expected) < 1e-7, qPrintable(QString::number(*llr, 'g', 15)));
        // Exchanging the bounds turns the ratio over; equal bounds give no evidence.
        QVERIFY(std::fabs(*logLikelihoodRatio(sample, MatchModel::Elo, elo1, elo0) + expected) < 1e-7);
        QVERIFY(std::fabs(*logLikelihoodRatio(sample, MatchModel::Elo, elo0, elo0)) < 1e-9);
    }

    // The normalized fit meets its constraint and no nearby distribution that meets it is likelier.
    void normalizedFit()
    {
        // The observed shares of the five pair results, with x their scores. Their mean is 0.5125
        // and sigma about 0.230, so the sample's own t, (mean - 0.5)/sigma, is about 0.054.
        const std::vector<double> p{0.05, 0.2, 0.45, 0.25, 0.05};
        const std::vector<double> x{0.0, 0.25, 0.5, 0.75, 1.0};
        // These targets lie below, close to and above the sample's own 0.054, so the fit has to
        // pull the distribution both ways.
        for (double t : {-0.3, 0.0, 0.05, 0.2}) {
            const std::optional<std::vector<double>> q = fittedToT(p, x, t);
            QVERIFY(q);
            double mu = 0, var = 0, total = 0;
            for (size_t i = 0; i < 5; ++i) mu += (*q)[i] * x[i], total += (*q)[i];
            // Needs a loop of its own, because mu is not complete until the first one ends.
            for (size_t i = 0; i < 5; ++i) var += (*q)[i] * (x[i] - mu) * (x[i] - mu);
            QVERIFY(std::fabs(total - 1.0) < 1e-12);
            QVERIFY2(std::fabs((mu - 0.5) / std::sqrt(var) - t) < 1e-9, qPrintable(QString::number(t)));
            // Along the constraint surface: move mass between two outcomes, then restore t by moving mass
            // between the extremes; the likelihood must not rise.
            const double best = logLikelihood(p, *q);
            for (size_t i = 1; i < 4; ++i) {
                for (double step : {-1e-4, 1e-4}) {
                    std::vector<double> r = *q;
                    r[i] += step;
                    // The partner is outcome 2, or outcome 1 when i is 2 itself, so the mass stays
                    // at 1 and the extremes are left for the bisection.
                    r[2 == i ? 1 : 2] -= step;
                    // Bisect on the mass moved from outcome 0 to outcome 4 so that t holds again.
                    double lo = -1e-2, hi = 1e-2;
                    std::vector<double> s;
                    // 200 halvings go well beyond the precision of a double, so lo and hi end up
                    // as close as they can get.
                    for (int k = 0; k < 200; ++k) {
                        // Moving mass from score 0 to score 1 raises the mean. While t is too
                        // small, more has to move, so the conditional below picks lo as the
                        // variable to overwrite, otherwise hi.
                        const double m = (lo + hi) / 2;
                        s = r;
                        s[0] -= m;
                        s[4] += m;
                        double smu = 0, svar = 0;
                        for (size_t j = 0; j < 5; ++j) smu += s[j] * x[j];
                        for (size_t j = 0; j < 5; ++j) svar += s[j] * (x[j] - smu) * (x[j] - smu);
                        ((smu - 0.5) / std::sqrt(svar) < t ? lo : hi) = m;
                    }
                    // s meets the same constraint as the fit, so it may not be likelier; 1e-12
                    // allows for rounding.
                    QVERIFY(logLikelihood(p, s) <= best + 1e-12);
                }
            }
        }
        QVERIFY(!fittedToScore(p, x, 1.0)); // no distribution on [0, 1] other than all wins has mean 1
        QVERIFY(!fittedToScore(p, x, -0.1));
    }

    void boundsAndVerdict()
    {
        // With both error rates at 0.05 the bounds are ±ln(0.95/0.05) = ±ln 19 = ±2.944.
        const SprtBounds b = sprtBounds(0.05, 0.05);
        QVERIFY(std::fabs(b.lower + 2.9444389791664403) < 1e-12);
        QVERIFY(std::fabs(b.upper - 2.9444389791664403) < 1e-12);
        // Unequal rates show which is which: the upper bound is ln((1 - 0.10)/0.05) = ln 18 =
        // 2.890, the lower ln(0.10/(1 - 0.05)) = -2.251. Exchanging the arguments would exchange
        // the two sizes.
        const SprtBounds c = sprtBounds(0.05, 0.10);
        QVERIFY(std::fabs(c.lower + 2.251291798606495) < 1e-12);
        QVERIFY(std::fabs(c.upper - 2.8903717578961645) < 1e-12);
        QCOMPARE(verdict(2.25, b), Verdict::Continue);
        QCOMPARE(verdict(2.95, b), Verdict::AcceptH1);
        // Reaching a bound exactly already decides the test, here and at the lower bound.
        QCOMPARE(verdict(b.upper, b), Verdict::AcceptH1);
        QCOMPARE(verdict(-3.0, b), Verdict::AcceptH0);
        QCOMPARE(verdict(b.lower, b), Verdict::AcceptH0);
    }

    // The report takes its verdict from the pairs when there are any, else from the games.
    void report()
    {
        // The counts are filled in by hand, so this test does not depend on the pairing. Fields
        // left alone keep their defaults.
        MatchCounts counts;
        counts.total = Score{36433, 68692, 36027};
        counts.pentanomial = Penta{365, 16618, 36229, 16974, 390};
        MatchReport r = matchReport(counts, MatchModel::NormalizedElo, 0.0, 2.0, 0.05, 0.05);
        QCOMPARE(twoDecimals(*r.byPair.llr), QStringLiteral("2.25"));
        QCOMPARE(twoDecimals(*r.byGame.llr), QStringLiteral("0.92"));
        // 2.25 lies between -2.94 and 2.94, so the test goes on.
        QCOMPARE(r.verdict, std::optional<Verdict>(Verdict::Continue));
        // Wider error rates bring the upper bound under the pairs' 2.25, not under the games' 0.92.
        r = matchReport(counts, MatchModel::NormalizedElo, 0.0, 2.0, 0.10, 0.10);
        // The upper bound is now ln(0.90/0.10) = ln 9 = 2.197. It separates the two ratios, so the
        // verdict shows which of them was used.
        QVERIFY(r.bounds.upper < 2.25 && r.bounds.upper > 0.92);
        QCOMPARE(r.byGame.figures.games, 141152.0);
        // Figures by pair still count games, two to each of the 70,576 pairs.
        QCOMPARE(r.byPair.figures.games, 141152.0);
        QCOMPARE(r.byGame.figures.points, 36433 + 68692 / 2.0);
        // A pair at index i is worth i/2 points, so the sum is 141,558/2 = 70,779, the same as
        // 36,433 + 34,346 by game.
        QCOMPARE(r.byPair.figures.points, (16618 + 2 * 36229 + 3 * 16974 + 4 * 390) / 2.0);
        QCOMPARE(r.verdict, std::optional<Verdict>(Verdict::AcceptH1));
        // With no pairs left the games' ratio decides: 0.92 is under 2.197, so the verdict falls
        // back to Continue.
        counts.pentanomial = Penta{};
        r = matchReport(counts, MatchModel::NormalizedElo, 0.0, 2.0, 0.10, 0.10);
        QCOMPARE(r.verdict, std::optional<Verdict>(Verdict::Continue));
        QVERIFY(!r.byPair.llr && !r.byPair.figures.elo);
        // Bounds that open no interval give no verdict; nor does a match without games.
        QVERIFY(!matchReport(counts, MatchModel::Elo, 0.0, 5.0, 0.6, 0.5).verdict);
        // An error rate of 0 would divide by zero in the upper bound, and no finite ratio could
        // reach it.
        QVERIFY(!matchReport(counts, MatchModel::Elo, 0.0, 5.0, 0.0, 0.05).verdict);
        QVERIFY(!matchReport(MatchCounts{}, MatchModel::Elo, 0.0, 5.0, 0.05, 0.05).verdict);
    }

    void texts()
    {
        QCOMPARE(twoDecimals(2.2549), QStringLiteral("2.25"));
        // A value that rounds to zero loses its minus sign; "-0.00" would look like a result of
        // its own. percentOneDecimal follows the same rule below.
        QCOMPARE(twoDecimals(-0.004), QStringLiteral("0.00"));
        QCOMPARE(twoDecimals(-1.5), QStringLiteral("-1.50"));
        QCOMPARE(percentOneDecimal(0.93425784761), QStringLiteral("93.4%"));
        QCOMPARE(percentOneDecimal(1.0), QStringLiteral("100.0%"));
        QCOMPARE(percentOneDecimal(-0.0001), QStringLiteral("0.0%"));
        QCOMPARE(plusMinusText(1.39479746253, 1.81253687834), QStringLiteral("1.39 ± 1.81"));
        // Without a half-width the value stands alone, but without a value there is just the dash,
        // even when a half-width is given.
        QCOMPARE(plusMinusText(12.0, std::nullopt), QStringLiteral("12.00"));
        QCOMPARE(plusMinusText(std::nullopt, 3.0), QStringLiteral("—"));
        QCOMPARE(llrText(2.2549, sprtBounds(0.05, 0.05)), QStringLiteral("2.25 (-2.94, 2.94)"));
        // No ratio, no bounds: the dash replaces the whole text.
        QCOMPARE(llrText(std::nullopt, sprtBounds(0.05, 0.05)), QStringLiteral("—"));
        QCOMPARE(wdlText(Score{36433, 68692, 36027}), QStringLiteral("36433 / 68692 / 36027"));
        QCOMPARE(pentanomialText(Penta{365, 16618, 36229, 16974, 390}),
                 QStringLiteral("365, 16618, 36229, 16974, 390"));
    }
};

QTEST_GUILESS_MAIN(TestMatchTest)
#include "tst_matchtest.moc"
