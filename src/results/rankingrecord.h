// One engine of the ranking as the results group shows it, in numbers: what the rating text gave and
// the ± error estimate beside it. The ranking reaches the windows that follow it as a list of these,
// in display order.
#pragma once

#include "results/ratingtext.h"

#include <QList>
#include <QString>

#include <optional>

// The rating text's line itself, and the estimate computed from its points and games.
struct RankingRecord : ResultRecord {
    std::optional<double> error; // none where the estimate is undefined (the ranking shows "—")
    bool anchored = false;       // the rating text marks the engine's Elo as fixed
    double whiteAdvantage = 0.0; // the ranking's, as its rating text gives it: the same in every record
};

namespace ranking {

inline RankingRecord recordOf(const ResultRecord &r, const ratingtext::Notes &notes = {})
{
    return RankingRecord{{r},
                         ratingtext::computeError(r.pts, r.played),
                         notes.anchors.contains(r.name),
                         notes.whiteAdvantage.value_or(0.0)};
}

} // namespace ranking
