// The uncertainty of a ranking's Elo from the games behind it: the pools of engines that games connect, the
// covariance of the ratings relative to each pool's mean, or to its anchors when it holds any (a sandwich
// A⁻¹ B A⁻¹ of the logistic model's information A at the ranking's Elo and B, the scatter of each pair's own
// scores around their expectation), the 95 % interval of each engine and the likelihood that one engine of a
// pool is stronger than another.
#pragma once

#include "common/elomodel.h"
#include "headtohead/gamescan.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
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
    // The same games held by someone else and never changed (a table's, which a large field's worker would
    // otherwise copy: hundreds of MB); read in place of `games` when set.
    std::shared_ptr<const std::vector<ColouredScore>> sharedGames;
    // White's advantage in Elo that the ranking was computed with (0 without one).
    double whiteAdvantage = 0.0;
    // The engines whose Elo the ranking held fixed (anchors); indices as in `elo`. A pool that holds one has
    // its covariance relative to its anchors, which have none.
    std::vector<int> anchors;

    // The games the covariance is computed from: `sharedGames` when set, else `games`.
    const std::vector<ColouredScore> &allGames() const { return sharedGames ? *sharedGames : games; }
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
    double factor = 1.0;   // the pooled factor (see RatingCovariance::dispersionFactor())
};

class RatingCovariance {
public:
    // How a pool's covariance is found. A pool of at most `sparseFrom` engines is inverted whole (about m³
    // operations on one thread and three m × m matrices: milliseconds for a few hundred engines). A larger
    // one is chosen for by its structure, from the cost of each way in floating-point operations:
    //  - `Envelope`: the engines reordered by reverse Cuthill–McKee so that the links stay near the
    //    diagonal (milliseconds to find), and the information matrix (one engine held fixed) factored by
    //    Cholesky within its envelope, the band of each row from its first link on: about Σ wᵢ² operations
    //    for rows wᵢ wide, on one thread, and the envelope in doubles, four times while the variances are
    //    taken (the factor of A − tB with its derivative gives the sandwich's diagonal in the same sweeps).
    //    A chain or a ladder has rows two or three wide.
    //  - `Blocked`: a blocked Cholesky of the whole matrix and the inverse of its factor, kept for the
    //    covariances, on the threads of the loop: 2m³/3 operations shared among them, and m²/2 doubles
    //    (10,000 engines: 400 MB); the sandwich's diagonal another m³/3 and m × pairs. Only up to
    //    `denseLimit` engines.
    //  - `Solves`: each engine's variance one conjugate-gradient solve of the sparse matrix, shared among
    //    the threads, about m × sweeps × (pairs + engines) operations, the sweeps taken from a first solve;
    //    cheap on a large field that is well mixed but sparse. A superiority is one more solve per call, a
    //    covariance two.
    // A pool whose solves do not converge within `iterations` sweeps falls back to the cheaper factor; a
    // pool whose envelope exceeds `envelopeLimit` entries and that is beyond both the blocked factor and the
    // solves gets no covariance. `method` forces one way for every pool above `sparseFrom` (a forced way that
    // cannot apply leaves the pool without covariance).
    enum class Method { Chosen, Whole, Envelope, Blocked, Solves };
    struct Limits {
        int sparseFrom = 300;
        int denseLimit = 16000;
        int iterations = 1000;
        qint64 envelopeLimit = 20'000'000;
        Method method = Method::Chosen;
    };
    // The pseudo-observation weight of dispersionFactor(), in units of Σ E (1 − E).
    static constexpr double DISPERSION_PRIOR = 1.0;
    // The weight of the pooled factor in each pair's own factor (pairFactor()), in units of Σ E (1 − E): that
    // of two decisive games between equals. Heavier, it pulls a drawish pair's intervals back towards the
    // field's and they cover too much (a mixed field's drawish half 97 % at 2).
    static constexpr double PAIR_PRIOR = 0.5;

    RatingCovariance() = default;
    // `stop`, when given, is read between solves and rows of the factorisations: once it turns true the
    // computation ends within milliseconds and its result is to be dropped (pools left without covariance).
    static RatingCovariance compute(const RatingInput &input, const Limits &limits,
                                    const std::atomic<bool> *stop = nullptr);
    static RatingCovariance compute(const RatingInput &input) { return compute(input, Limits()); }

    // The factor that scales the inverse information for draws:
    //     (Σ (score − E)² + c) / (Σ E (1 − E) · (1 − p/N) + c),   c = DISPERSION_PRIOR,
    // with N games and p ratings estimated. The ratings were fitted to these very games, which shrinks the
    // residuals by about p/N of their expectation; the second factor of the denominator gives that back
    // (the usual degrees-of-freedom rule). The pseudo-observation c (the weight of four decisive games
    // between equals) pulls a tiny sample toward 1, the value without draws, and keeps a sample without any
    // decisive game above zero: N drawn games between equals give about 4/N, near the upper 95 % bound
    // (3/N) of the decisive share that such a sample leaves open.
    static double dispersionFactor(double residual, double expected, qint64 games, int parameters);
    // The dispersion of one pair of engines, what weighs its games in B = Σ φ_pair · w (e_a − e_b)(e_a − e_b)ᵀ:
    //     (Σ (score − E)² + λ φ) / (Σ E (1 − E) · kept + λ),   λ = PAIR_PRIOR,
    // over the pair's games, φ the pooled factor and `kept` its degrees-of-freedom share 1 − p/N. Where the
    // pair's games are many it is their own dispersion, so that a drawish part of the field gets narrower
    // intervals than a decisive one; a pair of a few games leans on the pooled factor, and one of only draws
    // never reaches zero (λ φ > 0), which no sample of games could justify.
    static double pairFactor(double residual, double expected, double kept, double pooled);

    int engineCount() const { return int(rating.size()); }
    // Pools of two or more rated engines, numbered in the order of their first engine.
    int poolCount() const { return int(pools.size()); }
    // The pool of `engine`, or -1 when it belongs to none.
    int poolOf(int engine) const;
    // The engines of `pool`, in index order.
    const std::vector<int> &members(int pool) const { return pools[size_t(pool)].members; }
    // The pool has no covariance: its information matrix is not positive definite in floating point
    // (ratings thousands of Elo apart), or its solves did not converge and its envelope is too large for the
    // factor.
    bool poolWithoutCovariance(int pool) const { return !pools[size_t(pool)].ok; }
    // The pool's covariance is held whole rather than solved per call.
    bool poolIsDense(int pool) const { return !pools[size_t(pool)].dense.empty(); }
    // The pool's solves use its envelope Cholesky factor rather than conjugate gradients.
    bool poolIsFactored(int pool) const { return !pools[size_t(pool)].factor.empty(); }
    // How the pool's covariance was found (`Chosen` when it has none).
    Method poolMethod(int pool) const;
    const Dispersion &dispersion() const { return spread; }

    // The pool holds an anchor: its covariance is relative to its anchors, held fixed, not to its mean.
    bool poolIsAnchored(int pool) const { return !pools[size_t(pool)].anchorSlots.empty(); }
    // The engine is an anchor of its pool: its Elo was fixed, not measured, and has no interval.
    bool isAnchor(int engine) const;

    // Variance of the engine's rating relative to its pool's mean (or its anchors), in Elo²; none outside a
    // pool (or in one without covariance); 0 for an anchor.
    std::optional<double> variance(int engine) const;
    // Covariance of two engines' ratings relative to their pool's mean (or anchors); none across pools.
    std::optional<double> covariance(int a, int b) const;
    // Half-width of the 95 % interval, elomodel::Z95 · √variance; none for an anchor.
    std::optional<double> halfWidth95(int engine) const;
    // Probability that `a` is stronger than `b`: Φ((Ra − Rb) / √(Va + Vb − 2 Cab)). None on the diagonal,
    // across pools and between two anchors. Computed per call, never for every pair at once: a lookup in a pool
    // inverted whole, a column of the sandwich in a blocked one (m² operations, kept for the calls that
    // follow), one solve in any other (two in a pool with anchors).
    std::optional<double> superiority(int a, int b) const;
    // The superiority of each of `rows` over each of `columns`, row by row: what a page of a table shows.
    // One solve per column engine, whatever the number of rows, and the columns shared among the threads.
    // `stop`, when given, is read before each column: once true, the columns left stay empty.
    std::vector<std::optional<double>> superiorities(const std::vector<int> &rows, const std::vector<int> &columns,
                                                     const std::atomic<bool> *stop = nullptr) const;
    // For the tests: called on its thread before each column that superiorities() computes, with the
    // column's engine and the token given, so that a test can hold a page and see it stopped. Null (the
    // default) calls nothing.
    using ColumnHook = std::function<void(int engine, const std::atomic<bool> *stop)>;
    static void setColumnHook(ColumnHook hook);

private:
    struct Pool {
        std::vector<int> members;
        bool ok = false;
        std::vector<double> dense; // m × m covariance in Elo², row-major, when held whole
        // Otherwise: the information matrix by rows (off-diagonal entries, negative), its diagonal, and the
        // variances.
        std::vector<int> rowStart;
        std::vector<int> column;
        std::vector<double> entry;
        std::vector<double> diagonal;
        std::vector<double> variances;
        // When the solves did not converge: the pool's engines in the factor's order (position → place in
        // the pool; the last is held fixed) and back, and the Cholesky factor of the information without the
        // last position by rows, row p holding columns first[p] … p from offset[p] on.
        std::vector<int> order;
        std::vector<int> position;
        std::vector<int> first;
        std::vector<size_t> offset;
        std::vector<double> factor;
        // The blocked way: the inverse W of the Cholesky factor of the information without the last place,
        // by tiles (see BlockedFactor), and G 1 for G = Wᵀ W, the covariance relative to the fixed engine.
        std::vector<double> inverseFactor;
        int tiles = 0;
        std::vector<double> fixedRowSum;
        double fixedTotal = 0.0;
        Method method = Method::Chosen;
        // A dense pool: its A⁺ (about the mean, natural units of Elo², not sandwiched), for the anchors.
        std::vector<double> plain;
        // B by its links: places a < b and the weight φ_pair · w.
        std::vector<int> scatterA, scatterB;
        std::vector<double> scatterW;
        // Anchors (places): the first is held fixed by the pinned quantities below; with the rest F', per
        // place i: U_i = Ĝ_iF' (Ĝ the inverse information with the first anchor held fixed) and
        // V_i = (Ĝ B Ĝ)_iF', by rows of |F'|; S⁻¹ = (Ĝ_F'F')⁻¹ and S⁻¹ (ĜBĜ)_F'F' S⁻¹; c0 the mean-relative
        // sandwich's column of the first anchor. Then Q = Ĝ − Ĝ_:F' S⁻¹ Ĝ_F': is the inverse of the
        // information with every anchor held fixed, and Q B Q the covariance relative to the anchors.
        std::vector<int> anchorSlots;
        std::vector<char> anchorAt;
        std::vector<double> u, v, sInverse, middle, c0;
        std::vector<double> fixedVariances; // relative to the anchors, when not held whole
    };
    // A link between two engines of a pool (places in the pool, a < b), its weight in the information, and
    // the scatter sums of its games, Σ (score − E)² and Σ E (1 − E).
    struct Link {
        int a, b;
        double w;
        double residual = 0.0, expected = 0.0;
    };
    // A game that takes part: two different rated engines in range, and at least one game.
    bool usable(const ColouredScore &game) const;
    // The ratings, and the pools of the engines linked by usable games (by union-find).
    void findPools(const RatingInput &input);
    // The information of each pool (a weighted graph Laplacian, in Elo⁻²) as its list of links, with their
    // scatter; and the pooled dispersion.
    std::vector<std::vector<Link>> addInformation(const RatingInput &input);
    // The dense pool's sandwich covariance about its mean in place of its information, and its A⁺; false,
    // and `pool.dense` empty, when the information is not positive definite in floating point.
    static bool invertDense(Pool &pool, const std::atomic<bool> *stop);
    // The links of each pair added up, in (a, b) order, in the place of `links`.
    static std::vector<Link> mergedLinks(std::vector<Link> &links);
    // The sparse pool's rows and diagonal from its merged links.
    static void fillRows(Pool &pool, const std::vector<Link> &merged);
    // Variances of the sparse pool's engines, taken in turn from `next` (one solve each) until none is left
    // or one does not converge (`failed`): what each thread of the parallel solves runs.
    void solveVariancesFrom(Pool &pool, std::atomic<size_t> &next, std::atomic<bool> &failed,
                            const std::atomic<bool> *stop) const;
    // The covariance of a pool above `sparseFrom` engines from its links (let go of once the rows hold
    // them): solves, else the blocked or the envelope factor.
    void solveSparse(Pool &pool, std::vector<Link> merged, const Limits &limits, const std::atomic<bool> *stop);
    // Solves L x = b (b summing to zero) for the sparse pool, x with mean zero; false without convergence
    // within `sweeps` (−1: the limit's iterations), or when `stop` turns true, read at each sweep. The
    // sweeps taken go to `swept`.
    bool solve(const Pool &pool, const std::vector<double> &b, std::vector<double> &x,
               const std::atomic<bool> *stop = nullptr, int sweeps = -1, int *swept = nullptr) const;
    // The same with the pool's factor, in its order; always converges.
    static void solveFactored(const Pool &pool, const std::vector<double> &b, std::vector<double> &x);
    // The pool's engines in reverse Cuthill–McKee order, and the envelope of its rows in that order.
    static void orderEnvelope(Pool &pool);
    // Factors and inverts the sparse pool within its envelope (orderEnvelope() first); false when the
    // envelope is over `envelopeLimit` or the matrix is not positive definite in floating point. The
    // variances are the sandwich's, from the factor of A − tB carried with its derivative.
    static bool factorPool(Pool &pool, qint64 envelopeLimit, const std::atomic<bool> *stop);
    // The blocked way for the pool, from its rows (freed once the tiles hold them); false when not positive
    // definite or on `stop`.
    bool factorBlocked(Pool &pool, const std::atomic<bool> *stop) const;
    // Frees the pool's rows once the factor holds the matrix.
    static void dropRows(Pool &pool);
    // Leaves the pool without rows, factor or variances: false, for factorPool() to return.
    static bool dropFactor(Pool &pool);
    // Relative to the mean (or the anchors), in Elo²: covariance of the pool's i-th and j-th engines.
    std::optional<double> pooled(int pool, int i, int j) const;
    // Relative to the mean only, whatever the anchors: the sandwich's entry.
    std::optional<double> centred(const Pool &pool, int i, int j) const;
    // The pool's B from its merged links: each pair's own factor times its weight.
    void setScatter(Pool &pool, const std::vector<Link> &merged) const;
    // x = A⁺ b for b summing to zero, centred: any way the pool holds A.
    bool plainSolve(const Pool &pool, const std::vector<double> &b, std::vector<double> &x) const;
    // B x, and xᵀ B y.
    static void scatterMultiply(const Pool &pool, const std::vector<double> &x, std::vector<double> &out);
    static double scatterForm(const Pool &pool, const std::vector<double> &x, const std::vector<double> &y);
    // The sandwich applied to b (summing to zero): A⁺ B A⁺ b.
    bool sandwichColumn(const Pool &pool, const std::vector<double> &b, std::vector<double> &z) const;
    // The blocked pool's Ĝ b (the fixed place's entry of b ignored, its entry of the result 0).
    static void blockedMultiply(const Pool &pool, const std::vector<double> &b, std::vector<double> &x);
    // The blocked pool's variances of the sandwich, G B G by blocks of G's columns.
    void blockedVariances(Pool &pool, const std::atomic<bool> *stop) const;
    // Makes the pool's covariance relative to its anchors; false when it cannot be.
    bool anchorPool(Pool &pool, const std::vector<int> &anchorSlots, const std::atomic<bool> *stop) const;
    // The anchored covariance of places i and j from their mean-relative sandwich entry.
    static double anchoredEntry(const Pool &pool, size_t i, size_t j, double centredEntry);

    std::vector<double> rating; // by engine; NaN when unrated
    std::vector<int> poolIndex; // by engine; -1 outside a pool
    std::vector<int> slot;      // by engine; its place in its pool
    std::vector<Pool> pools;
    // The blocked way's columns of the sandwich, each two products with the factor's inverse (m² operations),
    // kept for the calls that follow: the pages of the superiority tab ask for the same opponents again as
    // it scrolls down. Shared by copies, which hold the same covariance.
    struct ColumnCache {
        std::mutex lock;
        std::unordered_map<quint64, std::shared_ptr<const std::vector<double>>> columns;
    };
    static constexpr size_t CACHED_COLUMNS = 256;
    std::shared_ptr<ColumnCache> columnCache = std::make_shared<ColumnCache>();
    std::shared_ptr<const std::vector<double>> blockedColumn(const Pool &pool, int place) const;
    Dispersion spread;
    double kept = 1.0; // the degrees-of-freedom share of the pooled factor
    int iterations = 0;
};

} // namespace headtohead
