// The sequential test's path: the log-likelihood ratio of two engines' match after each of their games in
// file order, as the match table would give it for those games alone, and where it first reached a bound.
#pragma once

#include "headtohead/matchtest.h"

#include <atomic>
#include <optional>
#include <vector>

namespace headtohead {

struct LlrPoint {
    qint64 games = 0;   // the games of the prefix
    qint64 samples = 0; // its pairs (by pair) or its games (by game): the x of the point
    double llr = 0;
};

struct LlrPath {
    bool byPair = false; // against pairs, when they decide the verdict of all the games; else against games
    std::vector<LlrPoint> points;
    SprtBounds bounds;
    bool validBounds = false;
    // The first point at or beyond a bound, exact to the game (the points drawn may skip prefixes); none
    // while the path stays between them.
    std::optional<LlrPoint> crossed;
};

// The path of `games` (the records of `a` against `b` by their ids, in file order) in `model` with the bounds
// `elo0`, `elo1` and the errors `alpha`, `beta`, in the column whose verdict decides the whole
// (MatchCounts::pairsDecide()): a point per prefix that has an LLR, at most `most` of them spread evenly over
// the prefixes (the whole always the last). `stop`, when given, ends it early (a meaningless path).
LlrPath llrPath(const std::vector<OpeningGame> &games, int a, int b, MatchModel model, double elo0, double elo1,
                double alpha, double beta, int most = 400, const std::atomic<bool> *stop = nullptr);
// The same for games by name.
LlrPath llrPath(const std::vector<MatchGame> &games, const QString &a, const QString &b, MatchModel model, double elo0,
                double elo1, double alpha, double beta, int most = 400, const std::atomic<bool> *stop = nullptr);

} // namespace headtohead
