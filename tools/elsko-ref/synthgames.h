// Synthetic games from a known logistic truth: engines with Elo ratings drawn around 2500, games
// between opponents picked at random, results drawn so that White's expected score is exactly
// 1 / (1 + 10^(−(Elo_white − Elo_black + white advantage) / 400)). Deterministic for a seed, on every
// platform. Header-only, for the benchmark and the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace elsko::synthetic {

// splitmix64: tiny, and the same numbers everywhere, unlike the standard distributions.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    double normal()
    {
        const double u = 1.0 - uniform(); // in (0, 1], so the logarithm is finite
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
    }
};

struct Plan {
    int engines = 100;
    long long games = 1000;
    std::uint64_t seed = 1;
    double spread = 200.0;        // standard deviation of the true ratings, in Elo
    double whiteAdvantage = 30.0; // in Elo
    double drawShare = 0.4;       // share of the games between equals that are drawn
    int groups = 1;               // engines play only within their group (index modulo groups)
    int reach = 0;                // when above 0, opponents stand at most this many places apart in the list: a
                                  // long chain of engines, the worst linked pool (groups is then ignored)
};

struct Truth {
    std::vector<std::string> names;
    std::vector<double> elo;
    double whiteAdvantage = 0.0;
};

inline std::string engineName(int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "Synth %05d", i);
    return buf;
}

inline Truth makeTruth(const Plan &plan)
{
    Random random{plan.seed};
    Truth truth;
    truth.whiteAdvantage = plan.whiteAdvantage;
    for (int i = 0; i < plan.engines; ++i) {
        truth.names.push_back(engineName(i));
        truth.elo.push_back(2500.0 + plan.spread * random.normal());
    }
    return truth;
}

// White's expected score under the truth.
inline double expectedScore(const Truth &truth, int white, int black)
{
    const double gap =
        truth.elo[static_cast<std::size_t>(white)] - truth.elo[static_cast<std::size_t>(black)] + truth.whiteAdvantage;
    return 1.0 / (1.0 + std::pow(10.0, -gap / 400.0));
}

// Calls game(white, black, score) for each game, score being White's: 1, 0.5 or 0. Draws take
// drawShare · 2 · min(p, 1 − p) of the games and leave the expected score at p.
template <class Game> void playGames(const Plan &plan, const Truth &truth, Game &&game)
{
    Random random{plan.seed ^ 0x5DEECE66DULL};
    const int groups = plan.groups < 1 ? 1 : plan.groups;
    for (long long g = 0; g < plan.games; ++g) {
        const int white = random.below(plan.engines);
        int black = white;
        if (plan.reach > 0) {
            if (plan.engines < 2) continue;
            while (black == white || black < 0 || black >= plan.engines)
                black = white - plan.reach + random.below(2 * plan.reach + 1);
        } else {
            // An opponent of the same group, never the engine itself.
            const int size = (plan.engines - white % groups + groups - 1) / groups;
            if (size < 2) continue;
            while (black == white) black = white % groups + groups * random.below(size);
        }
        const double p = expectedScore(truth, white, black);
        const double draw = plan.drawShare * 2.0 * std::fmin(p, 1.0 - p);
        const double u = random.uniform();
        const double score = u < p - draw / 2.0 ? 1.0 : u < p + draw / 2.0 ? 0.5 : 0.0;
        game(white, black, score);
    }
}

// The games as a PGN file: the three tags the calculator reads and the result as the move text.
inline bool writePgn(const std::string &path, const Plan &plan, const Truth &truth)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    static const char *const RESULT[] = {"0-1", "1/2-1/2", "1-0"};
    playGames(plan, truth, [&](int white, int black, double score) {
        const char *result = RESULT[static_cast<int>(score * 2.0)];
        std::fprintf(f, "[White \"%s\"]\n[Black \"%s\"]\n[Result \"%s\"]\n\n%s\n\n",
                     truth.names[static_cast<std::size_t>(white)].c_str(),
                     truth.names[static_cast<std::size_t>(black)].c_str(), result, result);
    });
    return std::fclose(f) == 0;
}

} // namespace elsko::synthetic
