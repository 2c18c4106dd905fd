// The blocked way of the rating covariance: the information held by tiles, its Cholesky factor and the
// inverse of that factor on several threads, products with the inverse, and every engine's variance of the
// sandwich from the inverse's columns.
#include "headtohead/ratingcovariance.h"

#include "headtohead/ratingcovariancedetail.h"

#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

namespace headtohead {

namespace {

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
        if (!choleskyRow(a, TILE, i)) return false;
        std::fill(a + i * TILE + i + 1, a + (i + 1) * TILE, 0.0);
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

bool RatingCovariance::factorBlocked(Pool &pool, const std::atomic<bool> *stop) const
{
    // The information with the last place held fixed, M (r × r), padded to whole tiles; W = L⁻¹ for
    // M = L Lᵀ, so that G = M⁻¹ = Wᵀ W: G_ij is the dot product of W's columns i and j.
    const size_t m = pool.members.size();
    const size_t r = m - 1;
    const size_t tiles = (r + TILE - 1) / TILE;
    const int threads = parallel::threadBudget();
    std::vector<double> &t = pool.inverseFactor;
    t.assign(tileIndex(tiles, 0), 0.0);
    // The lower triangle from the rows, which are not needed once the tiles hold them.
    for (size_t i = 0; i < r; ++i)
        for (int k = pool.rowStart[i]; k < pool.rowStart[i + 1]; ++k) {
            const size_t j = size_t(pool.column[size_t(k)]);
            if (j < i) t[tileIndex(i / TILE, j / TILE) + (i % TILE) * TILE + j % TILE] += pool.entry[size_t(k)];
        }
    for (size_t i = 0; i < tiles * TILE; ++i)
        t[tileIndex(i / TILE, i / TILE) + (i % TILE) * (TILE + 1)] = i < r ? pool.diagonal[i] : 1.0;
    dropRows(pool);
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

} // namespace headtohead
