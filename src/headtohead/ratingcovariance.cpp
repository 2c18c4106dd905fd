// The covariance of a ranking's Elo: pools by union-find over the games between rated engines, the
// information matrix of each pool, its inverse relative to the pool's mean by a Cholesky factorisation of the
// matrix with one engine held fixed, and the dispersion factor of the draws.
#include "headtohead/ratingcovariance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace headtohead {

namespace {

constexpr double LN10 = 2.302585092994046;
constexpr double K = LN10 / 400.0; // natural units per Elo

double expectedScore(double gap) { return 1.0 / (1.0 + std::pow(10.0, -gap / 400.0)); }

int findRoot(std::vector<int> &parent, int i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// The inverse of the symmetric positive definite n × n matrix `a` (row-major, lower triangle read), in place
// as a full symmetric matrix. False when a pivot is not positive (the matrix is not positive definite in
// floating point).
bool invertPositiveDefinite(std::vector<double> &a, int n)
{
    const size_t N = size_t(n);
    // Cholesky a = L Lᵀ, L in the lower triangle of `a`; rows are contiguous, so each inner sum is a dot
    // product of two rows.
    for (size_t i = 0; i < N; ++i) {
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

RatingCovariance RatingCovariance::compute(const RatingInput &input, int denseLimit)
{
    RatingCovariance out;
    const int n = int(input.elo.size());
    out.rating.assign(size_t(n), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < n; ++i)
        if (input.elo[size_t(i)] && std::isfinite(*input.elo[size_t(i)])) out.rating[size_t(i)] = *input.elo[size_t(i)];
    out.pool.assign(size_t(n), -1);
    out.slot.assign(size_t(n), -1);

    const auto usable = [&](const ColouredScore &g) {
        return g.white >= 0 && g.black >= 0 && g.white < n && g.black < n && g.white != g.black &&
               g.score.games() > 0 && std::isfinite(out.rating[size_t(g.white)]) &&
               std::isfinite(out.rating[size_t(g.black)]);
    };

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
            poolOfRoot[size_t(root)] = int(out.poolMembers.size());
            out.poolMembers.emplace_back();
        }
        const int p = poolOfRoot[size_t(root)];
        out.pool[size_t(i)] = p;
        out.slot[size_t(i)] = int(out.poolMembers[size_t(p)].size());
        out.poolMembers[size_t(p)].push_back(i);
    }

    // The information of each pool (a weighted graph Laplacian, in Elo⁻²) and the dispersion sums.
    const int pools = out.poolCount();
    out.poolBlocks.assign(size_t(pools), {});
    for (int p = 0; p < pools; ++p) {
        const size_t m = out.poolMembers[size_t(p)].size();
        if (int(m) <= denseLimit) out.poolBlocks[size_t(p)].assign(m * m, 0.0);
    }
    Dispersion &d = out.spread;
    for (const ColouredScore &g : input.games) {
        if (!usable(g)) continue;
        const double e =
            expectedScore(out.rating[size_t(g.white)] - out.rating[size_t(g.black)] + input.whiteAdvantage);
        const double games = double(g.score.games());
        d.residual += double(g.score.wins) * (1.0 - e) * (1.0 - e) + double(g.score.draws) * (0.5 - e) * (0.5 - e) +
                      double(g.score.losses) * e * e;
        d.expected += games * e * (1.0 - e);
        d.games += g.score.games();
        std::vector<double> &block = out.poolBlocks[size_t(out.pool[size_t(g.white)])];
        if (block.empty()) continue;
        const size_t m = out.poolMembers[size_t(out.pool[size_t(g.white)])].size();
        const size_t a = size_t(out.slot[size_t(g.white)]), b = size_t(out.slot[size_t(g.black)]);
        const double w = games * K * K * e * (1.0 - e);
        block[a * m + a] += w;
        block[b * m + b] += w;
        block[a * m + b] -= w;
        block[b * m + a] -= w;
    }
    for (const std::vector<int> &members : out.poolMembers) d.parameters += int(members.size()) - 1;
    d.factor = dispersionFactor(d.residual, d.expected, d.games, d.parameters);

    // The Laplacian has the constant vector as its null space; holding the pool's last engine fixed leaves
    // a positive definite matrix M whose inverse G is the covariance relative to that engine. Relative to
    // the mean instead: C = P G P with P = I − 11ᵀ/m (G padded with a zero row and column).
    for (int p = 0; p < pools; ++p) {
        std::vector<double> &block = out.poolBlocks[size_t(p)];
        if (block.empty()) continue;
        const size_t m = out.poolMembers[size_t(p)].size();
        const size_t r = m - 1;
        std::vector<double> reduced(r * r);
        for (size_t i = 0; i < r; ++i) std::copy(&block[i * m], &block[i * m] + r, &reduced[i * r]);
        if (!invertPositiveDefinite(reduced, int(r))) {
            block.clear(); // no usable covariance: no interval rather than a wrong one
            continue;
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
                block[i * m + j] = d.factor * (g - rowMean[i] - rowMean[j] + total);
            }
    }
    return out;
}

int RatingCovariance::poolOf(int engine) const
{
    return engine >= 0 && engine < engineCount() ? pool[size_t(engine)] : -1;
}

double RatingCovariance::at(int p, int i, int j) const
{
    const size_t m = poolMembers[size_t(p)].size();
    return poolBlocks[size_t(p)][size_t(slot[size_t(i)]) * m + size_t(slot[size_t(j)])];
}

std::optional<double> RatingCovariance::variance(int engine) const
{
    const int p = poolOf(engine);
    if (p < 0 || poolWithoutCovariance(p)) return std::nullopt;
    return at(p, engine, engine);
}

std::optional<double> RatingCovariance::covariance(int a, int b) const
{
    const int p = poolOf(a);
    if (p < 0 || p != poolOf(b) || poolWithoutCovariance(p)) return std::nullopt;
    return at(p, a, b);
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
    if (p < 0 || p != poolOf(b) || poolWithoutCovariance(p)) return std::nullopt;
    const double v = at(p, a, a) + at(p, b, b) - 2.0 * at(p, a, b);
    if (!(v > 0.0)) return std::nullopt;
    return 0.5 * std::erfc(-(rating[size_t(a)] - rating[size_t(b)]) / std::sqrt(2.0 * v));
}

} // namespace headtohead
