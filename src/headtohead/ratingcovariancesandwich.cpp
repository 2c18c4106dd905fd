// The sandwich A⁺ B A⁺ of the rating covariance: the scatter B of a pool's pairs, products with it, columns
// of the sandwich by two solves whatever way holds A (kept for the blocked way), and the covariance
// relative to a pool's anchors.
#include "headtohead/ratingcovariance.h"

#include "headtohead/ratingcovariancedetail.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace headtohead {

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

} // namespace headtohead
