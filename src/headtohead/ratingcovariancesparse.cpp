// A large pool of the rating covariance: its information as sparse rows, the choice among the envelope,
// the blocked factor and conjugate-gradient solves by what each costs, the solves themselves and every
// engine's variance from them, and the release of what a way leaves behind.
#include "headtohead/ratingcovariance.h"

#include "headtohead/ratingcovariancedetail.h"

#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace headtohead {

namespace {

// What one operation of each way costs against one of the blocked kernels, whose inner loops run along
// contiguous rows: the envelope's loops go through index arithmetic on one thread, and the solves' sweeps
// read the matrix from memory with scattered loads.
constexpr double ENVELOPE_WEIGHT = 4.0;
constexpr double SOLVE_WEIGHT = 4.0;

} // namespace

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

void RatingCovariance::solveSparse(Pool &pool, std::vector<Link> merged, const Limits &limits,
                                   const std::atomic<bool> *stop)
{
    fillRows(pool, merged);
    merged = {};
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
    if (int(m) <= limits.denseLimit) pool.ok = factorBlocked(pool, stop);
    dropRows(pool);
    if (pool.ok) pool.method = Method::Blocked;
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

} // namespace headtohead
