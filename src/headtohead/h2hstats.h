// The statistics of the head-to-head view: the likelihood of superiority of one engine over another, the
// texts of scores and figures, and the round ticks of an Elo axis.
#pragma once

#include "headtohead/gamescan.h"

#include <QList>
#include <QString>

#include <optional>

namespace headtohead {

// Probability that the engine with `wins` and `losses` against an opponent is the stronger one:
// 1/2 (1 + erf((W - L) / sqrt(2 (W + L)))). None without a decisive game.
std::optional<double> superiority(qint64 wins, qint64 losses);

// A probability as a whole percent, to the nearest, halves up.
int wholePercent(double probability);

// The share of the points in `score`'s games as a percent with one decimal and a percent sign ("70.8%"),
// computed in whole numbers so that a half tenth rounds up exactly (1.5 of 1000 gives "0.2%"); a null
// QString for no games.
QString pointsPercent(const Score &score);

// Fixed notation with `decimals` decimals and '-' as the sign, never a negative zero ("-0.0").
QString fixedDecimals(double value, int decimals);
// fixedDecimals() with one decimal.
QString oneDecimal(double value);

// Round values (1, 2 or 5 times a power of ten apart) that cover [lo, hi] with at most `maxTicks`
// ticks, the first at or below `lo`, the last at or above `hi`.
QList<double> axisTicks(double lo, double hi, int maxTicks);

} // namespace headtohead
