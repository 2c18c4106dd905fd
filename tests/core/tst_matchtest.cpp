// The match test: the pairing of games by their round and start position, against the true pairs of files
// written as match runners write them; the figures by game and by pair against values computed apart (in
// double precision by a separate program, outside this code) and published ones; the log-likelihood ratio
// against a published case and against a direct maximisation in the test; the input rules, the bounds, the
// verdicts, the ratios, the CSV and the texts.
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
Q_DECLARE_METATYPE(Penta)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The games of A against B as the window holds them: the bytes scanned in blocks of `blockSize`, and the
// records of the two.
struct Held {
    Tally tally;
    std::vector<OpeningGame> games;
};

Held holdBytes(const QByteArray &bytes, qint64 blockSize = 1 << 20)
{
    Held out;
    out.tally = finished(scanRange(bytes, blockSize));
    out.games = matchRecords(out.tally, QStringLiteral("A"), QStringLiteral("B"));
    return out;
}

// A game held, as "White Black result FEN", the result as 1-0, 0-1, 1/2 and the FEN as "-" when there is
// no tag.
QString describe(const Held &held, const OpeningGame &g)
{
    const char *result = g.result == Result::WhiteWins ? "1-0" : g.result == Result::BlackWins ? "0-1" : "1/2";
    const std::string_view fen = held.tally.endings.openingKey(g.opening);
    return QStringList{g.white == 0 ? "A" : "B", g.white == 0 ? "B" : "A", QString::fromLatin1(result),
                       g.hasFen ? QString::fromUtf8(fen.data(), qsizetype(fen.size())) : QStringLiteral("-")}
        .join(u' ');
}

// A game with White, Black, its result, and its FEN and Round tags when given.
MatchGame game(const QString &white, const QString &black, Result result, const char *fen = nullptr,
               const char *round = nullptr)
{
    MatchGame g{white, black, result, std::nullopt, std::nullopt};
    if (fen) g.fen = QString::fromUtf8(fen);
    if (round) g.round = QString::fromUtf8(round);
    return g;
}

// How a match runner writes its games.
struct Form {
    int pairs = 100;
    int concurrency = 1; // games played at a time; the file holds them in the order they finished
    bool fen = true;     // a FEN tag per opening
    enum { NoRound, Plain, SubRound } round = Plain; // Round "k", or "k.1" and "k.2"
    int opponents = 1;    // A against B alone, or a gauntlet of A against B, C, ... interleaved
    int stopAfter = -1;   // a stop: only the first games to finish are written (-1: none)
    bool restart = false; // after the stop, the whole match again with the same rounds and openings
};

// A file of `form` and the truth its generator knows: the pentanomial of A against B over the pairs whose
// two games are written, the games written alone, and the games of true pairs whose key (opponent, round,
// opening) more than two written games hold.
struct Written {
    std::vector<MatchGame> games;
    Penta pentanomial{};
    qint64 unpaired = 0;
    qint64 guessed = 0;
    qint64 winLoss = 0;
    qint64 drawDraw = 0;
};

Written writeMatch(const Form &form, quint32 seed)
{
    QRandomGenerator rng(seed);
    struct Played {
        MatchGame game;
        int run, pair, opponent;
        double points; // A's
        double finished;
    };
    std::vector<Played> written;
    const QStringList names{"A", "B", "C", "D", "E"};
    for (int run = 0; run < (form.restart ? 2 : 1); ++run) {
        // In start order: pair after pair, each opponent in turn, the two colours one after the other.
        std::vector<Played> started;
        for (int k = 0; k < form.pairs; ++k)
            for (int o = 1; o <= form.opponents; ++o)
                for (int colour = 0; colour < 2; ++colour) {
                    const double r = rng.generateDouble();
                    const Result result = r < 0.3 ? Result::WhiteWins : r < 0.55 ? Result::BlackWins : Result::Draw;
                    const bool aWhite = colour == 0;
                    Played p{game(aWhite ? names[0] : names[o], aWhite ? names[o] : names[0], result), run, k, o, 0, 0};
                    if (form.fen) p.game.fen = QStringLiteral("opening %1").arg(k);
                    const int roundNumber = k * form.opponents + o;
                    if (form.round == Form::Plain) p.game.round = QString::number(roundNumber);
                    if (form.round == Form::SubRound)
                        p.game.round = QStringLiteral("%1.%2").arg(roundNumber).arg(colour + 1);
                    p.points = result == Result::Draw ? 0.5 : ((result == Result::WhiteWins) == aWhite ? 1.0 : 0.0);
                    started.push_back(p);
                }
        // Each of `concurrency` slots takes the next game when its last one ends; games last 1 to 20.
        std::vector<double> freeAt(size_t(form.concurrency), 0.0);
        for (Played &p : started) {
            auto slot = std::min_element(freeAt.begin(), freeAt.end());
            *slot += 1.0 + rng.bounded(20.0);
            p.finished = *slot;
        }
        std::stable_sort(started.begin(), started.end(),
                         [](const Played &x, const Played &y) { return x.finished < y.finished; });
        const bool stopped = run == 0 && form.stopAfter >= 0;
        for (size_t i = 0; i < started.size(); ++i)
            if (!stopped || int(i) < form.stopAfter) written.push_back(started[i]);
    }
    Written out;
    QHash<QString, int> keyCount;
    const auto keyOf = [&form](const Played &p) {
        return QStringLiteral("%1/%2/%3")
            .arg(p.opponent)
            .arg(form.round == Form::NoRound ? -1 : p.pair)
            .arg(form.fen ? p.pair : -1);
    };
    QHash<QString, std::vector<const Played *>> byPair;
    for (const Played &p : written) {
        out.games.push_back(p.game);
        if (p.opponent != 1) continue;
        ++keyCount[keyOf(p)];
        byPair[QStringLiteral("%1/%2").arg(p.run).arg(p.pair)].push_back(&p);
    }
    for (const auto &games : std::as_const(byPair)) {
        if (games.size() == 1) {
            ++out.unpaired;
            continue;
        }
        const double points = games[0]->points + games[1]->points;
        ++out.pentanomial[size_t(points * 2)];
        if (points == 1.0) ++(games[0]->points == 0.5 ? out.drawDraw : out.winLoss);
        if (keyCount.value(keyOf(*games[0])) > 2) out.guessed += 2;
    }
    return out;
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

Q_DECLARE_METATYPE(Form)

class TestMatchTest : public QObject {
    Q_OBJECT

private slots:
    void pairing_data()
    {
        QTest::addColumn<std::vector<MatchGame>>("games");
        QTest::addColumn<Score>("total");
        QTest::addColumn<Score>("asWhite");
        QTest::addColumn<Penta>("pairs");
        QTest::addColumn<qint64>("unpaired");
        QTest::addColumn<qint64>("guessed");
        const QString a = "A", b = "B", c = "C";
        QTest::newRow("colours reversed, no FEN: a pair")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(b, a, Result::Draw)} << Score{1, 1, 0}
            << Score{1, 0, 0} << Penta{0, 0, 0, 1, 0} << qint64(0) << qint64(0);
        QTest::newRow("same colours twice: both unpaired")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(a, b, Result::BlackWins)} << Score{1, 0, 1}
            << Score{1, 0, 1} << Penta{} << qint64(2) << qint64(0);
        QTest::newRow("different FEN: unpaired")
            << std::vector<MatchGame>{game(a, b, Result::Draw, "x"), game(b, a, Result::Draw, "y")} << Score{0, 2, 0}
            << Score{0, 1, 0} << Penta{} << qint64(2) << qint64(0);
        QTest::newRow("FEN in one only: unpaired")
            << std::vector<MatchGame>{game(a, b, Result::Draw, "x"), game(b, a, Result::Draw)} << Score{0, 2, 0}
            << Score{0, 1, 0} << Penta{} << qint64(2) << qint64(0);
        QTest::newRow("same FEN: a pair")
            << std::vector<MatchGame>{game(b, a, Result::WhiteWins, "x"), game(a, b, Result::BlackWins, "x")}
            << Score{0, 0, 2} << Score{0, 0, 1} << Penta{1, 0, 0, 0, 0} << qint64(0) << qint64(0);
        QTest::newRow("other engines' games between do not break a pair")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(a, c, Result::WhiteWins),
                                      game(c, b, Result::Draw), game(b, a, Result::WhiteWins)}
            << Score{1, 0, 1} << Score{1, 0, 0} << Penta{0, 0, 1, 0, 0} << qint64(0) << qint64(0);
        QTest::newRow("a game without result takes no place")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins), game(b, a, Result::Other),
                                      game(b, a, Result::BlackWins), game(a, b, Result::Absent)}
            << Score{2, 0, 0} << Score{1, 0, 0} << Penta{0, 0, 0, 0, 1} << qint64(0) << qint64(0);
        QTest::newRow("an unmatched first game leaves the next free to pair")
            << std::vector<MatchGame>{game(a, b, Result::Draw), game(a, b, Result::WhiteWins),
                                      game(b, a, Result::WhiteWins)}
            << Score{1, 1, 1} << Score{1, 1, 0} << Penta{0, 0, 1, 0, 0} << qint64(1) << qint64(2);
        QTest::newRow("three in a row: the third alone")
            << std::vector<MatchGame>{game(a, b, Result::Draw), game(b, a, Result::BlackWins),
                                      game(a, b, Result::BlackWins)}
            << Score{1, 1, 1} << Score{0, 1, 1} << Penta{0, 0, 0, 1, 0} << qint64(1) << qint64(2);
        QTest::newRow("a pair never reaches back past a paired game")
            << std::vector<MatchGame>{game(a, b, Result::Draw), game(b, a, Result::Draw), game(b, a, Result::Draw)}
            << Score{0, 3, 0} << Score{0, 1, 0} << Penta{0, 0, 1, 0, 0} << qint64(1) << qint64(2);
        QTest::newRow("no games") << std::vector<MatchGame>{} << Score{} << Score{} << Penta{} << qint64(0)
                                  << qint64(0);
        QTest::newRow("rounds k.1 and k.2 apart, another pair between")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins, nullptr, "1.1"),
                                      game(a, b, Result::Draw, nullptr, "2.1"),
                                      game(b, a, Result::Draw, nullptr, "2.2"),
                                      game(b, a, Result::BlackWins, nullptr, "1.2")}
            << Score{2, 2, 0} << Score{1, 1, 0} << Penta{0, 0, 1, 0, 1} << qint64(0) << qint64(0);
        QTest::newRow("the same round with the same colours: unpaired")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins, "x", "3"), game(a, b, Result::Draw, "x", "3")}
            << Score{1, 1, 0} << Score{1, 1, 0} << Penta{} << qint64(2) << qint64(0);
        QTest::newRow("unknown rounds tell no pair apart")
            << std::vector<MatchGame>{game(a, b, Result::WhiteWins, nullptr, "?"),
                                      game(b, a, Result::Draw, nullptr, "-"), game(a, b, Result::Draw, nullptr, ""),
                                      game(b, a, Result::Draw)}
            << Score{1, 3, 0} << Score{1, 1, 0} << Penta{0, 0, 1, 1, 0} << qint64(0) << qint64(4);
        QTest::newRow("a round and a FEN do not run together")
            << std::vector<MatchGame>{game(a, b, Result::Draw, "1x", "2"), game(b, a, Result::Draw, "x", "21")}
            << Score{0, 2, 0} << Score{0, 1, 0} << Penta{} << qint64(2) << qint64(0);
    }

    void pairing()
    {
        QFETCH(std::vector<MatchGame>, games);
        QFETCH(Score, total);
        QFETCH(Score, asWhite);
        QFETCH(Penta, pairs);
        QFETCH(qint64, unpaired);
        QFETCH(qint64, guessed);
        const MatchCounts counts = countMatch(games, "A", "B");
        QCOMPARE(counts.guessed, guessed);
        QCOMPARE(counts.total, total);
        QCOMPARE(counts.asWhite, asWhite);
        Score asBlack = total;
        asBlack.wins -= asWhite.wins;
        asBlack.draws -= asWhite.draws;
        asBlack.losses -= asWhite.losses;
        QCOMPARE(counts.asBlack, asBlack);
        QCOMPARE(counts.pentanomial, pairs);
        QCOMPARE(counts.unpaired, unpaired);
        QCOMPARE(counts.pairs() * 2 + counts.unpaired, total.games());
        // B's view is the mirror of A's.
        const MatchCounts mirrored = countMatch(games, "B", "A");
        QCOMPARE(mirrored.total, total.reversed());
        QCOMPARE(mirrored.unpaired, unpaired);
        for (size_t i = 0; i < 5; ++i) QCOMPARE(mirrored.pentanomial[i], pairs[4 - i]);
    }

    // Files in the forms match runners write, against the true pairs their generator knows.
    void pairingAsRunnersWrite_data()
    {
        QTest::addColumn<Form>("form");
        const auto form = [](int concurrency, bool fen, auto round) {
            Form f;
            f.concurrency = concurrency;
            f.fen = fen;
            f.round = round;
            return f;
        };
        QTest::newRow("pairs next to each other, FEN, Round k") << form(1, true, Form::Plain);
        for (int c : {2, 4, 8, 16}) {
            QTest::addRow("%d at a time, FEN, Round k", c) << form(c, true, Form::Plain);
            QTest::addRow("%d at a time, no FEN, Round k", c) << form(c, false, Form::Plain);
            QTest::addRow("%d at a time, FEN, Round k.1/k.2", c) << form(c, true, Form::SubRound);
            QTest::addRow("%d at a time, no FEN, Round k.1/k.2", c) << form(c, false, Form::SubRound);
            QTest::addRow("%d at a time, FEN, no Round", c) << form(c, true, Form::NoRound);
        }
        Form gauntlet = form(8, true, Form::Plain);
        gauntlet.opponents = 4;
        QTest::newRow("a gauntlet interleaving four opponents, 8 at a time") << gauntlet;
        gauntlet.round = Form::NoRound;
        QTest::newRow("a gauntlet without rounds, openings shared by the opponents") << gauntlet;
        Form last = form(1, false, Form::SubRound);
        last.stopAfter = 2 * last.pairs - 1;
        QTest::newRow("an odd last game") << last;
        Form odd = form(4, true, Form::Plain);
        odd.stopAfter = 150;
        QTest::newRow("stopped: games in progress cut, 4 at a time") << odd;
        odd.restart = true;
        odd.concurrency = 1;
        odd.stopAfter = 41; // one game alone of the 21st pair
        QTest::newRow("a pair cut by a stop, then the run restarted") << odd;
        Form adjacent = form(1, false, Form::NoRound);
        QTest::newRow("next to each other, neither FEN nor Round: guessed, right") << adjacent;
    }

    void pairingAsRunnersWrite()
    {
        QFETCH(Form, form);
        for (quint32 seed : {1u, 2u, 3u}) {
            const Written file = writeMatch(form, seed);
            const MatchCounts counts = countMatch(file.games, "A", "B");
            QCOMPARE(counts.pentanomial, file.pentanomial);
            QCOMPARE(counts.unpaired, file.unpaired);
            QCOMPARE(counts.guessed, file.guessed);
            QCOMPARE(counts.winLossPairs, file.winLoss);
            QCOMPARE(counts.drawDrawPairs, file.drawDraw);
            QCOMPARE(counts.pairs() * 2 + counts.unpaired, counts.total.games());
            const bool byPairs = 5 * (2 * (file.pentanomial[0] + file.pentanomial[1] + file.pentanomial[2] +
                                           file.pentanomial[3] + file.pentanomial[4]) -
                                      file.guessed) >=
                                 4 * counts.total.games();
            QCOMPARE(counts.pairsDecide(), byPairs);
        }
    }

    // Without a round or an opening to tell them apart, games finished out of order pair wrongly: the file
    // order is all there is, and every such pair is said to be guessed.
    void guessedPairsAreSaid()
    {
        Form form;
        form.concurrency = 8;
        form.fen = false;
        form.round = Form::NoRound;
        const Written file = writeMatch(form, 7);
        const MatchCounts counts = countMatch(file.games, "A", "B");
        QCOMPARE(counts.guessed, 2 * counts.pairs());
        QVERIFY(counts.pairs() > 0);
        QVERIFY(!counts.pairsDecide());
        // Openings that never repeat, with no round: no pair at all.
        std::vector<MatchGame> games;
        for (int i = 0; i < 16; ++i)
            games.push_back(game(i % 2 ? "B" : "A", i % 2 ? "A" : "B", Result::Draw, qPrintable(QString::number(i))));
        const MatchCounts lone = countMatch(games, "A", "B");
        QCOMPARE(lone.pairs(), qint64(0));
        QCOMPARE(lone.unpaired, qint64(16));
        QCOMPARE(lone.guessed, qint64(0));
    }

    void pairRounds_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("round"); // null: no round
        QTest::newRow("3") << "3"
                           << "3";
        QTest::newRow("3.1") << "3.1"
                             << "3";
        QTest::newRow("3.2") << "3.2"
                             << "3";
        QTest::newRow("12.1.2") << "12.1.2"
                                << "12.1";
        QTest::newRow("blanks") << " 4 "
                                << "4";
        QTest::newRow("?") << "?" << QString();
        QTest::newRow("-") << "-" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void pairRounds()
    {
        QFETCH(QString, tag);
        QFETCH(QString, round);
        const std::optional<QString> got = pairRound(tag);
        QCOMPARE(got.has_value(), !round.isNull());
        if (got) QCOMPARE(*got, round);
        QVERIFY(!pairRound(std::nullopt));
    }

    // The games held keep the rated games of the two engines in file order with their round and FEN,
    // whatever the line ends.
    void heldGames()
    {
        const QByteArray pgn =
            "[Event \"x\"]\r\n[White \"A\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n[Round \" 2.1\"]\r\n"
            "[FEN \" 8/8/8/8/8/8/8/K6k w - - 0 1 \"]\r\n\r\n1. e4 1-0\r\n"
            "[White \"B\"]\r[Black \"A\"]\r[Result \"1/2-1/2\"]\r[Round \"2\"]\r"
            "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\r\r1/2-1/2\r"
            "[White \"A\"]\n[Black \"C\"]\n[Result \"0-1\"]\n\n0-1\n"
            "[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n*\n"
            "[White \"A\"]\n[Black \"B\"]\n\n1. d4\n"
            "[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n  [FEN \"start\"]\n0-1";
        const Held held = holdBytes(pgn);
        // The game of "*" and the one without a result count for neither side: they are not held.
        QCOMPARE(held.games.size(), size_t(3));
        QCOMPARE(describe(held, held.games[0]), QStringLiteral("A B 1-0 8/8/8/8/8/8/8/K6k w - - 0 1"));
        QCOMPARE(describe(held, held.games[1]), QStringLiteral("B A 1/2 8/8/8/8/8/8/8/K6k w - - 0 1"));
        QCOMPARE(describe(held, held.games[2]), QStringLiteral("B A 0-1 start"));
        QCOMPARE(held.games[0].round, roundKey("2"));
        QCOMPARE(held.games[1].round, held.games[0].round);
        QCOMPARE(held.games[2].round, quint64(0));
        const MatchCounts counts = countMatch(held.games, 0, 1);
        QCOMPARE(counts.pentanomial, (Penta{0, 0, 0, 1, 0}));
        QCOMPARE(counts.unpaired, qint64(1));
        // From B's side: the same pair, mirrored.
        QCOMPARE(countMatch(matchRecords(held.tally, "B", "A"), 0, 1).pentanomial, (Penta{0, 1, 0, 0, 0}));

        // Blocks that cut lines, and a CR from its LF, anywhere hold the same games.
        for (qint64 blockSize : {1, 2, 3, 5, 7, 64}) {
            const Held cut = holdBytes(pgn, blockSize);
            QCOMPARE(cut.games.size(), held.games.size());
            for (size_t i = 0; i < cut.games.size(); ++i) {
                QCOMPARE(describe(cut, cut.games[i]), describe(held, held.games[i]));
                QCOMPARE(cut.games[i].round, held.games[i].round);
            }
        }

        // A stop asked for ends the filter at once; a pair named twice has no games.
        const std::atomic<bool> stop{true};
        QVERIFY(matchRecords(held.tally, "A", "B", &stop).empty());
        QVERIFY(matchRecords(held.tally, "A", "A").empty());
    }

    // Two spellings of a name that decode to the same text are one engine of the match, as the tables
    // show it.
    void heldGamesBySpelling()
    {
        const QByteArray pgn = "[White \"A\"]\n[Black \"B\"]\n[Round \"1\"]\n[Result \"1-0\"]\n\n1-0\n"
                               "[White \"B\"]\n[Black \"A \xff\"]\n[Round \"1\"]\n[Result \"1-0\"]\n\n1-0\n"
                               "[White \"B\"]\n[Black \"A \xfe\"]\n[Round \"1\"]\n[Result \"1-0\"]\n\n1-0\n";
        const Tally tally = finished(scanRange(pgn));
        const QString odd = QStringLiteral("A \uFFFD");
        const std::vector<OpeningGame> games = matchRecords(tally, odd, QStringLiteral("B"));
        QCOMPARE(games.size(), size_t(2));
        QCOMPARE(games[0].white, 1);
        QCOMPARE(matchRecords(tally, QStringLiteral("A"), QStringLiteral("B")).size(), size_t(1));
    }

    // The games held are those of the game count's rule, not of a reading of its own.
    void heldRules_data()
    {
        QTest::addColumn<QByteArray>("pgn");
        QTest::addColumn<QStringList>("games");
        QTest::addColumn<qint64>("longLines");
        QTest::newRow("a repeated tag starts a new game")
            << QByteArray("[White \"C\"]\n[Black \"D\"]\n[Result \"1-0\"]\n[White \"A\"]\n[Black \"B\"]\n"
                          "[Result \"0-1\"]\n[FEN \"x\"]\n\n0-1\n")
            << QStringList{"A B 0-1 x"} << qint64(0);
        QTest::newRow("a comment holding a fake tag")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 { a note\n[White \"B\"]\n"
                          "[Black \"A\"]\n[Result \"0-1\"]\n} 1-0\n")
            << QStringList{"A B 1-0 -"} << qint64(0);
        QTest::newRow("a blank-only name")
            << QByteArray("[White \"A\"]\n[Black \" \t\"]\n[Result \"1-0\"]\n\n1-0\n[White \"\v\"]\n"
                          "[Black \"B\"]\n[Result \"0-1\"]\n\n0-1\n[White \"B\"]\n[Black \"A\"]\n[Result \"1-0\"]\n")
            << QStringList{"B A 1-0 -"} << qint64(0);
        QTest::newRow("a line over 1 MB skipped")
            << (QByteArray("[White \"A\"]\n[Black \"B\"]\n") + QByteArray(pgn::MAX_LINE + 1, 'x') +
                "\r\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n")
            << QStringList{"A B 1/2 -"} << qint64(1);
        QTest::newRow("an unclosed tag line over 1 MB")
            << (QByteArray("[White \"") + QByteArray(pgn::MAX_LINE + 7, '\0') +
                "\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n0-1")
            << QStringList{"A B 0-1 -"} << qint64(1);
        QTest::newRow("byte-order mark, blanks as the rule has them")
            << QByteArray("\xef\xbb\xbf[White \"A\"]\n[Black\t\"B\f\"]\n[Result \" 1-0\"]\n[FEN \"\vy \"]\n1-0\n")
            << QStringList{"A B 1-0 y"} << qint64(0);
        QTest::newRow("a result trimmed, no result tag left out")
            << QByteArray("[White \"A\"]\n[Black \"B\"]\n[Result \"1-0 \"]\n*\n[White \"B\"]\n[Black \"A\"]\n*\n")
            << QStringList{"A B 1-0 -"} << qint64(0);
    }

    void heldRules()
    {
        QFETCH(QByteArray, pgn);
        QFETCH(QStringList, games);
        QFETCH(qint64, longLines);
        for (qint64 blockSize : {qint64(3), qint64(4096), qint64(1) << 20}) {
            const Held held = holdBytes(pgn, blockSize);
            QStringList got;
            for (const OpeningGame &g : held.games) got << describe(held, g);
            QCOMPARE(got, games);
            QCOMPARE(held.tally.longLines, longLines);
        }
    }

    // For random PGNs the games of A against B held for the match are the game count's wins, draws and
    // losses between the two, both colours.
    void heldAgreeWithGameCount()
    {
        const QList<QByteArray> pieces = {"[White \"",  "[Black \"",
                                          "[Result \"", "[FEN \"",
                                          "\"]",        "1-0",
                                          "0-1",        "1/2-1/2",
                                          "*",          "[Event \"x\"]",
                                          " ",          "\t",
                                          "\r",         "\n",
                                          "\r\n",       "A",
                                          "B",          "C",
                                          "\xc2\xa0",   "\xff",
                                          "1. e4",      "\n\n1-0\n",
                                          "{",          "}",
                                          ";",          "%",
                                          "\v",         "\xef\xbb\xbf",
                                          "\"\"]",      "[Round \"1\"]\n"};
        // Whole tag lines, so that the random texts hold games of A against B.
        const QList<QByteArray> tags = {"[White \"A\"]\n",        "[Black \"B\"]\n",    "[White \"B\"]\r\n",
                                        "[Black \"A\"]\n",        "[Result \"1-0\"]\n", "[Result \"0-1\"]\r",
                                        "[Result \"1/2-1/2\"]\n", "[FEN \"f\"]\n",      "\n1. e4 1-0\n"};
        QRandomGenerator random(20261221);
        qint64 total = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            for (int i = int(random.bounded(1, 80)); i > 0; --i) {
                if (random.bounded(2) == 0)
                    bytes += "\n" + tags.at(int(random.bounded(int(tags.size()))));
                else
                    bytes += pieces.at(int(random.bounded(int(pieces.size()))));
            }
            const qint64 block = qint64(random.bounded(1, 9));
            const Held held = holdBytes(bytes, block);
            const MatchCounts counts = countMatch(held.games, 0, 1);
            qint64 scanned = 0;
            const QStringList &names = held.tally.names();
            for (auto it = held.tally.pairs().cbegin(); it != held.tally.pairs().cend(); ++it) {
                const QString &white = names.at(qsizetype(it.key() >> 32));
                const QString &black = names.at(qsizetype(it.key() & 0xFFFFFFFFu));
                if ((white == u"A" && black == u"B") || (white == u"B" && black == u"A")) scanned += it.value().games();
            }
            if (counts.total.games() != scanned) qWarning() << "input" << bytes.toHex(' ') << "block" << block;
            QCOMPARE(counts.total.games(), scanned);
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
        QTest::newRow("published games") << trinomial(Score{36433, 68692, 36027})
                                         << QList<double>{0.501438165949, 0.358238412321, 0.999342812931, 1.29863359604,
                                                          1.39479746253,  1.81250357255,  0.93425784761};
        QTest::newRow("published pairs") << pentanomial(Penta{365, 16618, 36229, 16974, 390})
                                         << QList<double>{0.501438165949, 0.180056731554, 0.999342812931,
                                                          0.923076813375, 1.96227079349,  1.81250357255,
                                                          0.98307759797};
        QTest::newRow("+30 =50 -20") << trinomial(Score{30, 50, 20})
                                     << QList<double>{0.55,          0.35,          34.8600702876, 48.4702280599,
                                                      49.6336550747, 68.0961234572, 0.92343627449};
        QTest::newRow("50 pairs") << pentanomial(Penta{2, 10, 25, 11, 2})
                                  << QList<double>{0.505,        0.215,         3.47447167404, 41.6120950029,
                                                   5.7133501988, 68.0961234572, 0.565308964598};
        QTest::newRow("published pentanomial 30, 6, 18, 0, 6")
            << pentanomial(Penta{30, 6, 18, 0, 6})
            << QList<double>{0.275,          0.325,         -168.402125096,   73.3745623055,
                             -170.082040534, 62.1629714936, 4.10180069292e-08};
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

    // The published figures as the table writes them, with the exact 95 % quantile.
    void publishedTexts()
    {
        const MatchFigures f = matchFigures(pentanomial(Penta{30, 6, 18, 0, 6}));
        QCOMPARE(plusMinusText(f.elo, f.eloHalfWidth), QStringLiteral("-168.40 ± 73.37"));
        QCOMPARE(plusMinusText(f.nElo, f.nEloHalfWidth), QStringLiteral("-170.08 ± 62.16"));
    }

    // A sample without spread tells nothing of its uncertainty: no interval, nElo or LOS, whatever it scored.
    void noSpread_data()
    {
        QTest::addColumn<Sample>("sample");
        QTest::addColumn<std::optional<double>>("elo");
        QTest::newRow("only wins") << trinomial(Score{5, 0, 0}) << std::optional<double>();
        QTest::newRow("only draws") << trinomial(Score{0, 4, 0}) << std::optional<double>(0.0);
        QTest::newRow("one game, a loss") << trinomial(Score{0, 0, 1}) << std::optional<double>();
        QTest::newRow("one game, a draw") << trinomial(Score{0, 1, 0}) << std::optional<double>(0.0);
        QTest::newRow("pairs always 1½") << pentanomial(Penta{0, 0, 0, 7, 0})
                                         << std::optional<double>(-400.0 * std::log10(1.0 / 0.75 - 1.0));
        QTest::newRow("one pair") << pentanomial(Penta{0, 1, 0, 0, 0})
                                  << std::optional<double>(-400.0 * std::log10(1.0 / 0.25 - 1.0));
    }

    void noSpread()
    {
        QFETCH(Sample, sample);
        QFETCH(std::optional<double>, elo);
        const MatchFigures f = matchFigures(sample);
        QVERIFY(f.noSpread);
        QCOMPARE(f.elo.has_value(), elo.has_value());
        if (elo) QVERIFY(std::fabs(*f.elo - *elo) < 1e-9);
        QVERIFY(!f.eloHalfWidth && !f.nElo && !f.nEloHalfWidth && !f.los);
        QCOMPARE(plusMinusText(f.nElo, f.nEloHalfWidth), QStringLiteral("—"));
    }

    void degenerateFigures()
    {
        // Only draws: the draw ratio is whole.
        MatchFigures f = matchFigures(trinomial(Score{0, 4, 0}));
        QCOMPARE(f.drawRatio, 1.0);
        // One win, one draw: the upper end of the interval leaves (0, 1), so no ±.
        f = matchFigures(trinomial(Score{1, 1, 0}));
        QVERIFY(f.elo && !f.eloHalfWidth);
        // Nothing at all.
        f = matchFigures(trinomial(Score{}));
        QVERIFY(!f.elo && !f.nElo && !f.los);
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
        const std::vector<double> p{0.05, 0.2, 0.45, 0.25, 0.05};
        const std::vector<double> x{0.0, 0.25, 0.5, 0.75, 1.0};
        // Far bounds too (normalized bounds of several hundred), which the refit reaches only step by step.
        for (double t : {-0.3, 0.0, 0.05, 0.2, 1.0, 1.5, -1.2}) {
            const std::optional<std::vector<double>> q = fittedToT(p, x, t);
            QVERIFY(q);
            double mu = 0, var = 0, total = 0;
            for (size_t i = 0; i < 5; ++i) mu += (*q)[i] * x[i], total += (*q)[i];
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
                    r[2 == i ? 1 : 2] -= step;
                    // Bisect on the mass moved from outcome 0 to outcome 4 so that t holds again.
                    double lo = -1e-2, hi = 1e-2;
                    std::vector<double> s;
                    for (int k = 0; k < 200; ++k) {
                        const double m = (lo + hi) / 2;
                        s = r;
                        s[0] -= m;
                        s[4] += m;
                        double smu = 0, svar = 0;
                        for (size_t j = 0; j < 5; ++j) smu += s[j] * x[j];
                        for (size_t j = 0; j < 5; ++j) svar += s[j] * (x[j] - smu) * (x[j] - smu);
                        ((smu - 0.5) / std::sqrt(svar) < t ? lo : hi) = m;
                    }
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

    // Bounds that make no test: no LLR, no verdict, and each problem named.
    void inputRules_data()
    {
        QTest::addColumn<double>("elo0");
        QTest::addColumn<double>("elo1");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("beta");
        QTest::addColumn<QList<int>>("problems"); // InputProblem values
        const int order = int(InputProblem::EloOrder), a = int(InputProblem::Alpha), b = int(InputProblem::Beta);
        const double nan = std::nan("");
        QTest::newRow("usual") << 0.0 << 2.0 << 0.05 << 0.05 << QList<int>{};
        QTest::newRow("negative bounds") << -3.0 << -1.0 << 0.05 << 0.1 << QList<int>{};
        QTest::newRow("normalized bounds of several hundred") << 400.0 << 700.0 << 0.05 << 0.05 << QList<int>{};
        QTest::newRow("tiny errors") << 0.0 << 2.0 << 1e-4 << 0.4999 << QList<int>{};
        QTest::newRow("equal bounds") << 2.0 << 2.0 << 0.05 << 0.05 << QList<int>{order};
        QTest::newRow("bounds the wrong way") << 5.0 << 0.0 << 0.05 << 0.05 << QList<int>{order};
        QTest::newRow("α 0") << 0.0 << 2.0 << 0.0 << 0.05 << QList<int>{a};
        QTest::newRow("α ½") << 0.0 << 2.0 << 0.5 << 0.05 << QList<int>{a};
        QTest::newRow("α negative") << 0.0 << 2.0 << -0.05 << 0.05 << QList<int>{a};
        QTest::newRow("β ½, α + β < 1 all the same") << 0.0 << 2.0 << 0.05 << 0.5 << QList<int>{b};
        QTest::newRow("β above 1") << 0.0 << 2.0 << 0.05 << 1.5 << QList<int>{b};
        QTest::newRow("all three") << 1.0 << 0.0 << 0.7 << 0.0 << QList<int>{order, a, b};
        QTest::newRow("not a number") << nan << 2.0 << nan << 0.05 << QList<int>{order, a};
    }

    void inputRules()
    {
        QFETCH(double, elo0);
        QFETCH(double, elo1);
        QFETCH(double, alpha);
        QFETCH(double, beta);
        QFETCH(QList<int>, problems);
        QList<int> got;
        for (InputProblem p : inputProblems(elo0, elo1, alpha, beta)) got << int(p);
        QCOMPARE(got, problems);
        MatchCounts counts;
        counts.total = Score{36433, 68692, 36027};
        counts.pentanomial = Penta{365, 16618, 36229, 16974, 390};
        for (MatchModel model : {MatchModel::Elo, MatchModel::NormalizedElo}) {
            const MatchReport r = matchReport(counts, model, elo0, elo1, alpha, beta);
            QCOMPARE(r.problems.size(), size_t(problems.size()));
            QCOMPARE(bool(r.byGame.llr), problems.isEmpty());
            QCOMPARE(bool(r.byPair.llr), problems.isEmpty());
            QCOMPARE(bool(r.verdict), problems.isEmpty());
            QCOMPARE(bool(r.byGame.verdict || r.byPair.verdict), problems.isEmpty());
        }
    }

    // The LLR's progress towards the bound it moves to, and the pairs' ratios.
    void progressAndRatios()
    {
        const SprtBounds b = sprtBounds(0.05, 0.10); // (-2.2513, 2.8904)
        QVERIFY(std::fabs(*llrProgress(1.4451858789480823, b) - 0.5) < 1e-12);
        QVERIFY(std::fabs(*llrProgress(-2.251291798606495 * 0.25, b) - 0.25) < 1e-12);
        QVERIFY(std::fabs(*llrProgress(-3.0, b) - 3.0 / 2.251291798606495) < 1e-12);
        QCOMPARE(*llrProgress(0.0, b), 0.0);
        QVERIFY(!llrProgress(std::nullopt, b));
        MatchReport r;
        r.counts.pentanomial = Penta{3, 9, 40, 15, 1};
        r.counts.winLossPairs = 10;
        r.counts.drawDrawPairs = 30;
        QCOMPARE(*r.pairsRatio(), 16.0 / 12.0);
        QCOMPARE(*r.winLossOverDrawDraw(), 1.0 / 3.0);
        r.counts.pentanomial = Penta{0, 0, 4, 2, 0};
        r.counts.drawDrawPairs = 0;
        QVERIFY(!r.pairsRatio() && !r.winLossOverDrawDraw());
    }

    // Each column has its verdict; the pairs decide when 80 % of the games are in pairs not guessed.
    void decidingColumn_data()
    {
        QTest::addColumn<qint64>("guessed");
        QTest::addColumn<qint64>("unpaired");
        QTest::addColumn<bool>("pairsDecide");
        // 100 pairs and the games below; games counted = 200 + unpaired.
        QTest::newRow("every game paired for certain") << qint64(0) << qint64(0) << true;
        QTest::newRow("exactly 80 % in certain pairs") << qint64(0) << qint64(50) << true;
        QTest::newRow("just under 80 %") << qint64(0) << qint64(51) << false;
        QTest::newRow("40 guessed games of 200: 80 %") << qint64(40) << qint64(0) << true;
        QTest::newRow("42 guessed games of 200") << qint64(42) << qint64(0) << false;
        QTest::newRow("all guessed") << qint64(200) << qint64(0) << false;
    }

    void decidingColumn()
    {
        QFETCH(qint64, guessed);
        QFETCH(qint64, unpaired);
        QFETCH(bool, pairsDecide);
        MatchCounts counts;
        // Pairs that lean to A, and games whose extra ones lean the other way, so that the columns differ.
        counts.pentanomial = Penta{0, 10, 40, 30, 20};
        counts.unpaired = unpaired;
        counts.guessed = guessed;
        counts.total = Score{140, 60, 0};
        counts.total.losses += unpaired;
        QCOMPARE(counts.pairsDecide(), pairsDecide);
        const MatchReport r = matchReport(counts, MatchModel::Elo, 0.0, 30.0, 0.05, 0.05);
        QCOMPARE(r.pairsDecide, pairsDecide);
        QVERIFY(r.byGame.verdict && r.byPair.verdict);
        QCOMPARE(r.verdict, pairsDecide ? r.byPair.verdict : r.byGame.verdict);
        QCOMPARE(&r.deciding(), pairsDecide ? &r.byPair : &r.byGame);
    }

    // The CSV: its heading and identifiers fixed, plain numbers, an empty field where a column has none.
    void csv()
    {
        MatchCounts counts;
        counts.total = Score{36433, 68692, 36027};
        counts.asWhite = Score{18000, 34000, 18576};
        counts.asBlack = Score{18433, 34692, 17451};
        counts.pentanomial = Penta{365, 16618, 36229, 16974, 390};
        counts.winLossPairs = 1229;
        counts.drawDrawPairs = 35000;
        const MatchReport r = matchReport(counts, MatchModel::NormalizedElo, 0.0, 2.0, 0.05, 0.05);
        const QStringList lines = matchCsv(r).split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("measure,by_game,by_pair"));
        QCOMPARE(lines.last(), QString());
        QHash<QString, QStringList> rows;
        for (const QString &line : lines.mid(1, lines.size() - 2)) {
            const QStringList fields = line.split(u',');
            QCOMPARE(fields.size(), 3);
            QVERIFY2(!rows.contains(fields[0]), qPrintable(fields[0]));
            rows.insert(fields[0], fields.mid(1));
        }
        QCOMPARE(rows.value("games"), (QStringList{"141152", "141152"}));
        QCOMPARE(rows.value("pairs"), (QStringList{"", "70576"}));
        QCOMPARE(rows.value("wins"), (QStringList{"36433", ""}));
        QCOMPARE(rows.value("black_losses"), (QStringList{"17451", ""}));
        QCOMPARE(rows.value("ptnml_1.5"), (QStringList{"", "16974"}));
        QCOMPARE(rows.value("verdict"), (QStringList{"continue", "continue"}));
        QCOMPARE(rows.value("decides"), (QStringList{"0", "1"}));
        QCOMPARE(rows.value("alpha"), (QStringList{"0.05", "0.05"}));
        // The numbers read back as the figures, to the digits a double holds.
        const auto number = [&](const char *measure, int column) { return rows.value(measure).at(column).toDouble(); };
        QVERIFY(std::fabs(number("llr", 1) - *r.byPair.llr) < 1e-12);
        QVERIFY(std::fabs(number("nelo_error_95", 0) - 1.81250357255) < 1e-9);
        QVERIFY(std::fabs(number("llr_upper", 1) - 2.9444389791664403) < 1e-12);
        QVERIFY(std::fabs(number("wl_dd_ratio", 1) - 1229.0 / 35000.0) < 1e-15);
        QVERIFY(std::fabs(number("pairs_ratio", 1) - (16974.0 + 390) / (365.0 + 16618)) < 1e-12);
        // No figure of a column without samples, and none of the test with bounds that make none.
        const MatchReport empty = matchReport(MatchCounts{}, MatchModel::Elo, 3.0, 1.0, 0.05, 0.05);
        const QString text = matchCsv(empty);
        QVERIFY(text.contains(QStringLiteral("\nelo,,\n")));
        QVERIFY(text.contains(QStringLiteral("\nllr_upper,,\n")));
        QVERIFY(text.contains(QStringLiteral("\nverdict,,\n")));
        QVERIFY(!text.contains(u' '));
    }

    // The report takes its verdict from the pairs when they decide, else from the games.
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
        // Bounds that make no test give no verdict; nor does a match without games.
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
