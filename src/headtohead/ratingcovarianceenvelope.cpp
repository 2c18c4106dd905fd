// The envelope way of the rating covariance: reverse Cuthill–McKee ordering of a pool, the Cholesky factor
// of its information within the envelope (carried with its derivative along the scatter, for the sandwich),
// the diagonal of the inverse by selected inversion, and solves with that factor.
#include "headtohead/ratingcovariance.h"

#include "headtohead/ratingcovariancedetail.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <optional>

namespace headtohead {

namespace {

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

} // namespace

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

} // namespace headtohead
