// Maximum-likelihood Elo ratings under the logistic model, with optional white advantage and
// engines held at a fixed Elo.
#pragma once

#include "anchorsfile.h"
#include "pgnreader.h"

#include <string>
#include <vector>

namespace elsko {

// Where a pool without any anchored engine is centred: its mean rating. High enough that
// ordinary pools stay positive, which the application needs to read the ratings back.
constexpr double POOL_CENTRE = 2500.0;

// Spread of the broad prior on the white advantage, in Elo. It only matters when the colours carry
// no information of their own (one engine always has White against another, or White won every
// game). Otherwise it pulls the estimate toward 0 by the fraction 1 / (1 + 3300 · Σ p(1 − p)),
// under 0.05 % from eight games on.
constexpr double WHITE_PRIOR_SD = 10000.0;

struct Rating {
    std::string name;
    double elo;
    double points;
    int games;
    bool anchored;
};

struct Solution {
    std::vector<Rating> ratings; // best first; equal ratings in byte order of the names
    bool withWhite = false;
    double whiteAdvantage = 0.0; // in Elo, when withWhite
    int iterations = 0;
    bool converged = true;  // false: the ratings are no maximum and must not be shown (notes say why)
    int pools = 0;          // groups of engines linked by games (anchors link theirs)
    int poolsWithPrior = 0; // groups without a finite maximum, given the weak prior
    std::vector<std::string> notes;
};

struct SolveOptions {
    bool white = false;
    int maxIterations = 100;
    double tolerance = 1e-10; // largest step, in natural units (Elo · ln 10 / 400)
};

// Ratings for every engine of the games. Anchors that name no engine of the games are ignored with
// a note. A group of engines whose likelihood has no finite maximum (an engine, or a set of
// engines, that won or lost every game against the rest of its group) gets, for each of its free
// engines, one virtual draw against an opponent fixed at the group's centre; every other group
// gets the exact maximum. A group without anchors is then shifted so that its mean is
// POOL_CENTRE; a group with anchors is centred by its anchors (the virtual opponent stands at
// their mean).
Solution solve(const GameData &games, const std::vector<FixedElo> &anchors, const SolveOptions &options = {});

} // namespace elsko
