// Newton iterations with a backtracking line search on the concave log-likelihood, damped inside a
// trust radius where the plain step would fly off; the pool structure is inspected first so that
// the iterations always have a finite maximum to reach.
// Each Newton step is solved by conjugate gradients over the list of pairs that met, so the cost
// of a step grows with the pairs, not with the cube of the engines.
#include "solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace elsko {

namespace {

const double NATURAL = std::log(10.0) / 400.0; // natural units per Elo point

double sigmoid(double z)
{
    if (z >= 0.0) return 1.0 / (1.0 + std::exp(-z));
    const double e = std::exp(z);
    return e / (1.0 + e);
}

// log σ(z), exact also far in the tails where σ(z) itself rounds to 0.
double logSigmoid(double z)
{
    if (z >= 0.0) return -std::log1p(std::exp(-z));
    return z - std::log1p(std::exp(z));
}

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n)
        : parent(static_cast<std::size_t>(n))
    {
        std::iota(parent.begin(), parent.end(), 0);
    }
    int find(int x)
    {
        while (parent[static_cast<std::size_t>(x)] != x) {
            parent[static_cast<std::size_t>(x)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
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

// Minus the Hessian of the log-likelihood, kept as the list of pairs that met rather than as a
// matrix: one weight per pair, so a product with it costs one pass over the pairs whatever the
// number of engines. Unknowns are numbered 0..unknowns-1; an engine that is not an unknown (an
// anchor, a pool's reference) points at the slot `unknowns`, which the solver holds at zero.
struct PairSystem {
    int unknowns = 0;
    int whiteVar = -1;             // the white advantage's unknown, or -1
    std::vector<int> white, black; // per pair: unknown of each side, or the zero slot
    std::vector<double> weight;    // per pair: games · p · (1 − p)
    std::vector<double> extra;     // per unknown: the priors' own diagonal terms

    std::size_t slots() const { return static_cast<std::size_t>(unknowns) + 1; }

    template <bool withWhite> void applyPairs(const std::vector<double> &x, std::vector<double> &y) const
    {
        const double xw = withWhite ? x[static_cast<std::size_t>(whiteVar)] : 0.0;
        double yw = 0.0;
        const std::size_t count = weight.size();
        for (std::size_t k = 0; k < count; ++k) {
            const auto a = static_cast<std::size_t>(white[k]);
            const auto b = static_cast<std::size_t>(black[k]);
            const double d = weight[k] * (x[a] - x[b] + xw);
            y[a] += d;
            y[b] -= d;
            if (withWhite) yw += d;
        }
        if (withWhite) y[static_cast<std::size_t>(whiteVar)] += yw;
    }

    // y = M·x; x must hold 0 in the zero slot, and y does on return.
    void apply(const std::vector<double> &x, std::vector<double> &y) const
    {
        const std::size_t n = static_cast<std::size_t>(unknowns);
        for (std::size_t i = 0; i < n; ++i) y[i] = extra[i] * x[i];
        y[n] = 0.0;
        if (whiteVar >= 0)
            applyPairs<true>(x, y);
        else
            applyPairs<false>(x, y);
        y[n] = 0.0;
    }

    // The diagonal of M, for the preconditioner.
    void diagonal(std::vector<double> &d) const
    {
        d.assign(slots(), 0.0);
        for (std::size_t i = 0; i < static_cast<std::size_t>(unknowns); ++i) d[i] = extra[i];
        double dw = 0.0;
        for (std::size_t k = 0; k < weight.size(); ++k) {
            d[static_cast<std::size_t>(white[k])] += weight[k];
            d[static_cast<std::size_t>(black[k])] += weight[k];
            dw += weight[k];
        }
        if (whiteVar >= 0) d[static_cast<std::size_t>(whiteVar)] += dw;
        d[static_cast<std::size_t>(unknowns)] = 0.0;
    }
};

// Trust radius of the damped steps, in natural units: no step of an ordinary pool comes near the
// start value (about 3,500 Elo), so there the plain Newton step is always taken.
constexpr double START_RADIUS = 20.0;
constexpr double MIN_RADIUS = 1e-3;

double largestOf(const std::vector<double> &v)
{
    double largest = 0.0;
    for (double x : v) {
        if (std::isnan(x)) return INFINITY;
        largest = std::max(largest, std::fabs(x));
    }
    return largest;
}

double dot(const std::vector<double> &a, const std::vector<double> &b)
{
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// Work vectors of the conjugate gradients, kept between Newton steps.
struct CgSpace {
    std::vector<double> r, z, p, q, inverseDiagonal;
};

// Solves M·x = b for the positive definite M of the system by conjugate gradients with a
// diagonal preconditioner, to a residual of tolerance · |b|. Each iterate is an ascent direction
// of the log-likelihood, so a step cut short by the iteration limit still serves the line search.
// False only when M shows no positive curvature along the very first direction (it is singular
// to rounding).
bool solvePairs(const PairSystem &m, const std::vector<double> &b, std::vector<double> &x, CgSpace &w, double tolerance,
                int maxIterations)
{
    const std::size_t slots = m.slots();
    x.assign(slots, 0.0);
    m.diagonal(w.inverseDiagonal);
    for (double &d : w.inverseDiagonal) d = d > 0.0 ? 1.0 / d : 0.0;
    w.r = b;
    w.r[slots - 1] = 0.0;
    w.z.resize(slots);
    w.q.resize(slots);
    for (std::size_t i = 0; i < slots; ++i) w.z[i] = w.inverseDiagonal[i] * w.r[i];
    w.p = w.z;
    double rz = dot(w.r, w.z);
    const double goal = tolerance * std::sqrt(dot(w.r, w.r));
    if (!(goal > 0.0)) return std::isfinite(goal); // a zero gradient: the zero step is exact
    for (int k = 0; k < maxIterations; ++k) {
        m.apply(w.p, w.q);
        const double curvature = dot(w.p, w.q);
        if (!(curvature > 0.0) || !std::isfinite(curvature)) return k > 0;
        const double alpha = rz / curvature;
        for (std::size_t i = 0; i < slots; ++i) {
            x[i] += alpha * w.p[i];
            w.r[i] -= alpha * w.q[i];
        }
        if (std::sqrt(dot(w.r, w.r)) <= goal) break;
        for (std::size_t i = 0; i < slots; ++i) w.z[i] = w.inverseDiagonal[i] * w.r[i];
        const double rzNext = dot(w.r, w.z);
        const double beta = rzNext / rz;
        rz = rzNext;
        for (std::size_t i = 0; i < slots; ++i) w.p[i] = w.z[i] + beta * w.p[i];
    }
    return true;
}

} // namespace

Solution solve(const GameData &games, const std::vector<FixedElo> &anchors, const SolveOptions &options)
{
    Solution sol;
    sol.withWhite = options.white;
    const int n = static_cast<int>(games.names.size());
    const auto at = [](int i) { return static_cast<std::size_t>(i); };

    // Ratings in natural units, so that P = σ(r_white − r_black + w).
    std::vector<double> r(at(n), 0.0);
    std::vector<char> fixed(at(n), 0);
    std::unordered_map<std::string, int> indexOf;
    if (!anchors.empty())
        for (int i = 0; i < n; ++i) indexOf.emplace(games.names[at(i)], i);
    for (const FixedElo &a : anchors) {
        auto it = indexOf.find(a.name);
        if (it == indexOf.end()) {
            sol.notes.push_back("anchor '" + a.name + "' plays no rated game; ignored");
            continue;
        }
        fixed[at(it->second)] = 1;
        r[at(it->second)] = a.elo * NATURAL;
    }

    // Anchored engines all share one fixed frame, so for the pool structure they form one node.
    const int frame = n; // node index standing for every anchored engine
    const auto node = [&](int i) { return fixed[at(i)] ? frame : i; };
    UnionFind uf(n + 1);
    std::vector<std::vector<int>> scoredAgainst(at(n + 1)), conceded(at(n + 1));
    for (const GameData::Pair &p : games.pairs) {
        const int a = node(p.white), b = node(p.black);
        if (a == b) continue; // two anchors: nothing to estimate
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
        int reference = -1; // free engine held still to remove the shift freedom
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
        if (fixed[at(i)]) continue;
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
        if (pool.anchored) pool.centre = anchorMean / anchorCount;
        const int start = pool.anchored ? frame : pool.members.front();
        reach(start, scoredAgainst, fwd);
        reach(start, conceded, back);
        for (int i : pool.members)
            if (!fwd[at(i)] || !back[at(i)]) pool.needsPrior = true;
        if (!pool.anchored && !pool.needsPrior) pool.reference = pool.members.front();
        for (int i : pool.members) r[at(i)] = pool.centre;
    }
    sol.pools = static_cast<int>(pools.size());
    if (anchorCount > 0 && !pools.empty() &&
        std::none_of(pools.begin(), pools.end(), [](const Pool &p) { return p.anchored; }))
        sol.notes.push_back("no free engine plays an anchored one: the anchors fix nothing");
    if (sol.pools > 1)
        sol.notes.push_back(std::to_string(sol.pools) + " separate pools: ratings are comparable only within a pool");
    for (const Pool &pool : pools) {
        if (pool.needsPrior) {
            ++sol.poolsWithPrior;
        }
    }
    if (sol.poolsWithPrior > 0)
        sol.notes.push_back(std::to_string(sol.poolsWithPrior) +
                            " pool(s) with an engine that won or lost every game against the rest:"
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
            if (i != pool.reference) var[at(i)] = nv++;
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
                f +=
                    0.5 * logSigmoid(rr[at(i)] - priorCentre[at(i)]) + 0.5 * logSigmoid(priorCentre[at(i)] - rr[at(i)]);
        if (options.white) f -= ww * ww / (2.0 * wPriorVar);
        return f;
    };

    // The system keeps the pairs' unknowns once; each step only refreshes its weights.
    PairSystem system;
    system.unknowns = nv;
    system.whiteVar = wVar;
    const std::size_t pairCount = games.pairs.size();
    system.white.resize(pairCount);
    system.black.resize(pairCount);
    system.weight.resize(pairCount);
    for (std::size_t k = 0; k < pairCount; ++k) {
        const int a = var[at(games.pairs[k].white)], b = var[at(games.pairs[k].black)];
        system.white[k] = a >= 0 ? a : nv;
        system.black[k] = b >= 0 ? b : nv;
    }
    std::vector<double> grad(system.slots()), step, rNew(r);
    CgSpace space;
    // Enough for the conjugate gradients to finish on any pool the rounding allows; well-linked
    // pools need a few dozen iterations whatever their size.
    const int cgLimit = 2 * nv + 100;
    double f = logLikelihood(r, w);
    double radius = START_RADIUS;
    for (sol.iterations = 0; nv > 0 && sol.iterations < options.maxIterations; ++sol.iterations) {
        std::fill(grad.begin(), grad.end(), 0.0);
        system.extra.assign(at(nv), 0.0);
        double gradWhite = 0.0;
        for (std::size_t k = 0; k < pairCount; ++k) {
            const GameData::Pair &p = games.pairs[k];
            const double z = r[at(p.white)] - r[at(p.black)] + w;
            const double pr = sigmoid(z);
            const double g = p.whiteScore - p.games * pr;
            system.weight[k] = p.games * pr * (1.0 - pr);
            grad[at(system.white[k])] += g;
            grad[at(system.black[k])] -= g;
            gradWhite += g;
        }
        grad[at(nv)] = 0.0;
        for (int i = 0; i < n; ++i) {
            if (!hasPrior[at(i)] || var[at(i)] < 0) continue;
            const double pr = sigmoid(r[at(i)] - priorCentre[at(i)]);
            grad[at(var[at(i)])] += 0.5 - pr;
            system.extra[at(var[at(i)])] += pr * (1.0 - pr);
        }
        if (wVar >= 0) {
            grad[at(wVar)] += gradWhite - w / wPriorVar;
            system.extra[at(wVar)] += 1.0 / wPriorVar;
        }
        // The plain Newton step first: near the maximum, which is where ordinary pools start, it is
        // the step to take. Far from it (anchors thousands of Elo apart put the free engines where
        // every game is already decided) the curvature has all but vanished and the Newton step
        // would fly off; the step is then damped, M + μ·I in place of M, with μ raised until the
        // step fits in the trust radius, which grows while damped steps are taken whole.
        double damping = 0.0;
        bool solved = solvePairs(system, grad, step, space, 1e-12, cgLimit);
        if (!solved || !(largestOf(step) <= radius)) {
            const double steepest = largestOf(grad);
            if (!(steepest > 0.0) || !std::isfinite(steepest)) {
                sol.converged = solved && steepest == 0.0;
                if (!sol.converged) sol.notes.push_back("the equations became singular; stopped early");
                break;
            }
            const std::vector<double> plainExtra = system.extra;
            damping = steepest / radius;
            for (int attempt = 0; attempt < 200; ++attempt, damping *= 4.0) {
                for (std::size_t i = 0; i < plainExtra.size(); ++i) system.extra[i] = plainExtra[i] + damping;
                solved = solvePairs(system, grad, step, space, 1e-12, cgLimit);
                if (solved && largestOf(step) <= radius) break;
            }
            if (!solved || !(largestOf(step) <= radius)) {
                sol.converged = false;
                sol.notes.push_back("the equations became singular; stopped early");
                break;
            }
        }
        // Halve the step until the likelihood does not drop; concavity makes the full step the
        // usual case near the maximum.
        double t = 1.0, fNew = f;
        double wNew = w;
        for (; t > 1e-12; t *= 0.5) {
            for (int i = 0; i < n; ++i)
                if (var[at(i)] >= 0) rNew[at(i)] = r[at(i)] + t * step[at(var[at(i)])];
            wNew = wVar >= 0 ? w + t * step[at(wVar)] : w;
            fNew = logLikelihood(rNew, wNew);
            if (fNew >= f - 1e-12 * std::fabs(f)) break;
        }
        const double largest = t * largestOf(step);
        if (damping > 0.0) radius = t == 1.0 ? 2.0 * radius : std::max(largest, MIN_RADIUS);
        r.swap(rNew); // the engines that are no unknowns hold the same values in both
        w = wNew;
        f = fNew;
        // Far out a rating holds fewer digits after the point than the tolerance asks for; the
        // last steps are then rounding, and a few units in the last place are as close as it gets.
        double scale = std::fabs(w);
        for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(r[at(i)]));
        const double reachable = std::max(options.tolerance, 64.0 * std::numeric_limits<double>::epsilon() * scale);
        if (damping == 0.0 && largest < reachable) {
            ++sol.iterations;
            break;
        }
    }
    if (sol.converged && nv > 0 && sol.iterations >= options.maxIterations) {
        sol.converged = false;
        sol.notes.push_back("no maximum reached in " + std::to_string(options.maxIterations) + " iterations");
    }
    if (sol.converged &&
        (!std::isfinite(w) || std::any_of(r.begin(), r.end(), [](double x) { return !std::isfinite(x); }))) {
        sol.converged = false;
        sol.notes.push_back("a rating left the range of numbers");
    }

    for (const Pool &pool : pools) {
        if (pool.anchored) continue;
        double mean = 0.0;
        for (int i : pool.members) mean += r[at(i)];
        mean /= static_cast<double>(pool.members.size());
        for (int i : pool.members) r[at(i)] += POOL_CENTRE * NATURAL - mean;
    }

    sol.ratings.reserve(at(n));
    for (int i = 0; i < n; ++i) {
        sol.ratings.push_back(
            {games.names[at(i)], r[at(i)] / NATURAL, games.points[at(i)], games.played[at(i)], fixed[at(i)] != 0});
    }
    // An anchor must come back exactly as given, not as its Elo scaled there and back.
    for (const FixedElo &a : anchors) {
        auto it = indexOf.find(a.name);
        if (it != indexOf.end()) sol.ratings[at(it->second)].elo = a.elo;
    }
    std::sort(sol.ratings.begin(), sol.ratings.end(), [](const Rating &x, const Rating &y) {
        if (x.elo != y.elo) return x.elo > y.elo;
        return x.name < y.name;
    });
    sol.whiteAdvantage = w / NATURAL;
    return sol;
}

} // namespace elsko
