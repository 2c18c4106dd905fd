// The covariance of a ranking's Elo: pools by union-find over the games between rated engines, the
// information matrix A of each pool and the scatter B of its pairs' own scores, the sandwich A⁺ B A⁺ relative
// to the pool's mean (or to its anchors) from a Cholesky factorisation of the matrix with one engine held
// fixed (for a large pool, the way its structure makes cheapest: a Cholesky factor within the envelope of the
// matrix reordered by reverse Cuthill–McKee, conjugate-gradient solves of the sparse matrix, or a blocked
// Cholesky and the inverse of its factor on several threads), and the dispersion factors of the draws.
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

// A number and its derivative along one direction: the envelope factor of A − tB carried with its derivative
// at t = 0 gives, by the inverse's diagonal, that of d/dt (A − tB)⁻¹ = A⁻¹ B A⁻¹, the sandwich, in the same
// envelope and the same sweeps.
struct Dual {
    double v = 0.0, d = 0.0;
    Dual() = default;
    Dual(double value)
        : v(value)
    {
    }
    Dual(double value, double derivative)
        : v(value)
        , d(derivative)
    {
    }
    Dual &operator+=(const Dual &o)
    {
        v += o.v;
        d += o.d;
        return *this;
    }
    Dual &operator-=(const Dual &o)
    {
        v -= o.v;
        d -= o.d;
        return *this;
    }
    friend Dual operator-(const Dual &a) { return {-a.v, -a.d}; }
    friend Dual operator-(const Dual &a, const Dual &b) { return {a.v - b.v, a.d - b.d}; }
    friend Dual operator*(const Dual &a, const Dual &b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
    friend Dual operator/(const Dual &a, const Dual &b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
};
double valueOf(const Dual &x) { return x.v; }
Dual squareRoot(const Dual &x)
{
    const double r = std::sqrt(x.v);
    return {r, x.d / (2.0 * r)};
}

// The Cholesky factor of the envelope matrix `L`, in place, by rows: the envelope of the factor is that of
// the matrix. False when a pivot is not positive (not positive definite in floating point) or on `stop`.
template <class T>
bool choleskyInEnvelope(std::vector<T> &L, const std::vector<int> &first, const std::vector<size_t> &offset,
                        const std::atomic<bool> *stop)
{
    const size_t r = first.size();
    for (size_t p = 0; p < r; ++p) {
        if (stopped(stop)) return false;
        T *rp = &L[rowBase(first, offset, p)];
        for (size_t j = size_t(first[p]); j <= p; ++j) {
            const T *rj = &L[rowBase(first, offset, j)];
            T sum = rp[j];
            for (size_t k = size_t(std::max(first[p], first[j])); k < j; ++k) sum -= rp[k] * rj[k];
            if (j == p) {
                if (!(valueOf(sum) > 0.0) || !std::isfinite(valueOf(sum))) return false;
                rp[p] = squareRoot(sum);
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
template <class T>
std::optional<std::vector<T>> inverseDiagonalInEnvelope(const std::vector<T> &L, const std::vector<int> &first,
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
    std::vector<T> G(L.size(), T(0.0));
    const auto inverse = [&](size_t a, size_t b) -> T & { return a >= b ? G[base(a) + b] : G[base(b) + a]; };
    std::vector<T> diagonal(r);
    for (size_t i = r; i-- > 0;) {
        if (stopped(stop)) return std::nullopt;
        const T lii = L[base(i) + i];
        const int *rows = columnRows.data() + columnStart[i];
        const size_t count = columnStart[i + 1] - columnStart[i];
        for (size_t t = 0; t < count; ++t) {
            const size_t j = size_t(rows[t]);
            T sum = 0.0;
            for (size_t u = 0; u < count; ++u) {
                const size_t k = size_t(rows[u]);
                sum += L[base(k) + i] * inverse(k, j);
            }
            G[base(j) + i] = -sum / lii;
        }
        T sum = 0.0;
        for (size_t u = 0; u < count; ++u) {
            const size_t k = size_t(rows[u]);
            sum += L[base(k) + i] * G[base(k) + i];
        }
        diagonal[i] = G[base(i) + i] = (T(1.0) / lii - sum) / lii;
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

// The blocked way holds a lower triangular n × n matrix by tiles of TILE × TILE doubles, row-major, tile
// (I, J) for I ≥ J only, row by row of tiles: the lower triangle in about n²/2 doubles, each tile contiguous
// for the kernels below. The matrix is padded to whole tiles with the identity, which factors and inverts
// to itself and leaves the rest apart.
constexpr size_t TILE = 128;
constexpr size_t TILE_SIZE = TILE * TILE;

size_t tileIndex(size_t I, size_t J) { return (I * (I + 1) / 2 + J) * TILE_SIZE; }

// C += sign · A · B for tiles: four rows of C at a time against each row of B, so that the inner loop runs
// along contiguous rows (the compiler vectorises it) and each row of B is loaded once for four of C.
void multiplyAdd(double *__restrict c, const double *__restrict a, const double *__restrict b, double sign)
{
    for (size_t i = 0; i < TILE; i += 4) {
        double *__restrict c0 = c + i * TILE;
        double *__restrict c1 = c0 + TILE;
        double *__restrict c2 = c1 + TILE;
        double *__restrict c3 = c2 + TILE;
        const double *a0 = a + i * TILE;
        for (size_t k = 0; k < TILE; ++k) {
            const double f0 = sign * a0[k], f1 = sign * a0[TILE + k], f2 = sign * a0[2 * TILE + k],
                         f3 = sign * a0[3 * TILE + k];
            const double *__restrict bk = b + k * TILE;
            for (size_t j = 0; j < TILE; ++j) {
                const double v = bk[j];
                c0[j] += f0 * v;
                c1[j] += f1 * v;
                c2[j] += f2 * v;
                c3[j] += f3 * v;
            }
        }
    }
}

void transposeTile(const double *a, double *out)
{
    for (size_t i = 0; i < TILE; ++i)
        for (size_t j = 0; j < TILE; ++j) out[j * TILE + i] = a[i * TILE + j];
}

// Cholesky of a diagonal tile in place (lower triangle read, upper set to zero); false on a pivot that is
// not positive.
bool factorTile(double *a)
{
    for (size_t i = 0; i < TILE; ++i) {
        double *ri = a + i * TILE;
        for (size_t j = 0; j <= i; ++j) {
            const double *rj = a + j * TILE;
            double sum = ri[j];
            for (size_t k = 0; k < j; ++k) sum -= ri[k] * rj[k];
            if (j == i) {
                if (!(sum > 0.0) || !std::isfinite(sum)) return false;
                ri[i] = std::sqrt(sum);
            } else {
                ri[j] = sum / rj[j];
            }
        }
        std::fill(ri + i + 1, ri + TILE, 0.0);
    }
    return true;
}

// A := A · L⁻ᵀ for the factored diagonal tile L: each row x of the result solves L x = a.
void solveTileRight(const double *l, double *a)
{
    for (size_t i = 0; i < TILE; ++i) {
        double *x = a + i * TILE;
        for (size_t j = 0; j < TILE; ++j) {
            const double *lj = l + j * TILE;
            double sum = x[j];
            for (size_t k = 0; k < j; ++k) sum -= x[k] * lj[k];
            x[j] = sum / lj[j];
        }
    }
}

// The inverse of a lower triangular tile in place, column by column: W_jj = 1 / L_jj and, below it,
// W_ij = −(Σ_{j ≤ k < i} L_ik W_kj) / L_ii, rows rising, so that each W_kj needed is already there while
// L_ik of row i has not been overwritten yet.
void invertTile(double *a)
{
    for (size_t j = 0; j < TILE; ++j) {
        a[j * TILE + j] = 1.0 / a[j * TILE + j];
        for (size_t i = j + 1; i < TILE; ++i) {
            const double *ri = a + i * TILE;
            double sum = 0.0;
            for (size_t k = j; k < i; ++k) sum += ri[k] * a[k * TILE + j];
            a[i * TILE + j] = -sum / ri[i];
        }
    }
}

// Right-looking blocked Cholesky of the tiled matrix in place on `threads` threads: per column of tiles,
// the diagonal tile, the tiles below it against it, then the trailing tiles against those, one task per
// tile. False when not positive definite in floating point, or on `stop`.
bool choleskyTiled(std::vector<double> &t, size_t tiles, int threads, const std::atomic<bool> *stop)
{
    std::vector<double> panel;
    std::vector<std::pair<size_t, size_t>> trailing;
    for (size_t K = 0; K < tiles; ++K) {
        if (stopped(stop) || !factorTile(&t[tileIndex(K, K)])) return false;
        const size_t below = tiles - K - 1;
        panel.resize(below * TILE_SIZE);
        parallel::forEach(below, threads, [&](size_t i) {
            if (stopped(stop)) return;
            double *a = &t[tileIndex(K + 1 + i, K)];
            solveTileRight(&t[tileIndex(K, K)], a);
            transposeTile(a, &panel[i * TILE_SIZE]);
        });
        trailing.clear();
        for (size_t I = K + 1; I < tiles; ++I)
            for (size_t J = K + 1; J <= I; ++J) trailing.emplace_back(I, J);
        parallel::forEach(trailing.size(), threads, [&](size_t x) {
            if (stopped(stop)) return;
            const auto [I, J] = trailing[x];
            multiplyAdd(&t[tileIndex(I, J)], &t[tileIndex(I, K)], &panel[(J - K - 1) * TILE_SIZE], -1.0);
        });
    }
    return !stopped(stop);
}

// The inverse W of the tiled lower triangular factor L in place, by columns of tiles from the last: with
// the columns to the right already inverted, W_IJ = −(Σ_{J < K ≤ I} W_IK L_KJ) W_JJ, from a copy of column
// J of L, one task per tile (the longest first). False on `stop`.
bool invertTiled(std::vector<double> &t, size_t tiles, int threads, const std::atomic<bool> *stop)
{
    std::vector<double> column;
    for (size_t J = tiles; J-- > 0;) {
        if (stopped(stop)) return false;
        invertTile(&t[tileIndex(J, J)]);
        const size_t below = tiles - J - 1;
        column.resize(below * TILE_SIZE);
        for (size_t i = 0; i < below; ++i) std::copy_n(&t[tileIndex(J + 1 + i, J)], TILE_SIZE, &column[i * TILE_SIZE]);
        parallel::forEach(below, threads, [&](size_t x) {
            if (stopped(stop)) return;
            const size_t I = tiles - 1 - x;
            std::vector<double> sum(TILE_SIZE, 0.0);
            for (size_t K = J + 1; K <= I; ++K)
                multiplyAdd(sum.data(), &t[tileIndex(I, K)], &column[(K - J - 1) * TILE_SIZE], 1.0);
            double *w = &t[tileIndex(I, J)];
            std::fill_n(w, TILE_SIZE, 0.0);
            multiplyAdd(w, sum.data(), &t[tileIndex(J, J)], -1.0);
        });
    }
    return !stopped(stop);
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
            out.solveSparse(pool, merged, limits, stop);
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

std::vector<std::vector<RatingCovariance::Link>> RatingCovariance::addInformation(const RatingInput &input)
{
    std::vector<std::vector<Link>> links(pools.size());
    Dispersion &d = spread;
    for (const ColouredScore &g : input.games) {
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

void RatingCovariance::setScatter(Pool &pool, const std::vector<Link> &merged) const
{
    pool.scatterA.resize(merged.size());
    pool.scatterB.resize(merged.size());
    pool.scatterW.resize(merged.size());
    for (size_t k = 0; k < merged.size(); ++k) {
        const Link &l = merged[k];
        pool.scatterA[k] = l.a;
        pool.scatterB[k] = l.b;
        pool.scatterW[k] = l.w * pairFactor(l.residual, l.expected, kept, spread.factor);
    }
}

void RatingCovariance::scatterMultiply(const Pool &pool, const std::vector<double> &x, std::vector<double> &out)
{
    out.assign(x.size(), 0.0);
    for (size_t k = 0; k < pool.scatterW.size(); ++k) {
        const size_t a = size_t(pool.scatterA[k]), b = size_t(pool.scatterB[k]);
        const double f = pool.scatterW[k] * (x[a] - x[b]);
        out[a] += f;
        out[b] -= f;
    }
}

double RatingCovariance::scatterForm(const Pool &pool, const std::vector<double> &x, const std::vector<double> &y)
{
    double sum = 0.0;
    for (size_t k = 0; k < pool.scatterW.size(); ++k) {
        const size_t a = size_t(pool.scatterA[k]), b = size_t(pool.scatterB[k]);
        sum += pool.scatterW[k] * (x[a] - x[b]) * (y[a] - y[b]);
    }
    return sum;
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
    std::vector<Link> merged;
    for (const Link &l : links) {
        if (!merged.empty() && merged.back().a == l.a && merged.back().b == l.b) {
            merged.back().w += l.w;
            merged.back().residual += l.residual;
            merged.back().expected += l.expected;
        } else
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
    // Each engine's variance about the mean: x = L⁺ (e_i − 1/m), the i-th column of L⁺, and xᵀ B x.
    const size_t m = pool.members.size();
    std::vector<double> b(m), x(m);
    for (size_t i; !failed && !stopped(stop) && (i = next++) < m;) {
        std::fill(b.begin(), b.end(), -1.0 / double(m));
        b[i] += 1.0;
        if (!solve(pool, b, x, stop)) {
            failed = true;
            return;
        }
        pool.variances[i] = scatterForm(pool, x, x);
    }
}

namespace {

// What one operation of each way costs against one of the blocked kernels, whose inner loops run along
// contiguous rows: the envelope's loops go through index arithmetic on one thread, and the solves' sweeps
// read the matrix from memory with scattered loads.
constexpr double ENVELOPE_WEIGHT = 4.0;
constexpr double SOLVE_WEIGHT = 4.0;

} // namespace

void RatingCovariance::solveSparse(Pool &pool, const std::vector<Link> &merged, const Limits &limits,
                                   const std::atomic<bool> *stop)
{
    fillRows(pool, merged);
    const size_t m = pool.members.size();
    const double r = double(m - 1);
    const int threads = parallel::threadBudget();
    const Method forced = limits.method;
    if (forced == Method::Chosen || forced == Method::Envelope) orderEnvelope(pool);
    if (stopped(stop)) return;

    // Multiply-adds of each way; infinite where it cannot apply.
    const double never = std::numeric_limits<double>::infinity();
    double envelopeCost = never;
    if (!pool.first.empty() && pool.offset.back() <= size_t(limits.envelopeLimit)) {
        // Row p's factor and its column of the inverse: about w² / 2 and w² for a row w wide.
        double work = 0.0;
        for (size_t p = 0; p < pool.first.size(); ++p)
            work += 1.5 * double(p - size_t(pool.first[p]) + 1) * double(p - size_t(pool.first[p]) + 1);
        envelopeCost = ENVELOPE_WEIGHT * work;
    }
    // The factor r³ / 6 and its inverse r³ / 6, shared among the threads.
    const double blockedCost = int(m) <= limits.denseLimit ? r * r * r / 3.0 / threads : never;
    // One sweep of every engine's solve: the matrix and five vector operations.
    const double sweepCost = SOLVE_WEIGHT * double(m) * (double(pool.column.size()) + 5.0 * double(m)) / threads;

    Method method = forced;
    if (method == Method::Chosen) {
        const double factored = std::min(envelopeCost, blockedCost);
        method = envelopeCost <= blockedCost ? Method::Envelope : Method::Blocked;
        // A first solve tells how many sweeps a solve takes here; it gets as many as keep the solves
        // cheaper than the factor.
        const double affordable = std::min(double(limits.iterations), factored / sweepCost);
        if (affordable >= 2.0) {
            std::vector<double> b(m, -1.0 / double(m)), x;
            b[0] += 1.0;
            int swept = 0;
            if (solve(pool, b, x, stop, int(affordable), &swept) && double(swept) * sweepCost < factored)
                method = Method::Solves;
            if (stopped(stop)) return;
        } else if (factored == never) {
            method = Method::Solves; // nothing else applies
        }
    }
    if (method == Method::Solves) {
        pool.variances.assign(m, 0.0);
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        parallel::join(threads, [&] { solveVariancesFrom(pool, next, failed, stop); });
        if (stopped(stop)) {
            dropFactor(pool);
            return;
        }
        pool.ok = !failed;
        if (pool.ok) {
            pool.method = Method::Solves;
            pool.order = {};
            pool.position = {};
            pool.first = {};
            pool.offset = {};
            return;
        }
        pool.variances = {};
        if (forced != Method::Chosen) {
            dropFactor(pool);
            return;
        }
        // The solves did not converge: the cheaper factor after all.
        if (std::min(envelopeCost, blockedCost) == never) {
            dropFactor(pool);
            return;
        }
        method = envelopeCost <= blockedCost ? Method::Envelope : Method::Blocked;
    }
    if (method == Method::Envelope) {
        pool.ok = factorPool(pool, limits.envelopeLimit, stop);
        if (pool.ok) pool.method = Method::Envelope;
        return;
    }
    pool.order = {};
    pool.position = {};
    pool.first = {};
    pool.offset = {};
    if (int(m) <= limits.denseLimit) pool.ok = factorBlocked(pool, merged, stop);
    dropRows(pool);
    if (pool.ok) pool.method = Method::Blocked;
}

bool RatingCovariance::factorBlocked(Pool &pool, const std::vector<Link> &merged, const std::atomic<bool> *stop) const
{
    // The information with the last place held fixed, M (r × r), padded to whole tiles; W = L⁻¹ for
    // M = L Lᵀ, so that G = M⁻¹ = Wᵀ W: G_ij is the dot product of W's columns i and j.
    const size_t m = pool.members.size();
    const size_t r = m - 1;
    const size_t tiles = (r + TILE - 1) / TILE;
    const int threads = parallel::threadBudget();
    std::vector<double> &t = pool.inverseFactor;
    t.assign(tileIndex(tiles, 0), 0.0);
    for (const Link &l : merged)
        if (size_t(l.b) < r)
            t[tileIndex(size_t(l.b) / TILE, size_t(l.a) / TILE) + (size_t(l.b) % TILE) * TILE + size_t(l.a) % TILE] -=
                l.w;
    for (size_t i = 0; i < tiles * TILE; ++i)
        t[tileIndex(i / TILE, i / TILE) + (i % TILE) * (TILE + 1)] = i < r ? pool.diagonal[i] : 1.0;
    pool.tiles = int(tiles);
    if (!choleskyTiled(t, tiles, threads, stop) || !invertTiled(t, tiles, threads, stop)) {
        t = {};
        return false;
    }

    // G 1 = Wᵀ (W 1) over the r places (the padding apart).
    std::vector<double> ones(m, 1.0);
    ones[r] = 0.0;
    blockedMultiply(pool, ones, pool.fixedRowSum);
    if (stopped(stop)) {
        t = {};
        return false;
    }
    pool.fixedTotal = std::accumulate(pool.fixedRowSum.begin(), pool.fixedRowSum.end(), 0.0);
    blockedVariances(pool, stop);
    if (stopped(stop)) {
        t = {};
        return false;
    }
    return true;
}

void RatingCovariance::blockedMultiply(const Pool &pool, const std::vector<double> &b, std::vector<double> &x)
{
    // y = W b, then x = Wᵀ y, tile by tile: the rows of y, then the columns of x, shared among the threads
    // (a page of the superiority tab asks for a few dozen of these, each m² operations).
    const size_t r = pool.members.size() - 1;
    const size_t tiles = size_t(pool.tiles);
    const int threads = tiles > 1 ? parallel::threadBudget() : 1;
    std::vector<double> in(tiles * TILE, 0.0), y(tiles * TILE, 0.0), out(tiles * TILE, 0.0);
    std::copy(b.begin(), b.begin() + std::ptrdiff_t(r), in.begin());
    parallel::forEach(tiles, threads, [&](size_t K) {
        for (size_t J = 0; J <= K; ++J) {
            const double *a = &pool.inverseFactor[tileIndex(K, J)];
            for (size_t row = 0; row < TILE; ++row) {
                double sum = 0.0;
                for (size_t col = 0; col < TILE; ++col) sum += a[row * TILE + col] * in[J * TILE + col];
                y[K * TILE + row] += sum;
            }
        }
    });
    parallel::forEach(tiles, threads, [&](size_t J) {
        double *__restrict o = &out[J * TILE];
        for (size_t K = J; K < tiles; ++K) {
            const double *a = &pool.inverseFactor[tileIndex(K, J)];
            for (size_t row = 0; row < TILE; ++row) {
                const double f = y[K * TILE + row];
                for (size_t col = 0; col < TILE; ++col) o[col] += a[row * TILE + col] * f;
            }
        }
    });
    x.assign(r + 1, 0.0);
    std::copy(out.begin(), out.begin() + std::ptrdiff_t(r), x.begin());
}

void RatingCovariance::blockedVariances(Pool &pool, const std::atomic<bool> *stop) const
{
    // The sandwich about the mean, C = P H P for H = Ĝ B Ĝ: C_ii = H_ii − 2 (H1)_i / m + 1ᵀH1 / m². H_jj is
    // Σ over B's links of w (G_aj − G_bj)², from G's column j; G's columns come a tile of them at a time,
    // G_:J = Wᵀ W_:J tile by tile (about r³/3 multiply-adds in all), the tiles shared among the threads.
    const size_t m = pool.members.size();
    const size_t r = m - 1;
    const size_t tiles = size_t(pool.tiles);
    std::vector<double> h(m, 0.0);
    parallel::forEach(tiles, parallel::threadBudget(), [&](size_t J) {
        if (stopped(stop)) return;
        std::vector<double> g(tiles * TILE_SIZE, 0.0); // G_IJ for every I, tile I at I · TILE_SIZE
        std::vector<double> transposed(TILE_SIZE);
        for (size_t I = 0; I < tiles; ++I) {
            double *out = &g[I * TILE_SIZE];
            for (size_t K = std::max(I, J); K < tiles; ++K) {
                transposeTile(&pool.inverseFactor[tileIndex(K, I)], transposed.data());
                multiplyAdd(out, transposed.data(), &pool.inverseFactor[tileIndex(K, J)], 1.0);
            }
        }
        // Row i of G_:J is contiguous: each link adds w (G_a: − G_b:)² to the block's TILE entries at once.
        // The fixed place's row is zero.
        std::vector<double> sum(TILE, 0.0);
        const std::vector<double> zero(TILE, 0.0);
        const auto rowOf = [&](size_t i) {
            return i < r ? &g[(i / TILE) * TILE_SIZE + (i % TILE) * TILE] : zero.data();
        };
        for (size_t k = 0; k < pool.scatterW.size(); ++k) {
            const double *__restrict ga = rowOf(size_t(pool.scatterA[k]));
            const double *__restrict gb = rowOf(size_t(pool.scatterB[k]));
            const double w = pool.scatterW[k];
            for (size_t cj = 0; cj < TILE; ++cj) {
                const double d = ga[cj] - gb[cj];
                sum[cj] += w * d * d;
            }
        }
        for (size_t cj = 0; cj < TILE && J * TILE + cj < r; ++cj) h[J * TILE + cj] = sum[cj];
    });
    if (stopped(stop)) return;
    std::vector<double> b1, h1;
    scatterMultiply(pool, pool.fixedRowSum, b1);
    blockedMultiply(pool, b1, h1);
    const double total = std::accumulate(h1.begin(), h1.end(), 0.0);
    const double md = double(m);
    pool.variances.assign(m, 0.0);
    for (size_t i = 0; i < m; ++i) pool.variances[i] = h[i] - 2.0 * h1[i] / md + total / (md * md);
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
    pool.inverseFactor = {};
    pool.fixedRowSum = {};
    pool.plain = {};
    pool.fixedVariances = {};
    return false;
}

void RatingCovariance::orderEnvelope(Pool &pool)
{
    const size_t m = pool.members.size();
    pool.order = reverseCuthillMcKee(pool.rowStart, pool.column);
    if (pool.order.size() != m) { // not connected: cannot happen for a pool
        pool.order.clear();
        return;
    }
    const std::vector<int> &order = pool.order;
    pool.position.assign(m, 0);
    for (size_t p = 0; p < m; ++p) pool.position[size_t(order[p])] = int(p);

    // The last position is held fixed; the envelope of the other r rows.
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
}

bool RatingCovariance::factorPool(Pool &pool, qint64 envelopeLimit, const std::atomic<bool> *stop)
{
    const size_t m = pool.members.size();
    if (pool.order.size() != m) return dropFactor(pool);
    const std::vector<int> &order = pool.order;
    const size_t r = m - 1;
    // Too much fill: a pool that links engines far apart in every order needs a factor about as dense as
    // the full inverse, which the blocked way holds in half the space.
    if (pool.offset[r] > size_t(envelopeLimit)) return dropFactor(pool);
    // A − tB within the envelope, as values and derivatives: B has A's links, so its envelope is A's.
    std::vector<Dual> L(pool.offset[r]);
    for (size_t p = 0; p < r; ++p) {
        const int v = order[p];
        const size_t base = rowBase(pool.first, pool.offset, p);
        L[base + p].v = pool.diagonal[size_t(v)];
        for (int k = pool.rowStart[size_t(v)]; k < pool.rowStart[size_t(v) + 1]; ++k) {
            const size_t q = size_t(pool.position[size_t(pool.column[size_t(k)])]);
            if (q < p) L[base + q].v += pool.entry[size_t(k)];
        }
    }
    for (size_t k = 0; k < pool.scatterW.size(); ++k) {
        const size_t p = size_t(pool.position[size_t(pool.scatterA[k])]);
        const size_t q = size_t(pool.position[size_t(pool.scatterB[k])]);
        const double w = pool.scatterW[k];
        if (p < r) L[rowBase(pool.first, pool.offset, p) + p].d -= w;
        if (q < r) L[rowBase(pool.first, pool.offset, q) + q].d -= w;
        if (p < r && q < r) L[rowBase(pool.first, pool.offset, std::max(p, q)) + std::min(p, q)].d += w;
    }
    dropRows(pool);

    if (!choleskyInEnvelope(L, pool.first, pool.offset, stop)) return dropFactor(pool);
    const std::optional<std::vector<Dual>> inverseDiagonal =
        inverseDiagonalInEnvelope(L, pool.first, pool.offset, stop);
    if (!inverseDiagonal) return dropFactor(pool);
    pool.factor.resize(L.size());
    for (size_t k = 0; k < L.size(); ++k) pool.factor[k] = L[k].v;
    L = {};

    // About the mean: C = P H P with H = Ĝ B Ĝ (Ĝ padded with zeros for the fixed engine), so
    // C_ii = H_ii − 2 (H1)_i / m + 1ᵀH1 / m². H1 is two solves.
    std::vector<double> ones(r, 1.0);
    envelopeSolve(pool.factor, pool.first, pool.offset, ones);
    std::vector<double> g1(m, 0.0), b1;
    for (size_t i = 0; i < m; ++i)
        if (size_t(pool.position[i]) < r) g1[i] = ones[size_t(pool.position[i])];
    scatterMultiply(pool, g1, b1);
    for (size_t p = 0; p < r; ++p) ones[p] = b1[size_t(order[p])];
    envelopeSolve(pool.factor, pool.first, pool.offset, ones);
    const double total = std::accumulate(ones.begin(), ones.end(), 0.0);
    const double md = double(m);
    pool.variances.assign(m, 0.0);
    for (size_t i = 0; i < m; ++i) {
        const size_t p = size_t(pool.position[i]);
        const double hii = p < r ? (*inverseDiagonal)[p].d : 0.0;
        const double row = p < r ? ones[p] : 0.0;
        pool.variances[i] = hii - 2.0 * row / md + total / (md * md);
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
                             const std::atomic<bool> *stop, int sweeps, int *swept) const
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
    const int limit = sweeps < 0 ? iterations : sweeps;
    int iteration = 0;
    for (; iteration < limit; ++iteration) {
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
            ++iteration;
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
    if (swept) *swept = iteration;
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(m);
    for (double &v : x) v -= mean;
    return converged;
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

bool RatingCovariance::plainSolve(const Pool &pool, const std::vector<double> &b, std::vector<double> &x) const
{
    const size_t m = pool.members.size();
    if (!pool.plain.empty()) {
        x.assign(m, 0.0);
        for (size_t i = 0; i < m; ++i) {
            double sum = 0.0;
            for (size_t j = 0; j < m; ++j) sum += pool.plain[i * m + j] * b[j];
            x[i] = sum;
        }
        return true;
    }
    if (!pool.inverseFactor.empty()) {
        blockedMultiply(pool, b, x);
        const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(m);
        for (double &v : x) v -= mean;
        return true;
    }
    return solve(pool, b, x);
}

bool RatingCovariance::sandwichColumn(const Pool &pool, const std::vector<double> &b, std::vector<double> &z) const
{
    std::vector<double> x, y;
    if (!plainSolve(pool, b, x)) return false;
    scatterMultiply(pool, x, y); // sums to zero: B is a Laplacian
    return plainSolve(pool, y, z);
}

std::shared_ptr<const std::vector<double>> RatingCovariance::blockedColumn(const Pool &pool, int place) const
{
    const quint64 key = (quint64(&pool - pools.data()) << 32) | quint64(place);
    {
        const std::lock_guard<std::mutex> lock(columnCache->lock);
        const auto it = columnCache->columns.find(key);
        if (it != columnCache->columns.end()) return it->second;
    }
    const size_t m = pool.members.size();
    std::vector<double> b(m, -1.0 / double(m)), z;
    b[size_t(place)] += 1.0;
    sandwichColumn(pool, b, z); // the blocked way always gives one
    auto column = std::make_shared<const std::vector<double>>(std::move(z));
    const std::lock_guard<std::mutex> lock(columnCache->lock);
    if (columnCache->columns.size() >= CACHED_COLUMNS) columnCache->columns.clear();
    columnCache->columns.emplace(key, column);
    return column;
}

std::optional<double> RatingCovariance::centred(const Pool &pool, int i, int j) const
{
    const size_t m = pool.members.size();
    if (!pool.dense.empty()) return pool.dense[size_t(i) * m + size_t(j)];
    if (i == j) return pool.variances[size_t(i)];
    if (!pool.inverseFactor.empty()) return (*blockedColumn(pool, j))[size_t(i)];
    std::vector<double> b(m, -1.0 / double(m)), z;
    b[size_t(j)] += 1.0;
    if (!sandwichColumn(pool, b, z)) return std::nullopt;
    return z[size_t(i)];
}

double RatingCovariance::anchoredEntry(const Pool &pool, size_t i, size_t j, double centredEntry)
{
    if (pool.anchorAt[i] || pool.anchorAt[j]) return 0.0;
    const size_t fixed = size_t(pool.anchorSlots[0]);
    const size_t k = pool.anchorSlots.size() - 1;
    double entry = centredEntry - pool.c0[i] - pool.c0[j] + pool.c0[fixed];
    const double *ui = pool.u.data() + i * k, *uj = pool.u.data() + j * k; // none with one anchor
    const double *vi = pool.v.data() + i * k, *vj = pool.v.data() + j * k;
    for (size_t p = 0; p < k; ++p)
        for (size_t q = 0; q < k; ++q) {
            const double s = pool.sInverse[p * k + q];
            entry += -vi[p] * s * uj[q] - ui[p] * s * vj[q] + ui[p] * pool.middle[p * k + q] * uj[q];
        }
    return entry;
}

bool RatingCovariance::anchorPool(Pool &pool, const std::vector<int> &anchorSlots, const std::atomic<bool> *stop) const
{
    // Every anchor held fixed: the covariance Q B Q of the free engines, Q = Ĝ − Ĝ_:F' S⁻¹ Ĝ_F': the inverse
    // of the information without the anchors' rows and columns (by the inverse of a block of Ĝ, the
    // inverse with the first anchor alone held fixed). Ĝ and Ĝ B Ĝ relative to the first anchor come from the
    // mean-relative A⁺ and A⁺ B A⁺: (e_i − e_a)ᵀ A⁺ (e_j − e_a), two solves per anchor, whatever the way
    // the pool holds A.
    const size_t m = pool.members.size();
    const size_t k = anchorSlots.size() - 1;
    const size_t fixed = size_t(anchorSlots[0]);
    std::vector<std::vector<double>> g(anchorSlots.size()), c(anchorSlots.size());
    for (size_t f = 0; f < anchorSlots.size(); ++f) {
        if (stopped(stop)) return false;
        std::vector<double> b(m, -1.0 / double(m)), y;
        b[size_t(anchorSlots[f])] += 1.0;
        if (!plainSolve(pool, b, g[f])) return false;
        scatterMultiply(pool, g[f], y);
        if (!plainSolve(pool, y, c[f])) return false;
    }
    pool.anchorSlots = anchorSlots;
    pool.anchorAt.assign(m, 0);
    for (int s : anchorSlots) pool.anchorAt[size_t(s)] = 1;
    pool.c0 = c[0];
    pool.u.assign(m * k, 0.0);
    pool.v.assign(m * k, 0.0);
    for (size_t i = 0; i < m; ++i)
        for (size_t q = 0; q < k; ++q) {
            pool.u[i * k + q] = g[q + 1][i] - g[q + 1][fixed] - g[0][i] + g[0][fixed];
            pool.v[i * k + q] = c[q + 1][i] - c[q + 1][fixed] - c[0][i] + c[0][fixed];
        }
    // S⁻¹ by Gauss–Jordan (S is Ĝ among the other anchors: positive definite, a few rows).
    std::vector<double> s(k * k), t(k * k), inverse(k * k, 0.0);
    for (size_t p = 0; p < k; ++p)
        for (size_t q = 0; q < k; ++q) {
            s[p * k + q] = pool.u[size_t(anchorSlots[p + 1]) * k + q];
            t[p * k + q] = pool.v[size_t(anchorSlots[p + 1]) * k + q];
        }
    for (size_t p = 0; p < k; ++p) inverse[p * k + p] = 1.0;
    for (size_t col = 0; col < k; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < k; ++row)
            if (std::fabs(s[row * k + col]) > std::fabs(s[pivot * k + col])) pivot = row;
        if (!(std::fabs(s[pivot * k + col]) > 0.0)) return false;
        for (size_t q = 0; q < k; ++q) {
            std::swap(s[col * k + q], s[pivot * k + q]);
            std::swap(inverse[col * k + q], inverse[pivot * k + q]);
        }
        const double d = s[col * k + col];
        for (size_t q = 0; q < k; ++q) {
            s[col * k + q] /= d;
            inverse[col * k + q] /= d;
        }
        for (size_t row = 0; row < k; ++row) {
            if (row == col) continue;
            const double f = s[row * k + col];
            for (size_t q = 0; q < k; ++q) {
                s[row * k + q] -= f * s[col * k + q];
                inverse[row * k + q] -= f * inverse[col * k + q];
            }
        }
    }
    pool.sInverse = inverse;
    pool.middle.assign(k * k, 0.0);
    for (size_t p = 0; p < k; ++p)
        for (size_t q = 0; q < k; ++q) {
            double sum = 0.0;
            for (size_t x = 0; x < k; ++x)
                for (size_t y = 0; y < k; ++y) sum += inverse[p * k + x] * t[x * k + y] * inverse[y * k + q];
            pool.middle[p * k + q] = sum;
        }
    if (!pool.dense.empty()) {
        // Held whole: the whole matrix relative to the anchors.
        std::vector<double> anchored(m * m);
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < m; ++j) anchored[i * m + j] = anchoredEntry(pool, i, j, pool.dense[i * m + j]);
        pool.dense = std::move(anchored);
        return true;
    }
    std::vector<double> variances(m);
    for (size_t i = 0; i < m; ++i) variances[i] = anchoredEntry(pool, i, i, pool.variances[i]);
    pool.fixedVariances = std::move(variances);
    return true;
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

std::vector<std::optional<double>> RatingCovariance::superiorities(const std::vector<int> &rows,
                                                                   const std::vector<int> &columns) const
{
    std::vector<std::optional<double>> out(rows.size() * columns.size());
    parallel::forEach(columns.size(), parallel::threadBudget(), [&](size_t c) {
        const int b = columns[c];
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
        std::vector<double> rhs(m, -1.0 / double(m)), z;
        rhs[sb] += 1.0;
        if (!sandwichColumn(pool, rhs, z)) return;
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
