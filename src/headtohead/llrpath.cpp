// The LLR after each prefix of a match's games.
#include "headtohead/llrpath.h"

#include <algorithm>

namespace headtohead {

namespace {

// The LLR of the first `n` games, in the column the path follows; none where that column has no sample.
std::optional<LlrPoint> pointAt(const std::vector<OpeningGame> &games, size_t n, int a, int b, bool byPair,
                                MatchModel model, double elo0, double elo1)
{
    const MatchCounts counts = countMatch(games.data(), n, a, b);
    const Sample sample = byPair ? pentanomial(counts.pentanomial) : trinomial(counts.total);
    const std::optional<double> llr = logLikelihoodRatio(sample, model, elo0, elo1);
    if (!llr) return std::nullopt;
    return LlrPoint{counts.total.games(), byPair ? counts.pairs() : counts.total.games(), *llr};
}

bool beyond(double llr, const SprtBounds &bounds) { return llr >= bounds.upper || llr <= bounds.lower; }

} // namespace

LlrPath llrPath(const std::vector<MatchGame> &games, const QString &a, const QString &b, MatchModel model, double elo0,
                double elo1, double alpha, double beta, int most, const std::atomic<bool> *stop)
{
    return llrPath(matchRecords(games, a, b), 0, 1, model, elo0, elo1, alpha, beta, most, stop);
}

LlrPath llrPath(const std::vector<OpeningGame> &games, int a, int b, MatchModel model, double elo0, double elo1,
                double alpha, double beta, int most, const std::atomic<bool> *stop)
{
    LlrPath path;
    path.bounds = sprtBounds(alpha, beta);
    // The bounds the match table takes: those it refuses give no crossing either.
    path.validBounds = inputProblems(elo0, elo1, alpha, beta).empty();
    path.byPair = countMatch(games, a, b).pairsDecide();
    const size_t n = games.size();
    if (n == 0) return path;
    const size_t step = std::max<size_t>(1, (n + size_t(std::max(most, 1)) - 1) / size_t(std::max(most, 1)));
    size_t lastUnder = 0; // a prefix length where the path was known inside the bounds (0: before any game)
    for (size_t k = step;; k += step) {
        if (stop && *stop) return path;
        const size_t length = std::min(k, n);
        const std::optional<LlrPoint> point = pointAt(games, length, a, b, path.byPair, model, elo0, elo1);
        if (point) {
            path.points.push_back(*point);
            if (path.validBounds && !path.crossed) {
                if (beyond(point->llr, path.bounds)) {
                    // The prefixes skipped since the last point inside: the first of them beyond is the crossing.
                    for (size_t m = lastUnder + 1; m <= length && !path.crossed; ++m) {
                        if (stop && *stop) return path;
                        const std::optional<LlrPoint> p =
                            m == length ? point : pointAt(games, m, a, b, path.byPair, model, elo0, elo1);
                        if (p && beyond(p->llr, path.bounds)) path.crossed = p;
                    }
                } else {
                    lastUnder = length;
                }
            }
        }
        if (length == n) break;
    }
    return path;
}

} // namespace headtohead
