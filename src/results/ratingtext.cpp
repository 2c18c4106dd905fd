#include "results/ratingtext.h"

namespace ratingtext {

QList<ResultRecord> parse(const QString &)
{
    return {};
}

std::optional<double> computeError(double, qint64)
{
    return std::nullopt;
}

} // namespace ratingtext
