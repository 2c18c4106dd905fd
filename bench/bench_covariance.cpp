// The cost of the ratings' covariance by the structure of the pool: a chain and a ladder of 2,000 engines,
// a dense random field (10,000 engines and 5 M games unless given as arguments), the resident memory that
// the computation adds at its peak and holds after, one page of the superiority tab (30 rows × 24
// columns), and, for the field, a plain blocked Cholesky with the diagonal of its inverse on eight threads
// written here as the yardstick. Prints figures; never fails on time.
//     bench_covariance [engines games [skip-reference]]
#include "../tests/support/procstatus.h"
#include "headtohead/ratingcovariance.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using headtohead::RatingCovariance;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

using procstatus::resetPeak;
using procstatus::statusMb;

// Whether this build's covariance fills a page with one call (older builds fill it cell by cell).
template <typename T, typename = void> struct HasPage : std::false_type {
};
template <typename T>
struct HasPage<T,
               std::void_t<decltype(std::declval<const T &>().superiorities(std::vector<int>(), std::vector<int>()))>>
    : std::true_type {
};

template <typename T> double pageMs(const T &cov, int engines, bool whole)
{
    std::vector<int> rows, columns;
    for (int i = 0; i < 30; ++i) rows.push_back(int((long long)(i)*7919 % engines));
    // The page in one call takes other opponents than the one cell by cell: columns that a covariance
    // keeps from the first would make the second look free.
    for (int j = 0; j < 24; ++j) columns.push_back(int(((long long)(j)*104729 + (whole ? 1 : 0)) % engines));
    const Clock::time_point start = Clock::now();
    int filled = 0;
    if constexpr (HasPage<T>::value) {
        if (whole) {
            for (const std::optional<double> &cell : cov.superiorities(rows, columns)) filled += cell ? 1 : 0;
            return 1000.0 * seconds(start);
        }
    }
    for (int a : rows)
        for (int b : columns) filled += cov.superiority(a, b) ? 1 : 0;
    const double ms = 1000.0 * seconds(start);
    if (filled == 0) std::printf("  (no cell filled)\n");
    return ms;
}

headtohead::RatingInput chainOrLadder(int n, bool ladder)
{
    std::mt19937_64 random(std::uint64_t(n) + (ladder ? 1 : 0));
    std::normal_distribution<double> noise(0.0, 30.0);
    headtohead::RatingInput input;
    for (int i = 0; i < n; ++i) input.elo.push_back(2000.0 + 0.5 * i + noise(random));
    for (int g = 0; g < 10 * n; ++g) {
        const int a = ladder ? g % (n - 2) : g % (n - 1);
        const int b = ladder ? a + 1 + (g / (n - 2)) % 2 : a + 1;
        input.games.push_back({a, b, headtohead::Score{1, 1, 1}});
    }
    return input;
}

headtohead::RatingInput randomField(int n, long long games)
{
    std::mt19937_64 random(42);
    std::normal_distribution<double> strength(2500.0, 150.0);
    std::uniform_int_distribution<int> pick(0, n - 1), result(0, 2);
    headtohead::RatingInput input;
    input.whiteAdvantage = 20.0;
    for (int i = 0; i < n; ++i) input.elo.push_back(strength(random));
    input.games.reserve(size_t(games));
    for (long long g = 0; g < games; ++g) {
        const int a = pick(random);
        int b = pick(random);
        while (b == a) b = pick(random);
        const int r = result(random);
        input.games.push_back({a, b, headtohead::Score{r == 0 ? 1 : 0, r == 1 ? 1 : 0, r == 2 ? 1 : 0}});
    }
    return input;
}

// The yardstick: the information of the field (last engine held fixed) as a full row-major matrix, a
// right-looking Cholesky by panels of 128 columns whose trailing rows are shared among `threads` threads,
// then the inverse's diagonal from L X = I solved by panels of 128 unit columns, one panel per task.
double referenceSeconds(const headtohead::RatingInput &input, int threads)
{
    const size_t m = input.elo.size(), n = m - 1, B = 128;
    std::vector<double> a(n * n, 0.0);
    const double k = std::log(10.0) / 400.0;
    for (const headtohead::ColouredScore &g : input.games) {
        const double e =
            1.0 /
            (1.0 + std::pow(10.0, -(*input.elo[size_t(g.white)] - *input.elo[size_t(g.black)] + input.whiteAdvantage) /
                                      400.0));
        const double w = double(g.score.games()) * k * k * e * (1.0 - e);
        const size_t x = size_t(g.white), y = size_t(g.black);
        if (x < n) a[x * n + x] += w;
        if (y < n) a[y * n + y] += w;
        if (x < n && y < n) a[std::max(x, y) * n + std::min(x, y)] -= w;
    }
    const Clock::time_point start = Clock::now();
    const auto parallelFor = [threads](size_t count, auto work) {
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (size_t i = next++; i < count; i = next++) work(i);
            });
        for (std::thread &t : pool) t.join();
    };
    std::vector<double> panel;
    for (size_t k0 = 0; k0 < n; k0 += B) {
        const size_t k1 = std::min(n, k0 + B);
        for (size_t j = k0; j < k1; ++j) { // the panel's columns, unblocked
            double d = a[j * n + j];
            for (size_t q = k0; q < j; ++q) d -= a[j * n + q] * a[j * n + q];
            a[j * n + j] = std::sqrt(d);
            for (size_t i = j + 1; i < n; ++i) {
                double s = a[i * n + j];
                for (size_t q = k0; q < j; ++q) s -= a[i * n + q] * a[j * n + q];
                a[i * n + j] = s / a[j * n + j];
            }
        }
        panel.assign((k1 - k0) * n, 0.0); // its transpose, rows along the trailing columns
        for (size_t i = k1; i < n; ++i)
            for (size_t q = k0; q < k1; ++q) panel[(q - k0) * n + i] = a[i * n + q];
        const size_t rowBlocks = (n - k1 + B - 1) / B;
        parallelFor(rowBlocks, [&](size_t r) {
            for (size_t i = k1 + r * B; i < std::min(n, k1 + (r + 1) * B); ++i)
                for (size_t q = k0; q < k1; ++q) {
                    const double f = a[i * n + q];
                    const double *p = &panel[(q - k0) * n];
                    double *row = &a[i * n];
                    for (size_t j = k1; j <= i; ++j) row[j] -= f * p[j];
                }
        });
    }
    std::vector<double> diagonal(n, 0.0);
    parallelFor((n + B - 1) / B, [&](size_t c) {
        const size_t c0 = c * B, c1 = std::min(n, c0 + B), w = c1 - c0;
        std::vector<double> x(n * w, 0.0); // rows of X for the panel's columns
        for (size_t i = c0; i < n; ++i) {
            double *xi = &x[i * w];
            if (i < c1) xi[i - c0] = 1.0;
            for (size_t q = c0; q < i; ++q) {
                const double f = a[i * n + q];
                const double *xq = &x[q * w];
                for (size_t j = 0; j < w; ++j) xi[j] -= f * xq[j];
            }
            const double d = a[i * n + i];
            for (size_t j = 0; j < w; ++j) xi[j] /= d;
        }
        for (size_t j = 0; j < w; ++j) {
            double s = 0.0;
            for (size_t i = c0; i < n; ++i) s += x[i * w + j] * x[i * w + j];
            diagonal[c0 + j] = s;
        }
    });
    const double took = seconds(start);
    std::printf("  reference check: G_00 = %.6g\n", diagonal[0]);
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int engines = argc > 2 ? std::atoi(argv[1]) : 10000;
    const long long games = argc > 2 ? std::atoll(argv[2]) : 5000000;
    const bool reference = !(argc > 3);

    std::printf("%-34s %10s %10s %s\n", "pool", "seconds", "page ms", "way");
    const auto way = [](const auto &cov) {
        if (cov.poolWithoutCovariance(0)) return "no covariance";
        if (cov.poolIsDense(0)) return "whole";
        if (cov.poolIsFactored(0)) return "envelope";
        using Covariance = std::decay_t<decltype(cov)>;
        if constexpr (HasPage<Covariance>::value) {
            if (cov.poolMethod(0) == Covariance::Method::Blocked) return "blocked";
        }
        return "solves";
    };
    for (int shape = 0; shape < 2; ++shape) {
        const headtohead::RatingInput input = chainOrLadder(2000, shape == 1);
        double best = 1e300;
        RatingCovariance cov;
        for (int run = 0; run < 3; ++run) {
            const Clock::time_point start = Clock::now();
            cov = RatingCovariance::compute(input);
            best = std::min(best, seconds(start));
        }
        std::printf("%-34s %10.4f %10.2f %s\n",
                    shape ? "ladder, 2,000 engines (best of 3)" : "chain, 2,000 engines (best of 3)", best,
                    pageMs(cov, 2000, true), way(cov));
        std::fflush(stdout);
    }

    // A sparse field: few games an engine, well mixed, where the solves are cheaper than any factor.
    {
        const headtohead::RatingInput input = randomField(engines, 5LL * engines);
        const Clock::time_point start = Clock::now();
        const RatingCovariance cov = RatingCovariance::compute(input);
        const double took = seconds(start);
        char label[64];
        std::snprintf(label, sizeof label, "sparse field, %d / %lld", engines, 5LL * engines);
        std::printf("%-34s %10.2f %10.2f %s\n", label, took, pageMs(cov, engines, false), way(cov));
        if constexpr (HasPage<RatingCovariance>::value)
            std::printf("%-34s %10s %10.2f (one call for the page)\n", "", "", pageMs(cov, engines, true));
        std::fflush(stdout);
    }

    {
        headtohead::RatingInput input = randomField(engines, games);
        const double before = statusMb("VmRSS:");
        resetPeak();
        const Clock::time_point start = Clock::now();
        auto held = std::make_unique<const RatingCovariance>(RatingCovariance::compute(input));
        const RatingCovariance &cov = *held;
        const double took = seconds(start);
        const double peak = statusMb("VmHWM:") - before, kept = statusMb("VmRSS:") - before;
        char label[64];
        std::snprintf(label, sizeof label, "random field, %d / %lld", engines, games);
        std::printf("%-34s %10.2f %10.2f %s\n", label, took, pageMs(cov, engines, false), way(cov));
        if constexpr (HasPage<RatingCovariance>::value)
            std::printf("%-34s %10s %10.2f (one call for the page)\n", "", "", pageMs(cov, engines, true));
        std::printf("  memory: peak +%.0f MB, held +%.0f MB (input %.0f MB before)\n", peak, kept, before);
        const Clock::time_point freeing = Clock::now();
        held.reset();
        std::printf("  freed in %.1f ms\n", 1000.0 * seconds(freeing));
        std::fflush(stdout);
        if (reference) {
            const double ref = referenceSeconds(input, 8);
            std::printf("%-34s %10.2f   ratio %.2f\n", "reference blocked, 8 threads", ref, took / ref);
        }
    }
    return 0;
}
