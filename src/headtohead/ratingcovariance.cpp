// The covariance of a ranking's Elo: pools by union-find over the games between rated engines, the
// information matrix A of each pool and the dispersion factors of the draws, the choice of way for each pool
// (a small pool inverted whole with its sandwich, a large one by ratingcovariancesparse.cpp), and the queries of
// variances, covariances, intervals and superiorities on the result.
#include "headtohead/ratingcovariance.h"

#include "headtohead/ratingcovariancedetail.h"

#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace headtohead {

namespace {

constexpr double LN10 = 2.302585092994046;
constexpr double K = LN10 / 400.0; // natural units per Elo

int findRoot(std::vector<int> &parent, int i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// A link of weight `w` between engines `a` and `b` added to the dense m × m information matrix (a graph
// Laplacian, row-major).
void addLink(std::vector<double> &dense, size_t m, int a, int b, double w)
{
    dense[size_t(a) * m + size_t(a)] += w;
    dense[size_t(b) * m + size_t(b)] += w;
    dense[size_t(a) * m + size_t(b)] -= w;
    dense[size_t(b) * m + size_t(a)] -= w;
}

// The inverse of the symmetric positive definite n × n matrix `a` (row-major, lower triangle read), in place
// as a full symmetric matrix. False when a pivot is not positive (the matrix is not positive definite in
// floating point), or when `stop` turns true.
bool invertPositiveDefinite(std::vector<double> &a, int n, const std::atomic<bool> *stop)
{
    const size_t N = size_t(n);
    // Cholesky a = L Lᵀ, L in the lower triangle of `a`.
    for (size_t i = 0; i < N; ++i) {
        if (stopped(stop) || !choleskyRow(a.data(), N, i)) return false;
    }
    // U = L⁻ᵀ, upper triangular, row by row from the last: Lᵀ U = I read from the bottom gives row i of U
    // from the rows below it, U_i = (e_i − Σ_{k>i} L_ki U_k) / L_ii, and L_ki for k > i is column i of L,
    // so first copy L's transpose into the upper triangle of `u`.
    std::vector<double> u(N * N, 0.0);
    for (size_t i = 0; i < N; ++i)
        for (size_t k = i; k < N; ++k) u[i * N + k] = a[k * N + i];
    std::vector<double> row(N);
    for (size_t ii = N; ii-- > 0;) {
        if (stopped(stop)) return false;
        double *ui = &u[ii * N];
        std::fill(row.begin(), row.end(), 0.0);
        row[ii] = 1.0;
        for (size_t k = ii + 1; k < N; ++k) {
            const double f = ui[k]; // L_k,ii
            if (f == 0.0) continue;
            const double *uk = &u[k * N];
            for (size_t j = k; j < N; ++j) row[j] -= f * uk[j];
        }
        const double d = ui[ii];
        for (size_t j = ii; j < N; ++j) ui[j] = row[j] / d;
    }
    // a⁻¹ = L⁻ᵀ L⁻¹ = U Uᵀ: entry (i, j) is the dot product of rows i and j of U from max(i, j) on.
    for (size_t i = 0; i < N; ++i) {
        if (stopped(stop)) return false;
        const double *ui = &u[i * N];
        for (size_t j = i; j < N; ++j) {
            const double *uj = &u[j * N];
            double sum = 0.0;
            for (size_t k = j; k < N; ++k) sum += ui[k] * uj[k];
            a[i * N + j] = a[j * N + i] = sum;
        }
    }
    return true;
}

} // namespace

std::vector<ColouredScore> colouredScores(const Tally &tally)
{
    std::vector<ColouredScore> out;
    out.reserve(size_t(tally.pairs().size()));
    for (auto it = tally.pairs().cbegin(); it != tally.pairs().cend(); ++it)
        out.push_back(ColouredScore{int(it.key() >> 32), int(it.key() & 0xFFFFFFFFu), it.value()});
    std::sort(out.begin(), out.end(), [](const ColouredScore &x, const ColouredScore &y) {
        return x.white != y.white ? x.white < y.white : x.black < y.black;
    });
    return out;
}

double RatingCovariance::dispersionFactor(double residual, double expected, qint64 games, int parameters)
{
    const double kept = games > 0 ? std::max(0.0, 1.0 - double(parameters) / double(games)) : 0.0;
    return (residual + DISPERSION_PRIOR) / (expected * kept + DISPERSION_PRIOR);
}

double RatingCovariance::pairFactor(double residual, double expected, double kept, double pooled)
{
    return (residual + PAIR_PRIOR * pooled) / (expected * kept + PAIR_PRIOR);
}

RatingCovariance RatingCovariance::compute(const RatingInput &input, const Limits &limits,
                                           const std::atomic<bool> *stop)
{
    RatingCovariance out;
    out.iterations = limits.iterations;
    out.findPools(input);
    if (stopped(stop)) return out;
    const int sparseFrom = limits.method == Method::Whole ? std::numeric_limits<int>::max() : limits.sparseFrom;
    std::vector<std::vector<Link>> links = out.addInformation(input);
    std::vector<std::vector<int>> anchorSlots(out.pools.size());
    for (int engine : input.anchors) {
        const int p = out.poolOf(engine);
        if (p < 0) continue;
        std::vector<int> &places = anchorSlots[size_t(p)];
        const int place = out.slot[size_t(engine)];
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
    for (size_t p = 0; p < out.pools.size() && !stopped(stop); ++p) {
        Pool &pool = out.pools[p];
        std::vector<Link> merged = mergedLinks(links[p]);
        out.setScatter(pool, merged);
        if (int(pool.members.size()) > sparseFrom) {
            out.solveSparse(pool, std::move(merged), limits, stop);
        } else {
            const size_t m = pool.members.size();
            pool.dense.assign(m * m, 0.0);
            for (const Link &l : merged) addLink(pool.dense, m, l.a, l.b, l.w);
            pool.ok = invertDense(pool, stop);
            if (pool.ok) pool.method = Method::Whole;
        }
        if (pool.ok && !anchorSlots[p].empty()) {
            std::sort(anchorSlots[p].begin(), anchorSlots[p].end());
            pool.ok = out.anchorPool(pool, anchorSlots[p], stop);
            if (!pool.ok) {
                pool.method = Method::Chosen;
                pool.dense = {};
                dropFactor(pool);
            }
        }
    }
    if (stopped(stop)) // what was found before the stop goes too: the result is one computation or none
        for (Pool &pool : out.pools) {
            pool.ok = false;
            pool.method = Method::Chosen;
            pool.dense = {};
            dropFactor(pool);
        }
    return out;
}

bool RatingCovariance::usable(const ColouredScore &g) const
{
    const int n = engineCount();
    return g.white >= 0 && g.black >= 0 && g.white < n && g.black < n && g.white != g.black && g.score.games() > 0 &&
           std::isfinite(rating[size_t(g.white)]) && std::isfinite(rating[size_t(g.black)]);
}

void RatingCovariance::findPools(const RatingInput &input)
{
    const int n = int(input.elo.size());
    rating.assign(size_t(n), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < n; ++i)
        if (input.elo[size_t(i)] && std::isfinite(*input.elo[size_t(i)])) rating[size_t(i)] = *input.elo[size_t(i)];
    poolIndex.assign(size_t(n), -1);
    slot.assign(size_t(n), -1);

    // Pools: engines linked by games between rated engines.
    std::vector<int> parent(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<char> played(size_t(n), 0);
    for (const ColouredScore &g : input.allGames()) {
        if (!usable(g)) continue;
        played[size_t(g.white)] = played[size_t(g.black)] = 1;
        const int a = findRoot(parent, g.white), b = findRoot(parent, g.black);
        if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
    }
    std::vector<int> poolOfRoot(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        if (!played[size_t(i)]) continue;
        const int root = findRoot(parent, i);
        if (poolOfRoot[size_t(root)] < 0) {
            poolOfRoot[size_t(root)] = int(pools.size());
            pools.emplace_back();
        }
        const int p = poolOfRoot[size_t(root)];
        poolIndex[size_t(i)] = p;
        slot[size_t(i)] = int(pools[size_t(p)].members.size());
        pools[size_t(p)].members.push_back(i);
    }
}

std::vector<std::vector<RatingCovariance::Link>> RatingCovariance::addInformation(const RatingInput &input)
{
    // Each pool's links counted first and held at their size: a large field's run into hundreds of MB, and a
    // vector grown by doubling would hold up to twice that, and three times while it moves.
    std::vector<size_t> counts(pools.size(), 0);
    for (const ColouredScore &g : input.allGames())
        if (usable(g)) ++counts[size_t(poolIndex[size_t(g.white)])];
    std::vector<std::vector<Link>> links(pools.size());
    for (size_t p = 0; p < pools.size(); ++p) links[p].reserve(counts[p]);
    Dispersion &d = spread;
    for (const ColouredScore &g : input.allGames()) {
        if (!usable(g)) continue;
        const double e =
            elomodel::logisticScore(rating[size_t(g.white)] - rating[size_t(g.black)] + input.whiteAdvantage);
        const double games = double(g.score.games());
        const double residual = double(g.score.wins) * (1.0 - e) * (1.0 - e) +
                                double(g.score.draws) * (0.5 - e) * (0.5 - e) + double(g.score.losses) * e * e;
        d.residual += residual;
        d.expected += games * e * (1.0 - e);
        d.games += g.score.games();
        const int p = poolIndex[size_t(g.white)];
        const int a = slot[size_t(g.white)], b = slot[size_t(g.black)];
        const double w = games * K * K * e * (1.0 - e);
        links[size_t(p)].push_back(Link{std::min(a, b), std::max(a, b), w, residual, games * e * (1.0 - e)});
    }
    for (const Pool &pool : pools) d.parameters += int(pool.members.size()) - 1;
    d.factor = dispersionFactor(d.residual, d.expected, d.games, d.parameters);
    kept = d.games > 0 ? std::max(0.0, 1.0 - double(d.parameters) / double(d.games)) : 0.0;
    return links;
}

bool RatingCovariance::invertDense(Pool &pool, const std::atomic<bool> *stop)
{
    // The Laplacian has the constant vector as its null space; holding the pool's last engine fixed leaves a
    // positive definite matrix M whose inverse G is the covariance relative to that engine. Relative to the
    // mean instead: A⁺ = P G P with P = I − 11ᵀ/m (G padded with a zero row and column). Then the sandwich
    // A⁺ B A⁺.
    const size_t m = pool.members.size();
    const size_t r = m - 1;
    std::vector<double> reduced(r * r);
    for (size_t i = 0; i < r; ++i) std::copy(&pool.dense[i * m], &pool.dense[i * m] + r, &reduced[i * r]);
    if (!invertPositiveDefinite(reduced, int(r), stop)) {
        pool.dense.clear(); // no usable covariance: no interval rather than a wrong one
        return false;
    }
    std::vector<double> rowMean(m, 0.0);
    double total = 0.0;
    for (size_t i = 0; i < r; ++i) {
        double sum = 0.0;
        for (size_t j = 0; j < r; ++j) sum += reduced[i * r + j];
        rowMean[i] = sum / double(m);
        total += sum;
    }
    total /= double(m) * double(m);
    std::vector<double> &plain = pool.plain;
    plain.assign(m * m, 0.0);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < m; ++j) {
            const double g = i < r && j < r ? reduced[i * r + j] : 0.0;
            plain[i * m + j] = g - rowMean[i] - rowMean[j] + total;
        }
    reduced = {};
    // T = A⁺ B by B's links, then A⁺ B A⁺ = T A⁺ row by row.
    std::vector<double> t(m * m, 0.0);
    for (size_t k = 0; k < pool.scatterW.size(); ++k) {
        const size_t a = size_t(pool.scatterA[k]), b = size_t(pool.scatterB[k]);
        const double w = pool.scatterW[k];
        for (size_t i = 0; i < m; ++i) {
            const double f = w * (plain[i * m + a] - plain[i * m + b]);
            t[i * m + a] += f;
            t[i * m + b] -= f;
        }
    }
    std::fill(pool.dense.begin(), pool.dense.end(), 0.0);
    for (size_t i = 0; i < m; ++i) {
        if (stopped(stop)) {
            pool.dense.clear();
            return false;
        }
        double *out = &pool.dense[i * m];
        for (size_t k = 0; k < m; ++k) {
            const double f = t[i * m + k];
            if (f == 0.0) continue;
            const double *row = &plain[k * m];
            for (size_t j = 0; j < m; ++j) out[j] += f * row[j];
        }
    }
    // Symmetric in exact arithmetic; made so in floating point.
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < i; ++j)
            pool.dense[i * m + j] = pool.dense[j * m + i] = 0.5 * (pool.dense[i * m + j] + pool.dense[j * m + i]);
    return true;
}

std::vector<RatingCovariance::Link> RatingCovariance::mergedLinks(std::vector<Link> &links)
{
    std::sort(links.begin(), links.end(),
              [](const Link &x, const Link &y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    // Added up in place: a second vector would hold the field's links twice.
    size_t merged = 0;
    for (size_t k = 0; k < links.size(); ++k) {
        const Link &l = links[k];
        if (merged > 0 && links[merged - 1].a == l.a && links[merged - 1].b == l.b) {
            links[merged - 1].w += l.w;
            links[merged - 1].residual += l.residual;
            links[merged - 1].expected += l.expected;
        } else
            links[merged++] = l;
    }
    links.resize(merged);
    return std::move(links);
}

RatingCovariance::Method RatingCovariance::poolMethod(int pool) const { return pools[size_t(pool)].method; }

int RatingCovariance::poolOf(int engine) const
{
    return engine >= 0 && engine < engineCount() ? poolIndex[size_t(engine)] : -1;
}

bool RatingCovariance::isAnchor(int engine) const
{
    const int p = poolOf(engine);
    if (p < 0) return false;
    const Pool &pool = pools[size_t(p)];
    return !pool.anchorAt.empty() && pool.anchorAt[size_t(slot[size_t(engine)])];
}

std::optional<double> RatingCovariance::pooled(int p, int i, int j) const
{
    const Pool &pool = pools[size_t(p)];
    if (!pool.ok) return std::nullopt;
    if (!pool.dense.empty() || pool.anchorSlots.empty()) return centred(pool, i, j);
    if (i == j) return pool.fixedVariances[size_t(i)];
    if (pool.anchorAt[size_t(i)] || pool.anchorAt[size_t(j)]) return 0.0;
    const std::optional<double> entry = centred(pool, i, j);
    if (!entry) return std::nullopt;
    return anchoredEntry(pool, size_t(i), size_t(j), *entry);
}

std::optional<double> RatingCovariance::variance(int engine) const
{
    const int p = poolOf(engine);
    if (p < 0) return std::nullopt;
    return pooled(p, slot[size_t(engine)], slot[size_t(engine)]);
}

std::optional<double> RatingCovariance::covariance(int a, int b) const
{
    const int p = poolOf(a);
    if (p < 0 || p != poolOf(b)) return std::nullopt;
    return pooled(p, slot[size_t(a)], slot[size_t(b)]);
}

std::optional<double> RatingCovariance::halfWidth95(int engine) const
{
    const std::optional<double> v = variance(engine);
    if (!v || !(*v > 0.0) || isAnchor(engine)) return std::nullopt;
    return elomodel::Z95 * std::sqrt(*v);
}

std::optional<double> RatingCovariance::superiority(int a, int b) const
{
    if (a == b) return std::nullopt;
    const int p = poolOf(a);
    if (p < 0 || p != poolOf(b)) return std::nullopt;
    const Pool &pool = pools[size_t(p)];
    if (!pool.ok) return std::nullopt;
    const size_t sa = size_t(slot[size_t(a)]), sb = size_t(slot[size_t(b)]);
    double v = 0.0;
    if (!pool.dense.empty()) {
        const size_t m = pool.members.size();
        v = pool.dense[sa * m + sa] + pool.dense[sb * m + sb] - 2.0 * pool.dense[sa * m + sb];
    } else if (!pool.anchorSlots.empty() || !pool.inverseFactor.empty()) {
        // The blocked way reads a kept column; with anchors, every way goes through the covariance.
        const std::optional<double> ab = pooled(p, int(sa), int(sb));
        if (!ab) return std::nullopt;
        const std::vector<double> &variances = pool.anchorSlots.empty() ? pool.variances : pool.fixedVariances;
        v = variances[sa] + variances[sb] - 2.0 * *ab;
    } else {
        // Var(Ra − Rb) = xᵀ B x for x = A⁺ (e_a − e_b): one solve.
        std::vector<double> rhs(pool.members.size(), 0.0), x;
        rhs[sa] = 1.0;
        rhs[sb] = -1.0;
        if (!plainSolve(pool, rhs, x)) return std::nullopt;
        v = scatterForm(pool, x, x);
    }
    if (!(v > 0.0)) return std::nullopt;
    return 0.5 * std::erfc(-(rating[size_t(a)] - rating[size_t(b)]) / std::sqrt(2.0 * v));
}

namespace {

std::mutex columnHookMutex;
std::atomic<bool> columnHooked{false};
RatingCovariance::ColumnHook &columnHookSlot()
{
    static RatingCovariance::ColumnHook hook;
    return hook;
}

void beforeColumn(int engine, const std::atomic<bool> *stop)
{
    if (!columnHooked.load(std::memory_order_acquire)) return;
    RatingCovariance::ColumnHook hook;
    {
        const std::lock_guard<std::mutex> lock(columnHookMutex);
        hook = columnHookSlot();
    }
    if (hook) hook(engine, stop);
}

} // namespace

void RatingCovariance::setColumnHook(ColumnHook hook)
{
    const std::lock_guard<std::mutex> lock(columnHookMutex);
    columnHooked.store(bool(hook), std::memory_order_release);
    columnHookSlot() = std::move(hook);
}

std::vector<std::optional<double>> RatingCovariance::superiorities(const std::vector<int> &rows,
                                                                   const std::vector<int> &columns,
                                                                   const std::atomic<bool> *stop) const
{
    std::vector<std::optional<double>> out(rows.size() * columns.size());
    parallel::forEach(columns.size(), parallel::threadBudget(), [&](size_t c) {
        if (stopped(stop)) return;
        const int b = columns[c];
        beforeColumn(b, stop);
        const int p = poolOf(b);
        const auto cell = [&](size_t row) -> std::optional<double> & { return out[row * columns.size() + c]; };
        if (p < 0 || !pools[size_t(p)].ok) return;
        const Pool &pool = pools[size_t(p)];
        if (!pool.dense.empty()) {
            for (size_t row = 0; row < rows.size(); ++row) cell(row) = superiority(rows[row], b);
            return;
        }
        // Var(Ra − Rb) = V_a + V_b − 2 C_ab, the covariances of b with every engine two solves:
        // z = A⁺ B A⁺ (e_b − 1/m), whose a-th entry is C_ab.
        const size_t m = pool.members.size();
        const size_t sb = size_t(slot[size_t(b)]);
        // The blocked way keeps its columns: a page scrolled down asks for the same opponents again.
        std::shared_ptr<const std::vector<double>> column;
        if (!pool.inverseFactor.empty()) {
            column = blockedColumn(pool, int(sb));
        } else {
            std::vector<double> rhs(m, -1.0 / double(m)), solved;
            rhs[sb] += 1.0;
            if (!sandwichColumn(pool, rhs, solved)) return;
            column = std::make_shared<const std::vector<double>>(std::move(solved));
        }
        const std::vector<double> &z = *column;
        const bool anchored = !pool.anchorSlots.empty();
        const std::vector<double> &variances = anchored ? pool.fixedVariances : pool.variances;
        for (size_t row = 0; row < rows.size(); ++row) {
            const int a = rows[row];
            if (a == b || poolOf(a) != p) continue;
            const size_t sa = size_t(slot[size_t(a)]);
            const double ab = anchored ? anchoredEntry(pool, sa, sb, z[sa]) : z[sa];
            const double v = variances[sa] + variances[sb] - 2.0 * ab;
            if (v > 0.0) cell(row) = 0.5 * std::erfc(-(rating[size_t(a)] - rating[size_t(b)]) / std::sqrt(2.0 * v));
        }
    });
    return out;
}

} // namespace headtohead
