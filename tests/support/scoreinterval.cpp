// The interval of one score.
#include "support/scoreinterval.h"

#include "common/elomodel.h"

#include <cmath>

namespace headtohead {

// Takes the spread of the results around their mean, turns it into a standard error, and converts
// that to Elo through the slope of the logistic curve.
std::optional<double> eloHalfWidth95(const Score &score)
{
    const qint64 games = score.games();
    if (games <= 0) return std::nullopt;
    const double n = double(games);
    const double p = score.points() / n;
    if (p <= 0.0 || p >= 1.0) return std::nullopt;
    const double v = (double(score.wins) * (1 - p) * (1 - p) + double(score.draws) * (0.5 - p) * (0.5 - p) +
                      double(score.losses) * p * p) /
                     n;
    const double s = std::sqrt(v / n);
    // One win and one loss: p = 0.5, v = 0.25, s = 0.354, giving about 246 times Z95.
    return elomodel::Z95 * s * 400.0 / (std::log(10.0) * p * (1 - p));
}

} // namespace headtohead
