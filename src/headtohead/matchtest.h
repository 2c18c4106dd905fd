// The match test of two engines: their games paired (colours reversed, same start), the counts by game and by
// pair, Elo and normalized Elo with their 95 % intervals, the likelihood of superiority, the generalized
// sequential probability ratio test (log-likelihood ratio of two bounds, in the Elo or normalized-Elo model)
// and the texts of these figures.
#pragma once

#include "common/elomodel.h"
#include "headtohead/gamescan.h"

#include <QString>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace headtohead {

// One game of a match by the engines' names, in file order (the records of a scan, OpeningGame, are what
// the window counts; these are for the tests and the benchmarks).
struct MatchGame {
    QString white;
    QString black;
    Result result = Result::Absent;
    std::optional<QString> fen;   // the FEN tag's value; none when the game has no FEN tag
    std::optional<QString> round; // the Round tag's value; none when the game has no Round tag
};

// The games of A against B, from A's side.
struct MatchCounts {
    Score total;                         // every game with a result of 1-0, 0-1 or 1/2-1/2
    Score asWhite;                       // those where A had White
    Score asBlack;                       // those where A had Black
    std::array<qint64, 5> pentanomial{}; // pairs where A scored 0, ½, 1, 1½ and 2 points
    qint64 unpaired = 0;                 // games in no pair
    qint64 guessed = 0;                  // games in pairs found by their order in the file alone
    qint64 winLossPairs = 0;             // pairs of 1 point from a win and a loss
    qint64 drawDrawPairs = 0;            // pairs of 1 point from two draws

    qint64 pairs() const;
    // The pairs decide the test when at least 80 % of the games are in pairs whose key told them apart.
    bool pairsDecide() const;
};

// The round of a Round tag's value as a pair's key takes it: trimmed, without a trailing sub-round ("3.1"
// and "3.2" give "3"); "?", "-" and an empty value are no round.
std::optional<QString> pairRound(const std::optional<QString> &round);

// The games between `a` and `b` (either colour) with a decisive or drawn result, paired by what they share
// wherever they lie in the file (pairRecords(), gamepairing.h): a game's key is its round (pairRound()) and
// its FEN tag's value, each none when the game lacks it.
MatchCounts countMatch(const std::vector<MatchGame> &games, const QString &a, const QString &b);
// The same over the first `count` records of a scan (rated games), engines `a` and `b` by their ids there.
MatchCounts countMatch(const OpeningGame *games, size_t count, int a, int b);
inline MatchCounts countMatch(const std::vector<OpeningGame> &games, int a, int b)
{
    return countMatch(games.data(), games.size(), a, b);
}
// The records of the games between the engines named `a` and `b` (names(), either colour) in file order,
// their ids made 0 for `a` and 1 for `b`: what countMatch() and the test's path read of a pair. `stop`,
// when given, ends it early (with a meaningless outcome).
std::vector<OpeningGame> matchRecords(const Tally &tally, const QString &a, const QString &b,
                                      const std::atomic<bool> *stop = nullptr);
// The records of `games` (the decided ones, a as 0, b as 1) in their order, keyed as the scan keys them.
std::vector<OpeningGame> matchRecords(const std::vector<MatchGame> &games, const QString &a, const QString &b);

// Outcomes and how often each occurred, the score of each outcome as a fraction of the sample's points.
struct Sample {
    std::vector<double> scores;
    std::vector<double> counts;
    int gamesPerSample = 1; // 1 for games, 2 for pairs

    double size() const; // number of samples
};

// A's games as a sample of loss, draw, win (scores 0, ½, 1).
Sample trinomial(const Score &score);
// A's pairs as a sample of 0, ½, 1, 1½, 2 points, halved (scores 0, ¼, ½, ¾, 1).
Sample pentanomial(const std::array<qint64, 5> &pairs);

// Elo per unit of normalized t-value: 800 / ln 10.
inline constexpr double NELO_SCALE = 347.43558552260146;

struct MatchFigures {
    double samples = 0;   // games, or pairs
    double games = 0;     // the games behind them
    double points = 0;    // A's points in those games
    double mean = 0;      // μ, the mean score per sample
    double sigma = 0;     // σ, the standard deviation of one sample's score
    double drawRatio = 0; // draws per game (by game), pairs scoring 1 point per pair (by pair)
    // −400 log10(1/μ − 1); its ± is half the width of μ ± elomodel::Z95 σ/√N mapped the same way. None when μ is 0 or
    // 1 (the ±: when either end leaves (0, 1)).
    std::optional<double> elo;
    std::optional<double> eloHalfWidth;
    // (μ − ½)/σ_game · 800/ln 10, σ_game = σ for games and σ·√2 for pairs; ± elomodel::Z95 · (800/ln 10)/√games.
    // None without spread.
    std::optional<double> nElo;
    std::optional<double> nEloHalfWidth;
    // Φ((μ − ½)/(σ/√N)); none without spread.
    std::optional<double> los;
    // Every sample scored the same (σ = 0): no interval, nElo or LOS can be made.
    bool noSpread = false;
};

// None of the figures is set for an empty sample.
MatchFigures matchFigures(const Sample &sample);

enum class MatchModel { NormalizedElo, Elo };

// The maximum-likelihood distribution on the sample's outcomes (Σ pᵢ ln qᵢ largest, pᵢ the observed
// frequencies) whose expected score is `score`; none unless `score` lies strictly between the lowest and
// the highest outcome.
std::optional<std::vector<double>> fittedToScore(const std::vector<double> &frequencies,
                                                 const std::vector<double> &scores, double score);
// The same with (μ − ½)/σ = t instead, found by the fixed-point iteration that refits a linearised constraint
// around the last μ and σ until the distribution stops moving.
std::optional<std::vector<double>> fittedToT(const std::vector<double> &frequencies, const std::vector<double> &scores,
                                             double t);

// The generalized log-likelihood ratio of H1 (bound `elo1`) against H0 (bound `elo0`): N Σ pᵢ ln(q1ᵢ/q0ᵢ),
// the counts of outcomes never seen taken as 10⁻³. In the Elo model a bound is a logistic Elo; in the nElo
// model a normalized Elo, whose t-value is nElo/(800/ln 10), times √2 for pairs. None for an empty sample or
// a bound that no distribution on the outcomes reaches.
std::optional<double> logLikelihoodRatio(const Sample &sample, MatchModel model, double elo0, double elo1);

struct SprtBounds {
    double lower = 0; // ln(β/(1−α)): at or below it H0 is accepted
    double upper = 0; // ln((1−β)/α): at or above it H1 is accepted
};
SprtBounds sprtBounds(double alpha, double beta);

enum class Verdict { Continue, AcceptH0, AcceptH1 };
Verdict verdict(double llr, const SprtBounds &bounds);

// The test's inputs that make no test: elo0 not below elo1, α or β outside (0, 0.5).
enum class InputProblem { EloOrder, Alpha, Beta };
std::vector<InputProblem> inputProblems(double elo0, double elo1, double alpha, double beta);

// The LLR as a fraction of the bound it moves towards (the upper one when it is positive, else the lower
// one); none without an LLR.
std::optional<double> llrProgress(const std::optional<double> &llr, const SprtBounds &bounds);

// Everything the match table shows for A against B: the figures, the LLR and the verdict by game and by
// pair, and the verdict of the column that decides (the pairs' when MatchCounts::pairsDecide(), else the
// games'). With an input problem there is no LLR and no verdict.
struct MatchColumn {
    Sample sample;
    MatchFigures figures;
    std::optional<double> llr;
    std::optional<Verdict> verdict;
};

struct MatchReport {
    MatchCounts counts;
    MatchColumn byGame;
    MatchColumn byPair;
    double elo0 = 0;
    double elo1 = 0;
    double alpha = 0;
    double beta = 0;
    SprtBounds bounds; // of α and β; left at zero with an input problem
    std::vector<InputProblem> problems;
    bool pairsDecide = false;
    std::optional<Verdict> verdict; // the deciding column's

    const MatchColumn &deciding() const { return pairsDecide ? byPair : byGame; }
    // Pairs scoring more than 1 point over pairs scoring less; none without the latter.
    std::optional<double> pairsRatio() const;
    // Pairs of a win and a loss over pairs of two draws; none without the latter.
    std::optional<double> winLossOverDrawDraw() const;
};

MatchReport matchReport(const MatchCounts &counts, MatchModel model, double elo0, double elo1, double alpha,
                        double beta);

// Texts of the figures, the same in every language.
// Two decimals, never "-0.00".
QString twoDecimals(double value);
// A ratio or probability as a percent with one decimal and "%" ("52.3%"), never "-0.0%".
QString percentOneDecimal(double ratio);
// "12.34 ± 5.67"; the value alone without a half-width; "—" without a value.
QString plusMinusText(const std::optional<double> &value, const std::optional<double> &halfWidth);
// The LLR and its bounds: "2.25 (-2.94, 2.94)"; "—" without a value.
QString llrText(const std::optional<double> &llr, const SprtBounds &bounds);
// Wins, draws and losses: "36433 / 68692 / 36027".
QString wdlText(const Score &score);
// The five pair counts: "365, 16618, 36229, 16974, 390".
QString pentanomialText(const std::array<qint64, 5> &pairs);

// The match table as CSV: a heading `measure,by_game,by_pair`, then one line a measure under a fixed English
// identifier, with plain numbers (an empty field where a column has none).
QString matchCsv(const MatchReport &report);

} // namespace headtohead
