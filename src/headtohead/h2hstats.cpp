// The likelihood of superiority, the texts of figures and the axis ticks.
#include "headtohead/h2hstats.h"

#include <algorithm>
#include <cmath>

namespace headtohead {

// Draws do not enter the formula. Three wins and one loss give erf(2 / sqrt(8)) = erf(0.707),
// about 0.683, hence 0.841; as many wins as losses give 0.5.
std::optional<double> superiority(qint64 wins, qint64 losses)
{
    const qint64 decisive = wins + losses;
    if (decisive <= 0) return std::nullopt;
    return 0.5 * (1.0 + std::erf(double(wins - losses) / std::sqrt(2.0 * double(decisive))));
}

int wholePercent(double probability) { return int(std::floor(probability * 100.0 + 0.5)); }

QString pointsPercent(const Score &score)
{
    const qint64 games = score.games();
    if (games <= 0) return QString();
    // Tenths of a percent, x = 1000 halfPoints / (2 games), rounded half up: floor(x + 1/2).
    const qint64 halfPoints = 2 * score.wins + score.draws;
    // Adding `games` before the division is the added half. A score of 8.5 from 12 games has 17
    // half points: (17000 + 12) / 24 = 708, shown as "70.8%".
    const qint64 tenths = (halfPoints * 1000 + games) / (2 * games);
    return QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
}

QString fixedDecimals(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // The test reads the rounded text, not the value: -0.04 with one decimal becomes "-0.0" and
    // loses its sign, while "-0.1" keeps it.
    if (text.startsWith(u'-') && text.toDouble() == 0.0) text.remove(0, 1);
    return text;
}

QString oneDecimal(double value) { return fixedDecimals(value, 1); }

QList<double> axisTicks(double lo, double hi, int maxTicks)
{
    QList<double> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return ticks;
    if (lo > hi) std::swap(lo, hi);
    maxTicks = std::max(maxTicks, 2);
    // A span of nearly zero is widened, since the logarithm below needs a positive `raw`.
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    // The smallest step of the 1-2-5 series that covers the span with at most maxTicks ticks.
    const double raw = (hi - lo) / double(maxTicks - 1);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (;;) {
        bool found = false;
        for (const double m : {1.0, 2.0, 5.0}) {
            step = m * power;
            const double first = std::floor(lo / step) * step;
            const double last = std::ceil(hi / step) * step;
            // For 0 to 95 with 6 ticks, `raw` is 19 and `power` 10. Step 10 would need 11 ticks;
            // step 20 needs 6 and is taken.
            if (std::llround((last - first) / step) + 1 <= maxTicks) {
                found = true;
                break;
            }
        }
        if (found) break;
        power *= 10;
    }
    const double first = std::floor(lo / step) * step;
    const qint64 count = std::llround((std::ceil(hi / step) * step - first) / step) + 1;
    for (qint64 i = 0; i < count; ++i) {
        double t = first + double(i) * step;
        // Rounding can leave a tiny remainder where the tick should be zero.
        if (std::abs(t) < step * 1e-9) t = 0.0;
        ticks.append(t);
    }
    return ticks;
}

} // namespace headtohead
