// The covariance of a ranking's Elo: pools by union-find over the games between rated engines, the
// information matrix of each pool, its inverse relative to the pool's mean by a Cholesky factorisation of the
// matrix with one engine held fixed (or, for a large pool, by conjugate-gradient solves of the sparse
// matrix, and where those do not converge by a Cholesky factor within the envelope of the matrix reordered
// by reverse Cuthill–McKee), and the dispersion factor of the draws.
#include "headtohead/ratingcovariance.h"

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

bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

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
    // Cholesky a = L Lᵀ, L in the lower triangle of `a`; rows are contiguous, so each inner sum is a dot
    // product of two rows.
    for (size_t i = 0; i < N; ++i) {
        if (stopped(stop)) return false;
        double *ri = &a[i * N];
        for (size_t j = 0; j <= i; ++j) {
            const double *rj = &a[j * N];
            double sum = ri[j];
            for (size_t k = 0; k < j; ++k) sum -= ri[k] * rj[k];
            if (j == i) {
                if (!(sum > 0.0) || !std::isfinite(sum)) return false;
                ri[i] = std::sqrt(sum);
            } else {
                ri[j] = sum / rj[j];
            }
        }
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

// Row v of a sparse symmetric matrix by rows holds the columns column[rowStart[v]] … column[rowStart[v + 1] − 1].
int degreeOf(const std::vector<int> &rowStart, int v) { return rowStart[size_t(v) + 1] - rowStart[size_t(v)]; }

// A breadth-first order of the engines reached from `start`, each engine's new neighbours by rising degree,
// into `order`, and each engine's level into `level` (−1: not reached); the level of the last one.
int breadthFirst(const std::vector<int> &rowStart, const std::vector<int> &column, int start, std::vector<int> &order,
                 std::vector<int> &level)
{
    const auto byDegree = [&rowStart](int x, int y) {
        const int dx = degreeOf(rowStart, x), dy = degreeOf(rowStart, y);
        return dx != dy ? dx < dy : x < y;
    };
    order.clear();
    std::fill(level.begin(), level.end(), -1);
    level[size_t(start)] = 0;
    order.push_back(start);
    for (size_t h = 0; h < order.size(); ++h) {
        const int v = order[h];
        const size_t begin = order.size();
        for (int k = rowStart[size_t(v)]; k < rowStart[size_t(v) + 1]; ++k) {
            const int u = column[size_t(k)];
            if (level[size_t(u)] >= 0) continue;
            level[size_t(u)] = level[size_t(v)] + 1;
            order.push_back(u);
        }
        std::sort(order.begin() + std::ptrdiff_t(begin), order.end(), byDegree);
    }
    return level[size_t(order.back())];
}

// Reverse Cuthill–McKee: a breadth-first order from a far end of the pool, reversed. The start is a
// pseudo-peripheral engine: from one of least degree, move to the least-connected engine of the last level
// while that makes the search deeper. Fewer engines than the rows when they are not all connected.
std::vector<int> reverseCuthillMcKee(const std::vector<int> &rowStart, const std::vector<int> &column)
{
    const size_t m = rowStart.size() - 1;
    std::vector<int> level(m);
    std::vector<int> order;
    order.reserve(m);
    int start = 0;
    for (size_t i = 1; i < m; ++i)
        if (degreeOf(rowStart, int(i)) < degreeOf(rowStart, start)) start = int(i);
    for (int depth = breadthFirst(rowStart, column, start, order, level), round = 0; round < 8; ++round) {
        int candidate = order.back();
        for (size_t h = order.size(); h-- > 0 && level[size_t(order[h])] == depth;)
            if (degreeOf(rowStart, order[h]) < degreeOf(rowStart, candidate)) candidate = order[h];
        const int deeper = breadthFirst(rowStart, column, candidate, order, level);
        if (deeper <= depth) break;
        depth = deeper;
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// A lower triangular matrix by rows within an envelope holds row p's columns first[p] … p from offset[p] on:
// row p's entry of column j is at rowBase(p) + j (offset[p] ≥ p ≥ first[p], so the base is in range).
size_t rowBase(const std::vector<int> &first, const std::vector<size_t> &offset, size_t p)
{
    return offset[p] - size_t(first[p]);
}

// The Cholesky factor of the envelope matrix `L`, in place, by rows: the envelope of the factor is that of
// the matrix. False when a pivot is not positive (not positive definite in floating point) or on `stop`.
bool choleskyInEnvelope(std::vector<double> &L, const std::vector<int> &first, const std::vector<size_t> &offset,
                        const std::atomic<bool> *stop)
{
    const size_t r = first.size();
    for (size_t p = 0; p < r; ++p) {
        if (stopped(stop)) return false;
        double *rp = &L[rowBase(first, offset, p)];
        for (size_t j = size_t(first[p]); j <= p; ++j) {
            const double *rj = &L[rowBase(first, offset, j)];
            double sum = rp[j];
            for (size_t k = size_t(std::max(first[p], first[j])); k < j; ++k) sum -= rp[k] * rj[k];
            if (j == p) {
                if (!(sum > 0.0) || !std::isfinite(sum)) return false;
                rp[p] = std::sqrt(sum);
            } else {
                rp[j] = sum / rj[j];
            }
        }
    }
    return true;
}

// The diagonal of the inverse G of L Lᵀ by selected inversion (Takahashi): from Lᵀ G = L⁻¹, for j ≥ i,
//     G_ji = (δ_ij / L_ii − Σ_{k > i} L_ki G_kj) / L_ii,
// where the k of the sum are the rows whose envelope reaches column i. Taken from the last column back,
// G is only ever needed within the envelope: two such rows k, j > i both reach column i, so the later
// one reaches the other. None on `stop`.
std::optional<std::vector<double>> inverseDiagonalInEnvelope(const std::vector<double> &L,
                                                             const std::vector<int> &first,
                                                             const std::vector<size_t> &offset,
                                                             const std::atomic<bool> *stop)
{
    const size_t r = first.size();
    const auto base = [&](size_t p) { return rowBase(first, offset, p); };
    // The column lists of the envelope, rows rising.
    std::vector<size_t> columnStart(r + 1, 0);
    for (size_t p = 0; p < r; ++p)
        for (size_t j = size_t(first[p]); j < p; ++j) ++columnStart[j + 1];
    for (size_t j = 0; j < r; ++j) columnStart[j + 1] += columnStart[j];
    std::vector<int> columnRows(columnStart[r]);
    {
        std::vector<size_t> next(columnStart.begin(), columnStart.end() - 1);
        for (size_t p = 0; p < r; ++p)
            for (size_t j = size_t(first[p]); j < p; ++j) columnRows[next[j]++] = int(p);
    }
    std::vector<double> G(L.size(), 0.0);
    const auto inverse = [&](size_t a, size_t b) -> double & { return a >= b ? G[base(a) + b] : G[base(b) + a]; };
    std::vector<double> diagonal(r);
    for (size_t i = r; i-- > 0;) {
        if (stopped(stop)) return std::nullopt;
        const double lii = L[base(i) + i];
        const int *rows = columnRows.data() + columnStart[i];
        const size_t count = columnStart[i + 1] - columnStart[i];
        for (size_t t = 0; t < count; ++t) {
            const size_t j = size_t(rows[t]);
            double sum = 0.0;
            for (size_t u = 0; u < count; ++u) {
                const size_t k = size_t(rows[u]);
                sum += L[base(k) + i] * inverse(k, j);
            }
            G[base(j) + i] = -sum / lii;
        }
        double sum = 0.0;
        for (size_t u = 0; u < count; ++u) {
            const size_t k = size_t(rows[u]);
            sum += L[base(k) + i] * G[base(k) + i];
        }
        diagonal[i] = G[base(i) + i] = (1.0 / lii - sum) / lii;
    }
    return diagonal;
}

// Solves L Lᵀ y = b in place, L lower triangular by rows within an envelope: row p holds columns first[p] … p
// from offset[p] on.
void envelopeSolve(const std::vector<double> &L, const std::vector<int> &first, const std::vector<size_t> &offset,
                   std::vector<double> &y)
{
    const size_t r = first.size();
    for (size_t p = 0; p < r; ++p) {
        const double *rp = &L[rowBase(first, offset, p)];
        double sum = y[p];
        for (size_t j = size_t(first[p]); j < p; ++j) sum -= rp[j] * y[j];
        y[p] = sum / rp[p];
    }
    for (size_t p = r; p-- > 0;) {
        const double *rp = &L[rowBase(first, offset, p)];
        y[p] /= rp[p];
        for (size_t j = size_t(first[p]); j < p; ++j) y[j] -= rp[j] * y[p];
    }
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

RatingCovariance RatingCovariance::compute(const RatingInput &input, const Limits &limits,
                                           const std::atomic<bool> *stop)
{
    RatingCovariance out;
    out.iterations = limits.iterations;
    out.findPools(input);
    if (stopped(stop)) return out;
    std::vector<std::vector<Link>> links = out.addInformation(input, limits.sparseFrom);
    if (stopped(stop)) return out;
    for (size_t p = 0; p < out.pools.size() && !stopped(stop); ++p) {
        Pool &pool = out.pools[p];
        if (pool.dense.empty())
            out.solveSparse(pool, links[p], limits, stop);
        else
            pool.ok = invertDense(pool, out.spread.factor, stop);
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
    for (const ColouredScore &g : input.games) {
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

std::vector<std::vector<RatingCovariance::Link>> RatingCovariance::addInformation(const RatingInput &input,
                                                                                  int sparseFrom)
{
    std::vector<std::vector<Link>> links(pools.size());
    for (Pool &pool : pools) {
        const size_t m = pool.members.size();
        if (int(m) <= sparseFrom) pool.dense.assign(m * m, 0.0);
    }
    Dispersion &d = spread;
    for (const ColouredScore &g : input.games) {
        if (!usable(g)) continue;
        const double e = logisticScore(rating[size_t(g.white)] - rating[size_t(g.black)] + input.whiteAdvantage);
        const double games = double(g.score.games());
        d.residual += double(g.score.wins) * (1.0 - e) * (1.0 - e) + double(g.score.draws) * (0.5 - e) * (0.5 - e) +
                      double(g.score.losses) * e * e;
        d.expected += games * e * (1.0 - e);
        d.games += g.score.games();
        const int p = poolIndex[size_t(g.white)];
        Pool &pool = pools[size_t(p)];
        const int a = slot[size_t(g.white)], b = slot[size_t(g.black)];
        const double w = games * K * K * e * (1.0 - e);
        if (pool.dense.empty())
            links[size_t(p)].push_back(Link{std::min(a, b), std::max(a, b), w});
        else
            addLink(pool.dense, pool.members.size(), a, b, w);
    }
    for (const Pool &pool : pools) d.parameters += int(pool.members.size()) - 1;
    d.factor = dispersionFactor(d.residual, d.expected, d.games, d.parameters);
    return links;
}

bool RatingCovariance::invertDense(Pool &pool, double factor, const std::atomic<bool> *stop)
{
    // The Laplacian has the constant vector as its null space; holding the pool's last engine fixed leaves a
    // positive definite matrix M whose inverse G is the covariance relative to that engine. Relative to the
    // mean instead: C = P G P with P = I − 11ᵀ/m (G padded with a zero row and column).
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
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < m; ++j) {
            const double g = i < r && j < r ? reduced[i * r + j] : 0.0;
            pool.dense[i * m + j] = factor * (g - rowMean[i] - rowMean[j] + total);
        }
    return true;
}

std::vector<RatingCovariance::Link> RatingCovariance::mergedLinks(std::vector<Link> &links)
{
    std::sort(links.begin(), links.end(),
              [](const Link &x, const Link &y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    std::vector<Link> merged;
    for (const Link &l : links) {
        if (!merged.empty() && merged.back().a == l.a && merged.back().b == l.b)
            merged.back().w += l.w;
        else
            merged.push_back(l);
    }
    links = {};
    return merged;
}

void RatingCovariance::fillRows(Pool &pool, const std::vector<Link> &merged)
{
    const size_t m = pool.members.size();
    pool.diagonal.assign(m, 0.0);
    std::vector<int> degree(m, 0);
    for (const Link &l : merged) {
        ++degree[size_t(l.a)];
        ++degree[size_t(l.b)];
        pool.diagonal[size_t(l.a)] += l.w;
        pool.diagonal[size_t(l.b)] += l.w;
    }
    pool.rowStart.assign(m + 1, 0);
    for (size_t i = 0; i < m; ++i) pool.rowStart[i + 1] = pool.rowStart[i] + degree[i];
    pool.column.resize(size_t(pool.rowStart[m]));
    pool.entry.resize(size_t(pool.rowStart[m]));
    std::vector<int> fill(pool.rowStart.begin(), pool.rowStart.end() - 1);
    for (const Link &l : merged) {
        pool.column[size_t(fill[size_t(l.a)])] = l.b;
        pool.entry[size_t(fill[size_t(l.a)]++)] = -l.w;
        pool.column[size_t(fill[size_t(l.b)])] = l.a;
        pool.entry[size_t(fill[size_t(l.b)]++)] = -l.w;
    }
}

void RatingCovariance::solveVariancesFrom(Pool &pool, std::atomic<size_t> &next, std::atomic<bool> &failed,
                                          const std::atomic<bool> *stop) const
{
    // Each engine's variance about the mean: x = L⁺ (e_i − 1/m), whose i-th entry is (L⁺)_ii.
    const size_t m = pool.members.size();
    std::vector<double> b(m), x(m);
    for (size_t i; !failed && !stopped(stop) && (i = next++) < m;) {
        std::fill(b.begin(), b.end(), -1.0 / double(m));
        b[i] += 1.0;
        if (!solve(pool, b, x, stop)) {
            failed = true;
            return;
        }
        pool.variances[i] = spread.factor * x[i];
    }
}

void RatingCovariance::solveSparse(Pool &pool, std::vector<Link> &links, const Limits &limits,
                                   const std::atomic<bool> *stop)
{
    const std::vector<Link> merged = mergedLinks(links);
    fillRows(pool, merged);
    const size_t m = pool.members.size();
    pool.variances.assign(m, 0.0);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    parallel::join(parallel::threadBudget(), [&] { solveVariancesFrom(pool, next, failed, stop); });
    if (stopped(stop)) return;
    pool.ok = !failed;
    if (pool.ok) return;
    if (int(m) > limits.denseLimit) { // too large for the dense inverse: the envelope factor
        pool.ok = factorPool(pool, spread.factor, limits.envelopeLimit, stop);
        return;
    }
    // The solves did not converge: the dense inverse, from the same links.
    pool.dense.assign(m * m, 0.0);
    for (const Link &l : merged) addLink(pool.dense, m, l.a, l.b, l.w);
    pool.rowStart.clear();
    pool.column.clear();
    pool.entry.clear();
    pool.diagonal.clear();
    pool.variances.clear();
    pool.ok = invertDense(pool, spread.factor, stop);
}

void RatingCovariance::dropRows(Pool &pool)
{
    pool.rowStart = {};
    pool.column = {};
    pool.entry = {};
    pool.diagonal = {};
}

bool RatingCovariance::dropFactor(Pool &pool)
{
    dropRows(pool);
    pool.variances = {};
    pool.order = {};
    pool.position = {};
    pool.first = {};
    pool.offset = {};
    pool.factor = {};
    return false;
}

bool RatingCovariance::factorPool(Pool &pool, double factor, qint64 envelopeLimit, const std::atomic<bool> *stop)
{
    const size_t m = pool.members.size();
    pool.order = reverseCuthillMcKee(pool.rowStart, pool.column);
    if (pool.order.size() != m) return dropFactor(pool); // not connected: cannot happen for a pool
    const std::vector<int> &order = pool.order;
    pool.position.assign(m, 0);
    for (size_t p = 0; p < m; ++p) pool.position[size_t(order[p])] = int(p);

    // The last position is held fixed; the envelope of the other r rows, and the matrix within it.
    const size_t r = m - 1;
    pool.first.assign(r, 0);
    pool.offset.assign(r + 1, 0);
    for (size_t p = 0; p < r; ++p) {
        const int v = order[p];
        int first = int(p);
        for (int k = pool.rowStart[size_t(v)]; k < pool.rowStart[size_t(v) + 1]; ++k)
            first = std::min(first, pool.position[size_t(pool.column[size_t(k)])]);
        pool.first[p] = first;
        pool.offset[p + 1] = pool.offset[p] + (p - size_t(first) + 1);
    }
    // Too much fill: a pool that links engines far apart in every order (a large, well-mixed field whose
    // ratings make its matrix too ill-conditioned for the solves) would need a factor about as dense as the
    // full inverse. It keeps no covariance rather than hold gigabytes.
    if (pool.offset[r] > size_t(envelopeLimit)) return dropFactor(pool);
    std::vector<double> &L = pool.factor;
    L.assign(pool.offset[r], 0.0);
    for (size_t p = 0; p < r; ++p) {
        const int v = order[p];
        const size_t base = rowBase(pool.first, pool.offset, p);
        L[base + p] = pool.diagonal[size_t(v)];
        for (int k = pool.rowStart[size_t(v)]; k < pool.rowStart[size_t(v) + 1]; ++k) {
            const size_t q = size_t(pool.position[size_t(pool.column[size_t(k)])]);
            if (q < p) L[base + q] += pool.entry[size_t(k)];
        }
    }
    dropRows(pool);

    if (!choleskyInEnvelope(L, pool.first, pool.offset, stop)) return dropFactor(pool);
    const std::optional<std::vector<double>> inverseDiagonal =
        inverseDiagonalInEnvelope(L, pool.first, pool.offset, stop);
    if (!inverseDiagonal) return dropFactor(pool);

    // About the mean: C = P G P with P = I − 11ᵀ/m and G padded with zeros for the fixed engine, so
    // C_ii = G_ii − 2 (G1)_i / m + 1ᵀG1 / m². G1 is one solve.
    std::vector<double> ones(r, 1.0);
    envelopeSolve(L, pool.first, pool.offset, ones);
    const double total = std::accumulate(ones.begin(), ones.end(), 0.0);
    const double md = double(m);
    pool.variances.assign(m, 0.0);
    for (size_t i = 0; i < m; ++i) {
        const size_t p = size_t(pool.position[i]);
        const double gii = p < r ? (*inverseDiagonal)[p] : 0.0;
        const double row = p < r ? ones[p] : 0.0;
        pool.variances[i] = factor * (gii - 2.0 * row / md + total / (md * md));
    }
    return true;
}

void RatingCovariance::solveFactored(const Pool &pool, const std::vector<double> &b, std::vector<double> &x)
{
    const size_t m = pool.order.size();
    const size_t r = m - 1;
    std::vector<double> y(r);
    for (size_t p = 0; p < r; ++p) y[p] = b[size_t(pool.order[p])];
    envelopeSolve(pool.factor, pool.first, pool.offset, y);
    x.assign(m, 0.0);
    for (size_t p = 0; p < r; ++p) x[size_t(pool.order[p])] = y[p];
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(m);
    for (double &v : x) v -= mean;
}

bool RatingCovariance::solve(const Pool &pool, const std::vector<double> &b, std::vector<double> &x,
                             const std::atomic<bool> *stop) const
{
    if (!pool.factor.empty()) {
        solveFactored(pool, b, x);
        return true;
    }
    // Conjugate gradients with the diagonal as preconditioner. L is singular along the constant vector, but
    // b is orthogonal to it, so the residual stays in L's range; the iterate may drift along the constant,
    // which the final centring removes.
    const size_t m = pool.diagonal.size();
    const auto multiply = [&](const std::vector<double> &v, std::vector<double> &out) {
        for (size_t i = 0; i < m; ++i) {
            double sum = pool.diagonal[i] * v[i];
            for (int k = pool.rowStart[i]; k < pool.rowStart[i + 1]; ++k)
                sum += pool.entry[size_t(k)] * v[size_t(pool.column[size_t(k)])];
            out[i] = sum;
        }
    };
    x.assign(m, 0.0);
    std::vector<double> r = b, z(m), q(m), lq(m);
    double bNorm = 0.0;
    for (double v : b) bNorm += v * v;
    bNorm = std::sqrt(bNorm);
    if (!(bNorm > 0.0)) return true;
    for (size_t i = 0; i < m; ++i) z[i] = r[i] / pool.diagonal[i];
    q = z;
    double rz = 0.0;
    for (size_t i = 0; i < m; ++i) rz += r[i] * z[i];
    bool converged = false;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        if (stopped(stop)) return false;
        multiply(q, lq);
        double qlq = 0.0;
        for (size_t i = 0; i < m; ++i) qlq += q[i] * lq[i];
        if (!(qlq > 0.0)) break;
        const double alpha = rz / qlq;
        double rNorm = 0.0;
        for (size_t i = 0; i < m; ++i) {
            x[i] += alpha * q[i];
            r[i] -= alpha * lq[i];
            rNorm += r[i] * r[i];
        }
        if (std::sqrt(rNorm) <= 1e-10 * bNorm) {
            converged = true;
            break;
        }
        double rzNext = 0.0;
        for (size_t i = 0; i < m; ++i) {
            z[i] = r[i] / pool.diagonal[i];
            rzNext += r[i] * z[i];
        }
        const double beta = rzNext / rz;
        rz = rzNext;
        for (size_t i = 0; i < m; ++i) q[i] = z[i] + beta * q[i];
    }
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(m);
    for (double &v : x) v -= mean;
    return converged;
}

int RatingCovariance::poolOf(int engine) const
{
    return engine >= 0 && engine < engineCount() ? poolIndex[size_t(engine)] : -1;
}

std::optional<double> RatingCovariance::pooled(int p, int i, int j) const
{
    const Pool &pool = pools[size_t(p)];
    if (!pool.ok) return std::nullopt;
    const size_t m = pool.members.size();
    if (!pool.dense.empty()) return pool.dense[size_t(i) * m + size_t(j)];
    if (i == j) return pool.variances[size_t(i)];
    std::vector<double> b(m, -1.0 / double(m)), x;
    b[size_t(j)] += 1.0;
    if (!solve(pool, b, x)) return std::nullopt;
    return spread.factor * x[size_t(i)];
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
    if (!v || !(*v > 0.0)) return std::nullopt;
    return Z95 * std::sqrt(*v);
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
    } else {
        // Var(Ra − Rb) = (e_a − e_b)ᵀ L⁺ (e_a − e_b): one solve.
        std::vector<double> rhs(pool.members.size(), 0.0), x;
        rhs[sa] = 1.0;
        rhs[sb] = -1.0;
        if (!solve(pool, rhs, x)) return std::nullopt;
        v = spread.factor * (x[sa] - x[sb]);
    }
    if (!(v > 0.0)) return std::nullopt;
    return 0.5 * std::erfc(-(rating[size_t(a)] - rating[size_t(b)]) / std::sqrt(2.0 * v));
}

} // namespace headtohead
