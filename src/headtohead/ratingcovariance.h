// The uncertainty of a ranking's Elo from the games behind it: the pools of engines that games connect, the
// covariance of the ratings relative to each pool's mean (the inverse of the logistic model's information at
// the ranking's Elo, scaled for draws), the 95 % interval of each engine and the likelihood that one engine of
// a pool is stronger than another.
#pragma once

#include "headtohead/gamescan.h"

#include <optional>
#include <vector>

namespace headtohead {

// The games that `white` (with the white pieces) played against `black`, from White's side. Engines are
// indices into RatingInput::elo.
struct ColouredScore {
    int white = -1;
    int black = -1;
    Score score;
};

struct RatingInput {
    // The ranking's Elo of each engine; none for an engine without a rating (unranked, or not a number).
    std::vector<std::optional<double>> elo;
    // The counted games; several entries of one ordered pair add up. Games with an unrated engine, an index
    // out of range or an engine against itself take no part.
    std::vector<ColouredScore> games;
    // White's advantage in Elo that the ranking was computed with (0 without one).
    double whiteAdvantage = 0.0;
};

// Every ordered pair of `tally` with its score, engines by tally id, in (white, black) order.
std::vector<ColouredScore> colouredScores(const Tally &tally);

// How far the game scores scatter around the model's expectation: 1 when every game is won or lost as the
// logistic model expects, lower with draws.
struct Dispersion {
    double residual = 0.0; // Σ (score − E)² over the games between rated engines
    double expected = 0.0; // Σ E (1 − E) over the same games
    qint64 games = 0;      // those games
    int parameters = 0;    // ratings estimated from them: engines in pools, less one per pool
    double factor = 1.0;   // what scales the covariance (see RatingCovariance::dispersionFactor())
};

class RatingCovariance {
public:
    // Engines of one pool beyond which no covariance is computed. The dense inverse of a pool of m engines
    // costs about m³ floating-point operations and three m × m matrices of doubles at its peak: 2,000 engines
    // take about 8·10⁹ operations (some 5 s on one core of a current machine) and 100 MB, while 10,000 would
    // take 10¹² operations (a quarter of an hour) and 2.4 GB. The engines of a larger pool get no interval and
    // no superiority, and poolWithoutCovariance() says so.
    static constexpr int DENSE_LIMIT = 2000;
    // The 95 % quantile of the normal distribution that the intervals use.
    static constexpr double Z95 = 1.96;

    // The pseudo-observation weight of dispersionFactor(), in units of Σ E (1 − E).
    static constexpr double DISPERSION_PRIOR = 1.0;

    RatingCovariance() = default;
    static RatingCovariance compute(const RatingInput &input, int denseLimit = DENSE_LIMIT);

    // The factor that scales the inverse information for draws:
    //     (Σ (score − E)² + c) / (Σ E (1 − E) · (1 − p/N) + c),   c = DISPERSION_PRIOR,
    // with N games and p ratings estimated. The ratings were fitted to these very games, which shrinks the
    // residuals by about p/N of their expectation; the second factor of the denominator gives that back
    // (the usual degrees-of-freedom rule). The pseudo-observation c (the weight of four decisive games
    // between equals) pulls a tiny sample toward 1, the value without draws, and keeps a sample without any
    // decisive game above zero: N drawn games between equals give about 4/N, near the upper 95 % bound
    // (3/N) of the decisive share that such a sample leaves open.
    static double dispersionFactor(double residual, double expected, qint64 games, int parameters);

    int engineCount() const { return int(rating.size()); }
    // Pools of two or more rated engines, numbered in the order of their first engine.
    int poolCount() const { return int(poolMembers.size()); }
    // The pool of `engine`, or -1 when it belongs to none.
    int poolOf(int engine) const;
    // The engines of `pool`, in index order.
    const std::vector<int> &members(int pool) const { return poolMembers[size_t(pool)]; }
    // The pool has no covariance: it is larger than the dense limit, or its information matrix is not
    // positive definite in floating point (ratings thousands of Elo apart).
    bool poolWithoutCovariance(int pool) const { return poolBlocks[size_t(pool)].empty(); }
    const Dispersion &dispersion() const { return spread; }

    // Variance of the engine's rating relative to its pool's mean, in Elo²; none outside a pool (or in one
    // too large).
    std::optional<double> variance(int engine) const;
    // Covariance of two engines' ratings relative to their pool's mean; none across pools.
    std::optional<double> covariance(int a, int b) const;
    // Half-width of the 95 % interval, Z95 · √variance.
    std::optional<double> halfWidth95(int engine) const;
    // Probability that `a` is stronger than `b`: Φ((Ra − Rb) / √(Va + Vb − 2 Cab)). None on the diagonal and
    // across pools. Computed per call from the stored covariance, so a large list costs nothing until asked.
    std::optional<double> superiority(int a, int b) const;

private:
    double at(int pool, int i, int j) const;

    std::vector<double> rating; // by engine; NaN when unrated
    std::vector<int> pool;      // by engine; -1 outside a pool
    std::vector<int> slot;      // by engine; its place in its pool
    std::vector<std::vector<int>> poolMembers;
    std::vector<std::vector<double>> poolBlocks; // by pool, m × m covariance in Elo², row-major
    Dispersion spread;
};

} // namespace headtohead
