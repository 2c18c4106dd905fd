// The 95 % Elo interval of one score taken alone, the plain formula that the tests and the coverage
// benchmark set beside the covariance of a whole ranking.
#pragma once

#include "headtohead/tally.h"

#include <optional>

namespace headtohead {

// Half-width in Elo of the 95 % interval of a score: with p = (W + D/2)/n, the variance per game
// v = (W(1-p)^2 + D(1/2-p)^2 + L p^2)/n and s = sqrt(v/n), it is elomodel::Z95 s 400 / (ln 10 p (1-p)).
// None for no games, or a score of 0 or of every point.
std::optional<double> eloHalfWidth95(const Score &score);

} // namespace headtohead
