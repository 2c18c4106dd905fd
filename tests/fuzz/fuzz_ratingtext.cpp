// The rating-text parser takes any text; every record it gives is whole and its error estimate finite.
#include "common/textfile.h"
#include "results/ratingtext.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textfile::normaliseLineEnds(
        textfile::decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size))));
    const QList<ResultRecord> records = ratingtext::parse(text);
    if (records.size() > text.count(u'\n') + 1) __builtin_trap();
    for (const ResultRecord &r : records) {
        if (r.rank < 0 || r.played < 0 || r.pct < 0) __builtin_trap();
        // The Elo may be negative (one leading minus sign), but never "-0"; the points never.
        if (!std::isfinite(r.elo) || !std::isfinite(r.pts) || r.pts < 0) __builtin_trap();
        if (r.elo == 0 && std::signbit(r.elo)) __builtin_trap();
        // A name of blanks only is a name: it trims to the empty text.
        if (r.name != r.name.trimmed() || r.name.contains(u'\n')) __builtin_trap();
        if (const std::optional<double> sigma = ratingtext::computeError(r.pts, r.played)) {
            if (!std::isfinite(*sigma) || *sigma <= 0) __builtin_trap();
        }
    }
    return 0;
}
