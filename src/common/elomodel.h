// The logistic Elo model that the figures share: the expected score of a rating gap and the
// normal quantile of their 95 % intervals.
#pragma once

#include <cmath>

namespace elomodel {

// The 95 % quantile of the normal distribution that every interval uses.
inline constexpr double Z95 = 1.959963984540054;

// The expected score of an Elo difference: 1 / (1 + 10^(−elo/400)).
inline double logisticScore(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

} // namespace elomodel
