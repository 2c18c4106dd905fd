// Newton iterations with a backtracking line search on the concave log-likelihood; the pool
// structure is inspected first so that the iterations always have a finite maximum to reach.
#include "solver.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace elsko {

namespace {

const double NATURAL = std::log(10.0) / 400.0; // natural units per Elo point

double sigmoid(double z)
{
    if (z >= 0.0)
        return 1.0 / (1.0 + std::exp(-z));
    const double e = std::exp(z);
    return e / (1.0 + e);
}

// log σ(z), exact also far in the tails where σ(z) itself rounds to 0.
double logSigmoid(double z)
{
    if (z >= 0.0)
        return -std::log1p(std::exp(-z));
    return z - std::log1p(std::exp(z));
}

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(static_cast<std::size_t>(n))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int x)
    {
        while (parent[static_cast<std::size_t>(x)] != x) {
            parent[static_cast<std::size_t>(x)] =
                parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
            x = parent[static_cast<std::size_t>(x)];
        }
        return x;
    }
    void unite(int a, int b) { parent[static_cast<std::size_t>(find(a))] = find(b); }
};

// Nodes reachable from start along the edges, marked in seen.
void reach(int start, const std::vector<std::vector<int>> &edges, std::vector<char> &seen)
{
    std::vector<int> stack{start};
    seen[static_cast<std::size_t>(start)] = 1;
    while (!stack.empty()) {
        const int u = stack.back();
        stack.pop_back();
        for (int v : edges[static_cast<std::size_t>(u)]) {
            if (!seen[static_cast<std::size_t>(v)]) {
                seen[static_cast<std::size_t>(v)] = 1;
                stack.push_back(v);
            }
        }
    }
}

// Solves M·x = b for a symmetric positive definite M (row-major, n×n) by Cholesky; when rounding
// makes a pivot vanish, a growing multiple of the identity is added and the factorisation retried.
bool solveSpd(std::vector<double> m, std::vector<double> b, std::size_t n, std::vector<double> &x)
{
    double maxDiag = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        maxDiag = std::max(maxDiag, m[i * n + i]);
    const std::vector<double> original = m;
    double jitter = 0.0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0) {
            m = original;
            jitter = jitter == 0.0 ? 1e-12 * (1.0 + maxDiag) : jitter * 100.0;
            for (std::size_t i = 0; i < n; ++i)
                m[i * n + i] += jitter;
        }
        bool ok = true;
        for (std::size_t j = 0; j < n && ok; ++j) {
            double d = m[j * n + j];
            for (std::size_t k = 0; k < j; ++k)
                d -= m[j * n + k] * m[j * n + k];
            if (!(d > 0.0) || !std::isfinite(d)) {
                ok = false;
                break;
            }
            const double l = std::sqrt(d);
            m[j * n + j] = l;
            for (std::size_t i = j + 1; i < n; ++i) {
                double s = m[i * n + j];
                for (std::size_t k = 0; k < j; ++k)
                    s -= m[i * n + k] * m[j * n + k];
                m[i * n + j] = s / l;
            }
        }
        if (!ok)
            continue;
        x = b;
        for (std::size_t i = 0; i < n; ++i) {
            double s = x[i];
            for (std::size_t k = 0; k < i; ++k)
                s -= m[i * n + k] * x[k];
            x[i] = s / m[i * n + i];
        }
        for (std::size_t i = n; i-- > 0;) {
            double s = x[i];
            for (std::size_t k = i + 1; k < n; ++k)
                s -= m[k * n + i] * x[k];
            x[i] = s / m[i * n + i];
        }
        return true;
    }
    return false;
}

} // namespace

Solution solve(const GameData &games, const std::vector<FixedElo> &anchors,
               const SolveOptions &options)
{
    Solution sol;
    sol.withWhite = options.white;
    const int n = static_cast<int>(games.names.size());
    const auto at = [](int i) { return static_cast<std::size_t>(i); };

    // Ratings in natural units, so that P = σ(r_white − r_black + w).
    std::vector<double> r(at(n), 0.0);
    std::vector<char> fixed(at(n), 0);
    for (const FixedElo &a : anchors) {
        auto it = std::find(games.names.begin(), games.names.end(), a.name);
        if (it == games.names.end()) {
            sol.notes.push_back("anchor '" + a.name + "' plays no rated game; ignored");
            continue;
        }
        const int i = static_cast<int>(it - games.names.begin());
        fixed[at(i)] = 1;
        r[at(i)] = a.elo * NATURAL;
    }

    // Anchored engines all share one fixed frame, so for the pool structure they form one node.
    const int frame = n; // node index standing for every anchored engine
    const auto node = [&](int i) { return fixed[at(i)] ? frame : i; };
    UnionFind uf(n + 1);
    std::vector<std::vector<int>> scoredAgainst(at(n + 1)), conceded(at(n + 1));
    for (const GameData::Pair &p : games.pairs) {
        const int a = node(p.white), b = node(p.black);
        if (a == b)
            continue; // two anchors: nothing to estimate
        uf.unite(a, b);
        if (p.whiteScore > 0.0) {
            scoredAgainst[at(a)].push_back(b);
            conceded[at(b)].push_back(a);
        }
        if (p.whiteScore < p.games) {
            scoredAgainst[at(b)].push_back(a);
            conceded[at(a)].push_back(b);
        }
    }

    // One entry per pool: its members, whether it holds anchors, and whether every engine can be
    // reached from every other along "scored against" links (then the maximum is finite).
    struct Pool {
        std::vector<int> members; // free engines only
        bool anchored = false;
        bool needsPrior = false;
        double centre = POOL_CENTRE * NATURAL;
        int reference = -1;       // free engine held still to remove the shift freedom
    };
    std::vector<int> poolOf(at(n + 1), -1);
    std::vector<Pool> pools;
    double anchorMean = 0.0;
    int anchorCount = 0;
    for (int i = 0; i < n; ++i) {
        if (fixed[at(i)]) {
            anchorMean += r[at(i)];
            ++anchorCount;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (fixed[at(i)])
            continue;
        const int root = uf.find(i);
        if (poolOf[at(root)] < 0) {
            poolOf[at(root)] = static_cast<int>(pools.size());
            pools.emplace_back();
        }
        Pool &pool = pools[at(poolOf[at(root)])];
        pool.members.push_back(i);
        pool.anchored = uf.find(frame) == root;
    }
    std::vector<char> fwd(at(n + 1)), back(at(n + 1));
    for (Pool &pool : pools) {
        if (pool.anchored)
            pool.centre = anchorMean / anchorCount;
        const int start = pool.anchored ? frame : pool.members.front();
        reach(start, scoredAgainst, fwd);
        reach(start, conceded, back);
        for (int i : pool.members)
            if (!fwd[at(i)] || !back[at(i)])
                pool.needsPrior = true;
        if (!pool.anchored && !pool.needsPrior)
            pool.reference = pool.members.front();
        for (int i : pool.members)
            r[at(i)] = pool.centre;
    }
    sol.pools = static_cast<int>(pools.size());
    if (anchorCount > 0 && !pools.empty() && std::none_of(pools.begin(), pools.end(), [](const Pool &p) {
            return p.anchored;
        }))
        sol.notes.push_back("no free engine plays an anchored one: the anchors fix nothing");
    if (sol.pools > 1)
        sol.notes.push_back(std::to_string(sol.pools)
                            + " separate pools: ratings are comparable only within a pool");
    for (const Pool &pool : pools) {
        if (pool.needsPrior) {
            ++sol.poolsWithPrior;
        }
    }
    if (sol.poolsWithPrior > 0)
        sol.notes.push_back(std::to_string(sol.poolsWithPrior)
                            + " pool(s) with an engine that won or lost every game against the rest:"
                              " one virtual draw against the pool centre added for each engine there");

    // The unknowns: free engines except each pool's reference, then the white advantage.
    std::vector<int> var(at(n), -1);
    std::vector<double> priorCentre(at(n), 0.0);
    std::vector<char> hasPrior(at(n), 0);
    int nv = 0;
    for (const Pool &pool : pools) {
        for (int i : pool.members) {
            if (pool.needsPrior) {
                hasPrior[at(i)] = 1;
                priorCentre[at(i)] = pool.centre;
            }
            if (i != pool.reference)
                var[at(i)] = nv++;
        }
    }
    const int wVar = options.white ? nv++ : -1;
    double w = 0.0;
    const double wPriorVar = std::pow(WHITE_PRIOR_SD * NATURAL, 2.0);

    const auto logLikelihood = [&](const std::vector<double> &rr, double ww) {
        double f = 0.0;
        for (const GameData::Pair &p : games.pairs) {
            const double z = rr[at(p.white)] - rr[at(p.black)] + ww;
            f += p.whiteScore * logSigmoid(z) + (p.games - p.whiteScore) * logSigmoid(-z);
        }
        for (int i = 0; i < n; ++i)
            if (hasPrior[at(i)])
                f += 0.5 * logSigmoid(rr[at(i)] - priorCentre[at(i)])
                     + 0.5 * logSigmoid(priorCentre[at(i)] - rr[at(i)]);
        if (options.white)
            f -= ww * ww / (2.0 * wPriorVar);
        return f;
    };

    const std::size_t m = at(nv);
    std::vector<double> grad(m), hess(m * m), step;
    double f = logLikelihood(r, w);
    for (sol.iterations = 0; nv > 0 && sol.iterations < options.maxIterations; ++sol.iterations) {
        std::fill(grad.begin(), grad.end(), 0.0);
        std::fill(hess.begin(), hess.end(), 0.0);
        // hess holds minus the Hessian, which is positive definite for this concave problem.
        const auto addH = [&](int a, int b, double h) {
            if (a >= 0 && b >= 0)
                hess[at(a) * m + at(b)] += h;
        };
        for (const GameData::Pair &p : games.pairs) {
            const double z = r[at(p.white)] - r[at(p.black)] + w;
            const double pr = sigmoid(z);
            const double g = p.whiteScore - p.games * pr;
            const double h = p.games * pr * (1.0 - pr);
            const int a = var[at(p.white)], b = var[at(p.black)];
            const int idx[3] = {a, b, wVar};
            const double sign[3] = {1.0, -1.0, 1.0};
            for (int u = 0; u < 3; ++u) {
                if (idx[u] < 0)
                    continue;
                grad[at(idx[u])] += sign[u] * g;
                for (int v = 0; v < 3; ++v)
                    addH(idx[u], idx[v], sign[u] * sign[v] * h);
            }
        }
        for (int i = 0; i < n; ++i) {
            if (!hasPrior[at(i)] || var[at(i)] < 0)
                continue;
            const double pr = sigmoid(r[at(i)] - priorCentre[at(i)]);
            grad[at(var[at(i)])] += 0.5 - pr;
            addH(var[at(i)], var[at(i)], pr * (1.0 - pr));
        }
        if (wVar >= 0) {
            grad[at(wVar)] -= w / wPriorVar;
            addH(wVar, wVar, 1.0 / wPriorVar);
        }
        if (!solveSpd(hess, grad, m, step)) {
            sol.converged = false;
            sol.notes.push_back("the equations became singular; stopped early");
            break;
        }
        // Halve the step until the likelihood does not drop; concavity makes the full step the
        // usual case near the maximum.
        double t = 1.0, fNew = f;
        std::vector<double> rNew(r);
        double wNew = w;
        for (; t > 1e-12; t *= 0.5) {
            for (int i = 0; i < n; ++i)
                if (var[at(i)] >= 0)
                    rNew[at(i)] = r[at(i)] + t * step[at(var[at(i)])];
            wNew = wVar >= 0 ? w + t * step[at(wVar)] : w;
            fNew = logLikelihood(rNew, wNew);
            if (fNew >= f - 1e-12 * std::fabs(f))
                break;
        }
        double largest = 0.0;
        for (double s : step)
            largest = std::max(largest, std::fabs(t * s));
        r.swap(rNew);
        w = wNew;
        f = fNew;
        if (largest < options.tolerance) {
            ++sol.iterations;
            break;
        }
    }
    if (nv > 0 && sol.iterations >= options.maxIterations) {
        sol.converged = false;
        sol.notes.push_back("not converged after " + std::to_string(options.maxIterations)
                            + " iterations");
    }

    for (const Pool &pool : pools) {
        if (pool.anchored)
            continue;
        double mean = 0.0;
        for (int i : pool.members)
            mean += r[at(i)];
        mean /= static_cast<double>(pool.members.size());
        for (int i : pool.members)
            r[at(i)] += POOL_CENTRE * NATURAL - mean;
    }

    for (int i = 0; i < n; ++i) {
        sol.ratings.push_back({games.names[at(i)], r[at(i)] / NATURAL, games.points[at(i)],
                               games.played[at(i)], fixed[at(i)] != 0});
    }
    // An anchor must come back exactly as given, not as its Elo scaled there and back.
    for (const FixedElo &a : anchors)
        for (Rating &rating : sol.ratings)
            if (rating.anchored && rating.name == a.name)
                rating.elo = a.elo;
    std::sort(sol.ratings.begin(), sol.ratings.end(), [](const Rating &x, const Rating &y) {
        if (x.elo != y.elo)
            return x.elo > y.elo;
        return x.name < y.name;
    });
    sol.whiteAdvantage = w / NATURAL;
    return sol;
}

} // namespace elsko
