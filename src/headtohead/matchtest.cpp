// The match test's pairing, figures, log-likelihood ratio and texts.
#include "headtohead/matchtest.h"

#include "common/novalue.h"
#include "headtohead/h2hstats.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace headtohead {

namespace {

constexpr double UNSEEN = 1e-3; // the count of an outcome never seen, so that every log-likelihood is finite

// A's points (0, ½ or 1) in a game, or a negative value for a result that does not count.
double pointsForA(const MatchGame &game, bool aWhite)
{
    switch (game.result) {
    case Result::WhiteWins: return aWhite ? 1.0 : 0.0;
    case Result::BlackWins: return aWhite ? 0.0 : 1.0;
    case Result::Draw: return 0.5;
    // A negative value cannot be mistaken for points, since the real ones are 0, 0.5 and 1.
    // matchRecords() tests for it and drops the game before it is keyed or counted.
    default: return -1.0;
    }
}

void addPoints(Score &score, double points)
{
    // Comparing doubles with == is exact here because 0, 0.5 and 1 have exact binary forms.
    // Whatever is neither 1 nor 0.5 is booked as a loss, so a negative "does not count" value must
    // be filtered out before the call.
    if (points == 1.0)
        ++score.wins;
    else if (points == 0.5)
        ++score.draws;
    else
        ++score.losses;
}

// The distribution q that maximises Σ pᵢ ln qᵢ under Σ qᵢ yᵢ = 0: qᵢ = pᵢ/(1 + θ yᵢ) with θ the root of
// Σ pᵢ yᵢ/(1 + θ yᵢ) = 0, which falls as θ grows over the interval where every 1 + θ yᵢ stays positive.
std::optional<std::vector<double>> fitLinear(const std::vector<double> &p, const std::vector<double> &y)
{
    double lowest = 0.0, highest = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        // Outcomes of zero frequency get no weight in q, so they must not narrow the interval for
        // θ.
        if (p[i] <= 0.0) continue;
        lowest = std::min(lowest, y[i]);
        highest = std::max(highest, y[i]);
    }
    // A weighted mean of the yᵢ can be 0 only if some lie below it and some above. This also keeps
    // both divisions below away from zero.
    if (!(lowest < 0.0 && highest > 0.0)) return std::nullopt;
    // The ends are where 1 + θ yᵢ reaches 0 for the largest and the smallest yᵢ. With p = (0.2,
    // 0.3, 0.5) and y = (−0.5, 0, 0.5) the interval is (−2, 2), the root θ = 0.857, and q comes
    // out as (0.35, 0.3, 0.35), whose mean y is 0.
    double lo = -1.0 / highest, hi = -1.0 / lowest;
    const auto f = [&](double theta) {
        double sum = 0.0;
        for (size_t i = 0; i < y.size(); ++i) sum += p[i] * y[i] / (1.0 + theta * y[i]);
        return sum;
    };
    // Bisection: f falls with θ, so a positive value at the middle puts the root to its right and
    // moves `lo` up, otherwise `hi` comes down.
    for (int step = 0; step < 200 && hi - lo > 0.0; ++step) {
        const double mid = lo + (hi - lo) / 2;
        // Once no double lies between the ends, the middle rounds to one of them and further steps
        // would change nothing. The test also keeps f from being evaluated at the ends, where a
        // denominator vanishes.
        if (mid <= lo || mid >= hi) break;
        (f(mid) > 0.0 ? lo : hi) = mid;
    }
    const double theta = lo + (hi - lo) / 2;
    std::vector<double> q(p.size());
    for (size_t i = 0; i < p.size(); ++i) q[i] = p[i] / (1.0 + theta * y[i]);
    // At the exact root the qᵢ already sum to 1 when the pᵢ do; dividing by the total removes what
    // rounding and the finite bisection leave over.
    const double total = std::accumulate(q.begin(), q.end(), 0.0);
    for (double &v : q) v /= total;
    return q;
}

// Frequencies of the sample's outcomes, unseen ones at UNSEEN counts.
std::vector<double> frequencies(const Sample &sample, double &total)
{
    // Works on a copy, so the sample keeps its true counts for the figures and the table.
    std::vector<double> counts = sample.counts;
    for (double &c : counts)
        if (c <= 0.0) c = UNSEEN;
    // The total includes the substituted counts: 10 losses, no draw and 30 wins give 40.001, and
    // the draws a frequency of about 0.000025. logLikelihoodRatio() scales by this same total, so
    // frequencies and weight stay consistent.
    total = std::accumulate(counts.begin(), counts.end(), 0.0);
    for (double &c : counts) c /= total;
    return counts;
}

// The standard normal distribution function, phi(0) = 0.5. Going through erfc keeps small
// probabilities in the lower tail accurate, where 1 + erf would cancel.
double phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double eloOfScore(double mu) { return -400.0 * std::log10(1.0 / mu - 1.0); }

} // namespace

// The qint64 start value makes the whole sum run in 64 bits; a plain 0 would accumulate in int.
qint64 MatchCounts::pairs() const { return std::accumulate(pentanomial.begin(), pentanomial.end(), qint64(0)); }

bool MatchCounts::pairsDecide() const
{
    // The share is cross-multiplied to stay in integers. With 100 games and 45 pairs, 8 guessed
    // games leave 82, and 410 ≥ 400 lets the pairs decide; 12 leave 78, and 390 does not. Without
    // the test for games, an empty match would pass as 0 ≥ 0.
    const qint64 games = total.games();
    return games > 0 && 5 * (2 * pairs() - guessed) >= 4 * games;
}

namespace {

// The round of a Round tag's value, a view into it.
std::optional<QStringView> roundView(const std::optional<QString> &round)
{
    if (!round) return std::nullopt;
    // The view points into the string inside `round`, so the caller's optional must outlive the
    // result.
    QStringView r = QStringView(*round).trimmed();
    // The PGN's "unknown" and "not applicable" rounds tell no pair apart.
    if (r.isEmpty() || r == u"?" || r == u"-") return std::nullopt;
    // Just the last dot counts: "3.1.2" gives "3.1". A dot in first place is kept, since cutting
    // there would leave an empty round.
    const qsizetype dot = r.lastIndexOf(u'.');
    if (dot > 0) r.truncate(dot);
    return r;
}

quint64 textKey(QStringView text)
{
    // The hash is taken over the UTF-8 bytes, and `bytes` has to stay alive until keyHash() has
    // read them through the view.
    const QByteArray bytes = text.toUtf8();
    return keyHash(std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace

std::optional<QString> pairRound(const std::optional<QString> &round)
{
    const std::optional<QStringView> r = roundView(round);
    if (!r) return std::nullopt;
    // Copies the view into a string of its own, so the result does not depend on the argument's
    // lifetime.
    return r->toString();
}

std::vector<OpeningGame> matchRecords(const std::vector<MatchGame> &games, const QString &a, const QString &b)
{
    std::vector<OpeningGame> out;
    // An engine against itself has no A side to score from, so the answer is no records.
    if (a == b) return out;
    for (const MatchGame &game : games) {
        const bool aWhite = game.white == a && game.black == b;
        if (!aWhite && !(game.white == b && game.black == a)) continue;
        if (pointsForA(game, aWhite) < 0.0) continue;
        // Ids become 0 for `a` and 1 for `b`, whatever the colours. The round and opening keys are
        // left at 0 when the game gives none, and the flag made from game.fen records whether
        // there was a FEN tag at all.
        OpeningGame record{aWhite ? 0 : 1, aWhite ? 1 : 0, game.result, bool(game.fen), 0, 0};
        if (const std::optional<QStringView> round = roundView(game.round)) record.round = textKey(*round);
        if (game.fen) record.opening = textKey(*game.fen);
        out.push_back(record);
    }
    return out;
}

std::vector<OpeningGame> matchRecords(const Tally &tally, const QString &a, const QString &b,
                                      const std::atomic<bool> *stop)
{
    std::vector<OpeningGame> out;
    if (a == b) return out;
    // Two spellings of a name may decode to the same text: every id of that name is the engine.
    std::vector<qint8> side(size_t(tally.names().size()), -1);
    for (qsizetype i = 0; i < tally.names().size(); ++i) {
        const QString &name = tally.names().at(i);
        if (name == a)
            side[size_t(i)] = 0;
        else if (name == b)
            side[size_t(i)] = 1;
    }
    const Records<OpeningGame> games = tally.endings.openings();
    size_t i = 0;
    for (auto at = games.begin(); at != games.end(); ++at, ++i) {
        // The flag is read once per 65536 records, the first included, to keep the atomic out of
        // most iterations. `i` advances in the loop header, so records skipped by `continue` count
        // towards it too.
        if ((i & 0xFFFF) == 0 && stop && *stop) return out;
        const OpeningGame &game = *at;
        const qint8 white = side[size_t(game.white)];
        const qint8 black = side[size_t(game.black)];
        // A side of −1 belongs to some other engine. Equal sides mean two spellings of one name
        // met each other, which is no game between `a` and `b`.
        if (white < 0 || black < 0 || white == black) continue;
        // Only the ids are rewritten; result and keys stay those of the scan. The result is not
        // tested here, as countMatch() passes over records without a decisive or drawn one.
        OpeningGame record = game;
        record.white = white;
        record.black = black;
        out.push_back(record);
    }
    return out;
}

MatchCounts countMatch(const std::vector<MatchGame> &games, const QString &a, const QString &b)
{
    return countMatch(matchRecords(games, a, b), 0, 1);
}

// One pass scores the games, then pairRecords() pairs them and each pair's points are looked up by
// index. This rests on points[i] belonging to the i-th record handed to pairRecords(), so both
// must skip the same games.
MatchCounts countMatch(const OpeningGame *games, size_t count, int a, int b)
{
    MatchCounts counts;
    if (a == b) return counts;
    // A's points in each game of the two; the games of the two alone, copied only when others lie among them.
    std::vector<OpeningGame> theirs;
    std::vector<double> points;
    points.reserve(count);
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        const OpeningGame &game = games[i];
        const bool aWhite = game.white == a && game.black == b;
        // Stays negative for a game of other engines or without a counting result, and both are
        // then skipped alike.
        double p = -1.0;
        if (aWhite || (game.white == b && game.black == a)) {
            if (game.result == Result::WhiteWins) p = aWhite ? 1.0 : 0.0;
            if (game.result == Result::BlackWins) p = aWhite ? 0.0 : 1.0;
            if (game.result == Result::Draw) p = 0.5;
        }
        if (p < 0.0) {
            // At the first skipped game everything before it was counted, so that prefix is copied
            // in one go; from then on each counted game is appended. If the third of four records
            // is foreign, `theirs` holds records 0, 1 and 3, and `points` has three entries to
            // match.
            if (all) theirs.assign(games, games + i);
            all = false;
            continue;
        }
        addPoints(counts.total, p);
        addPoints(aWhite ? counts.asWhite : counts.asBlack, p);
        if (!all) theirs.push_back(game);
        points.push_back(p);
    }
    // When nothing was skipped the caller's array is paired directly, without a copy.
    const Pairing pairing = all ? pairRecords(games, count) : pairRecords(theirs.data(), theirs.size());
    for (const PairedGames &pair : pairing.pairs) {
        const double first = points[pair.first];
        const double both = first + points[pair.second];
        // Doubling turns the pair's 0 to 2 points in half steps into the index 0 to 4: a win and a
        // draw make 1.5 points, index 3.
        ++counts.pentanomial[size_t(std::lround(both * 2.0))];
        // A pair reaches exactly 1 point either by two draws or by a win and a loss, so the first
        // game's points tell which.
        if (both == 1.0) ++(first == 0.5 ? counts.drawDrawPairs : counts.winLossPairs);
        // Counted in games, not pairs, because pairsDecide() subtracts it from 2 * pairs().
        if (pair.guessed) counts.guessed += 2;
    }
    counts.unpaired = pairing.unpaired;
    return counts;
}

double Sample::size() const { return std::accumulate(counts.begin(), counts.end(), 0.0); }

Sample trinomial(const Score &score)
{
    // Losses come first so that the counts line up with the ascending scores.
    return Sample{{0.0, 0.5, 1.0}, {double(score.losses), double(score.draws), double(score.wins)}, 1};
}

Sample pentanomial(const std::array<qint64, 5> &pairs)
{
    // Scores are points over the pair's two possible ones, which puts pairs on the same 0 to 1
    // scale as games; the 2 lets matchFigures() and logLikelihoodRatio() convert back to games.
    Sample sample{{0.0, 0.25, 0.5, 0.75, 1.0}, {}, 2};
    for (qint64 c : pairs) sample.counts.push_back(double(c));
    return sample;
}

MatchFigures matchFigures(const Sample &sample)
{
    MatchFigures out;
    const double n = sample.size();
    out.samples = n;
    // An empty sample returns here with everything at its default, before any division by n.
    if (!(n > 0.0)) return out;
    for (size_t i = 0; i < sample.counts.size(); ++i) out.mean += sample.counts[i] * sample.scores[i];
    out.mean /= n;
    out.games = n * sample.gamesPerSample;
    out.points = out.mean * out.games;
    double var = 0.0;
    for (size_t i = 0; i < sample.counts.size(); ++i)
        var += sample.counts[i] * (sample.scores[i] - out.mean) * (sample.scores[i] - out.mean);
    // The variance divides by n, not n − 1. Two losses, three draws and five wins give a mean of
    // 0.65, a variance of 0.1525 and σ of about 0.39.
    out.sigma = std::sqrt(var / n);
    for (size_t i = 0; i < sample.counts.size(); ++i)
        if (sample.scores[i] == 0.5) out.drawRatio = sample.counts[i] / n;

    const double mu = out.mean;
    const double se = out.sigma / std::sqrt(n);
    // Without spread the sample says nothing of its own uncertainty: an interval of zero width or a
    // certain superiority would claim what one game, or games that all ended alike, cannot show.
    out.noSpread = !(out.sigma > 0.0);
    if (mu > 0.0 && mu < 1.0) {
        out.elo = eloOfScore(mu);
        const double lo = mu - elomodel::Z95 * se, hi = mu + elomodel::Z95 * se;
        // Elo is not linear in the score, so the interval's ends are mapped separately and half
        // their distance is taken. An end at or beyond 0 or 1 has no finite Elo, and then there is
        // no half-width.
        if (!out.noSpread && lo > 0.0 && hi < 1.0) out.eloHalfWidth = (eloOfScore(hi) - eloOfScore(lo)) / 2.0;
    }
    if (!out.noSpread) {
        // The mean of two independent games has a spread smaller by √2, so a pair's σ is scaled
        // back up to that of one game. That makes the by-pair and by-game values comparable.
        const double sigmaGame = out.sigma * std::sqrt(double(sample.gamesPerSample));
        out.nElo = (mu - 0.5) / sigmaGame * NELO_SCALE;
        // σ cancels out here: the width depends on the number of games alone, and four times the
        // games halve it.
        out.nEloHalfWidth = elomodel::Z95 * NELO_SCALE / std::sqrt(n * sample.gamesPerSample);
        out.los = phi((mu - 0.5) / se);
    }
    return out;
}

std::optional<std::vector<double>> fittedToScore(const std::vector<double> &frequencies,
                                                 const std::vector<double> &scores, double score)
{
    std::vector<double> y(scores.size());
    // Shifting by the target turns "expected score equals `score`" into "expected y equals 0", the
    // form fitLinear() solves.
    for (size_t i = 0; i < scores.size(); ++i) y[i] = scores[i] - score;
    return fitLinear(frequencies, y);
}

namespace {

// The fixed point of fittedToT() reached from `q`: none when a refit finds no distribution, which happens
// when `q` lies too far from the answer for the linearised constraint to hold any of the outcomes apart.
std::optional<std::vector<double>> refitToT(const std::vector<double> &frequencies, const std::vector<double> &scores,
                                            double t, std::vector<double> q)
{
    // Maximising Σ pᵢ ln qᵢ under μ(q) − ½ − t σ(q) = 0 gives qᵢ = pᵢ/(1 + θ yᵢ) with
    // yᵢ = xᵢ − ½ − t ((xᵢ − μ)² + σ²)/(2σ), where Σ qᵢ yᵢ = μ − ½ − t σ; μ and σ those of q itself. So refit
    // with μ and σ of the last q until q holds still.
    std::vector<double> y(scores.size());
    for (int round = 0; round < 1000; ++round) {
        double mu = 0.0, var = 0.0;
        for (size_t i = 0; i < q.size(); ++i) mu += q[i] * scores[i];
        for (size_t i = 0; i < q.size(); ++i) var += q[i] * (scores[i] - mu) * (scores[i] - mu);
        const double sigma = std::sqrt(var);
        // y divides by σ, so a distribution gathered on one outcome cannot be refitted.
        if (!(sigma > 0.0)) return std::nullopt;
        for (size_t i = 0; i < q.size(); ++i)
            y[i] = scores[i] - 0.5 - t * ((scores[i] - mu) * (scores[i] - mu) + var) / (2.0 * sigma);
        // Each round fits to the observed frequencies again; the last q supplies only μ and σ for
        // the constraint. Fitting to q instead would drift away from the sample's likelihood.
        const std::optional<std::vector<double>> next = fitLinear(frequencies, y);
        if (!next) return std::nullopt;
        double moved = 0.0;
        // The largest change of any single frequency measures whether q has settled.
        for (size_t i = 0; i < q.size(); ++i) moved = std::max(moved, std::fabs((*next)[i] - q[i]));
        q = *next;
        if (moved < 1e-14) break;
    }
    return q;
}

} // namespace

std::optional<std::vector<double>> fittedToT(const std::vector<double> &frequencies, const std::vector<double> &scores,
                                             double t)
{
    // The direct attempt starts from the observed frequencies themselves and returns at once when
    // it holds.
    if (std::optional<std::vector<double>> q = refitToT(frequencies, scores, t, frequencies)) return q;
    // A bound far from the sample (normalized bounds of several hundred between engines far apart) is
    // reached step by step from the sample's own t, each fit starting from the one before, with more
    // and smaller steps while a step is too long for the refit to hold.
    double mu = 0.0, var = 0.0;
    for (size_t i = 0; i < frequencies.size(); ++i) mu += frequencies[i] * scores[i];
    for (size_t i = 0; i < frequencies.size(); ++i) var += frequencies[i] * (scores[i] - mu) * (scores[i] - mu);
    // Without spread the sample has no t of its own to start from, and an infinite or NaN target
    // cannot be approached in steps.
    if (!(var > 0.0) || !std::isfinite(t)) return std::nullopt;
    const double own = (mu - 0.5) / std::sqrt(var);
    // Tries 16, 64, 256, 1024 and 4096 steps, each time starting over from the observed
    // frequencies.
    for (int steps = 16; steps <= 4096; steps *= 4) {
        std::optional<std::vector<double>> q = frequencies;
        // The last step, k = steps, lands on `t` itself. From an own t of 0.2 to a target of 1.8,
        // 16 steps aim at 0.3, 0.4 and so on up to 1.8. A failed refit empties `q`, which ends
        // this loop and moves on to smaller steps.
        for (int k = 1; k <= steps && q; ++k) q = refitToT(frequencies, scores, own + (t - own) * k / steps, *q);
        if (q) return q;
    }
    return std::nullopt;
}

std::optional<double> logLikelihoodRatio(const Sample &sample, MatchModel model, double elo0, double elo1)
{
    // Must look at the raw sample: after frequencies() even an empty one has positive counts.
    if (!(sample.size() > 0.0)) return std::nullopt;
    double total = 0.0;
    const std::vector<double> p = frequencies(sample, total);
    const auto fit = [&](double bound) {
        if (model == MatchModel::Elo) return fittedToScore(p, sample.scores, elomodel::logisticScore(bound));
        // A normalized Elo of 5 is a t of about 0.0144 per game, and about 0.0204 for pairs.
        return fittedToT(p, sample.scores, bound / NELO_SCALE * std::sqrt(double(sample.gamesPerSample)));
    };
    const std::optional<std::vector<double>> q0 = fit(elo0), q1 = fit(elo1);
    if (!q0 || !q1) return std::nullopt;
    double sum = 0.0;
    // Every p is positive thanks to UNSEEN, so both fitted distributions are too and the logarithm
    // stays finite. The sum is positive when the sample fits `elo1` better than `elo0`.
    for (size_t i = 0; i < p.size(); ++i) sum += p[i] * std::log((*q1)[i] / (*q0)[i]);
    return total * sum;
}

SprtBounds sprtBounds(double alpha, double beta)
{
    // For α = 0.05 and β = 0.1 this gives ln(0.1/0.95) = −2.25 and ln(0.9/0.05) = 2.89. The
    // logarithms need α and β that inputProblems() accepts.
    return SprtBounds{std::log(beta / (1.0 - alpha)), std::log((1.0 - beta) / alpha)};
}

Verdict verdict(double llr, const SprtBounds &bounds)
{
    // Expects bounds from valid inputs. With both left at zero, an LLR of 0 would already accept
    // H1.
    if (llr >= bounds.upper) return Verdict::AcceptH1;
    if (llr <= bounds.lower) return Verdict::AcceptH0;
    return Verdict::Continue;
}

std::vector<InputProblem> inputProblems(double elo0, double elo1, double alpha, double beta)
{
    std::vector<InputProblem> problems;
    // Written so that a NaN fails each test too.
    if (!(elo0 < elo1)) problems.push_back(InputProblem::EloOrder);
    // Errors below 0.5 guarantee a negative lower and a positive upper bound, which verdict() and
    // llrProgress() rely on. Each input is tested on its own, so several problems can be reported
    // together.
    if (!(alpha > 0.0 && alpha < 0.5)) problems.push_back(InputProblem::Alpha);
    if (!(beta > 0.0 && beta < 0.5)) problems.push_back(InputProblem::Beta);
    return problems;
}

std::optional<double> llrProgress(const std::optional<double> &llr, const SprtBounds &bounds)
{
    if (!llr) return std::nullopt;
    // Dividing by the bound of the same sign makes the result non-negative, and 1 or more once
    // that bound is reached: −1.47 against a lower bound of −2.94 gives 0.5.
    return *llr >= 0.0 ? *llr / bounds.upper : *llr / bounds.lower;
}

std::optional<double> MatchReport::pairsRatio() const
{
    const std::array<qint64, 5> &p = counts.pentanomial;
    const qint64 below = p[0] + p[1];
    // Pairs of exactly 1 point enter neither side. Counts of 365, 16618, 36229, 16974 and 390 give
    // 17364 / 16983, about 1.02.
    if (below == 0) return std::nullopt;
    return double(p[3] + p[4]) / double(below);
}

std::optional<double> MatchReport::winLossOverDrawDraw() const
{
    if (counts.drawDrawPairs == 0) return std::nullopt;
    return double(counts.winLossPairs) / double(counts.drawDrawPairs);
}

MatchReport matchReport(const MatchCounts &counts, MatchModel model, double elo0, double elo1, double alpha,
                        double beta)
{
    MatchReport report;
    report.counts = counts;
    report.elo0 = elo0;
    report.elo1 = elo1;
    report.alpha = alpha;
    report.beta = beta;
    report.problems = inputProblems(elo0, elo1, alpha, beta);
    const bool valid = report.problems.empty();
    // Has to come before the columns are built, because the lambda below reads the bounds through
    // its reference to `report`.
    if (valid) report.bounds = sprtBounds(alpha, beta);
    const auto column = [&](Sample sample) {
        MatchColumn c;
        c.figures = matchFigures(sample);
        if (valid) c.llr = logLikelihoodRatio(sample, model, elo0, elo1);
        if (c.llr) c.verdict = verdict(*c.llr, report.bounds);
        // Moved last, since the figures and the LLR above still read the sample.
        c.sample = std::move(sample);
        return c;
    };
    report.byGame = column(trinomial(counts.total));
    report.byPair = column(pentanomial(counts.pentanomial));
    report.pairsDecide = counts.pairsDecide();
    // deciding() reads `pairsDecide` and returns one of the two columns, so all three must be
    // filled in first.
    report.verdict = report.deciding().verdict;
    return report;
}

QString twoDecimals(double value) { return fixedDecimals(value, 2); }

QString percentOneDecimal(double ratio) { return fixedDecimals(ratio * 100.0, 1) + u'%'; }

QString plusMinusText(const std::optional<double> &value, const std::optional<double> &halfWidth)
{
    if (!value) return novalue::TEXT;
    if (!halfWidth) return twoDecimals(*value);
    return twoDecimals(*value) + QStringLiteral(" ± ") + twoDecimals(*halfWidth);
}

QString llrText(const std::optional<double> &llr, const SprtBounds &bounds)
{
    if (!llr) return novalue::TEXT;
    return twoDecimals(*llr) + QStringLiteral(" (") + twoDecimals(bounds.lower) + QStringLiteral(", ") +
           twoDecimals(bounds.upper) + u')';
}

QString wdlText(const Score &score)
{
    return QString::number(score.wins) + QStringLiteral(" / ") + QString::number(score.draws) + QStringLiteral(" / ") +
           QString::number(score.losses);
}

QString pentanomialText(const std::array<qint64, 5> &pairs)
{
    QStringList parts;
    for (qint64 c : pairs) parts << QString::number(c);
    return parts.join(QStringLiteral(", "));
}

namespace {

// A plain number: as many digits as a double holds, a dot for the decimals, no grouping.
QString plainNumber(double value) { return QString::number(value, 'g', 15); }

QString plainNumber(const std::optional<double> &value) { return value ? plainNumber(*value) : QString(); }

const char *verdictId(const std::optional<Verdict> &v)
{
    // No verdict gives an empty field, distinct from "continue", which means a test that ran and
    // reached no bound.
    if (!v) return "";
    switch (*v) {
    case Verdict::AcceptH0: return "accept_h0";
    case Verdict::AcceptH1: return "accept_h1";
    case Verdict::Continue: break;
    }
    return "continue";
}

} // namespace

QString matchCsv(const MatchReport &r)
{
    QString out = QStringLiteral("measure,by_game,by_pair\n");
    // Fields are written without quoting, which holds as long as they are identifiers and plain
    // numbers that contain no comma.
    const auto line = [&out](const char *measure, const QString &byGame, const QString &byPair) {
        out += QLatin1StringView(measure);
        out += u',';
        out += byGame;
        out += u',';
        out += byPair;
        out += u'\n';
    };
    const auto count = [](qint64 n) { return QString::number(n); };
    const MatchCounts &c = r.counts;
    const bool paired = c.pairs() > 0;
    // The by-pair column counts only games that found a partner, so it falls short of the by-game
    // one by the unpaired games.
    line("games", count(c.total.games()), count(2 * c.pairs()));
    line("pairs", QString(), count(c.pairs()));
    line("unpaired_games", count(c.unpaired), QString());
    line("guessed_games", QString(), count(c.guessed));
    line("wins", count(c.total.wins), QString());
    line("draws", count(c.total.draws), QString());
    line("losses", count(c.total.losses), QString());
    line("white_wins", count(c.asWhite.wins), QString());
    line("white_draws", count(c.asWhite.draws), QString());
    line("white_losses", count(c.asWhite.losses), QString());
    line("black_wins", count(c.asBlack.wins), QString());
    line("black_draws", count(c.asBlack.draws), QString());
    line("black_losses", count(c.asBlack.losses), QString());
    static constexpr const char *PTNML[] = {"ptnml_0", "ptnml_0.5", "ptnml_1", "ptnml_1.5", "ptnml_2"};
    for (size_t i = 0; i < 5; ++i) line(PTNML[i], QString(), count(c.pentanomial[i]));
    line("ww_ll_pairs", QString(), count(c.winLossPairs));
    line("dd_pairs", QString(), count(c.drawDrawPairs));
    const auto figure = [&](const char *measure, auto get) {
        // matchFigures() leaves points, mean and draw ratio at 0 for an empty sample. Testing for
        // samples first writes an empty field there, so that a missing column does not read as a
        // score of 0.
        const std::optional<double> game = r.byGame.figures.samples > 0 ? get(r.byGame) : std::nullopt;
        const std::optional<double> pair = paired ? get(r.byPair) : std::nullopt;
        line(measure, plainNumber(game), plainNumber(pair));
    };
    using Col = const MatchColumn &;
    figure("points", [](Col k) { return std::optional<double>(k.figures.points); });
    figure("score", [](Col k) { return std::optional<double>(k.figures.mean); });
    figure("draw_ratio", [](Col k) { return std::optional<double>(k.figures.drawRatio); });
    figure("elo", [](Col k) { return k.figures.elo; });
    figure("elo_error_95", [](Col k) { return k.figures.eloHalfWidth; });
    figure("nelo", [](Col k) { return k.figures.nElo; });
    figure("nelo_error_95", [](Col k) { return k.figures.nEloHalfWidth; });
    figure("los", [](Col k) { return k.figures.los; });
    figure("llr", [](Col k) { return k.llr; });
    const bool valid = r.problems.empty();
    // Both columns are tested against the same bounds. With an input problem they are blank, since
    // the report's bounds are then just zeros.
    const QString lower = valid ? plainNumber(r.bounds.lower) : QString();
    const QString upper = valid ? plainNumber(r.bounds.upper) : QString();
    line("llr_lower", lower, lower);
    line("llr_upper", upper, upper);
    figure("llr_progress", [&r](Col k) { return llrProgress(k.llr, r.bounds); });
    line("verdict", QLatin1StringView(verdictId(r.byGame.verdict)),
         QLatin1StringView(paired ? verdictId(r.byPair.verdict) : ""));
    // A 1 marks the column whose verdict counts. It follows the pairing alone, so it is written
    // even when there is no verdict.
    line("decides", r.pairsDecide ? QStringLiteral("0") : QStringLiteral("1"),
         r.pairsDecide ? QStringLiteral("1") : QStringLiteral("0"));
    line("pairs_ratio", QString(), plainNumber(r.pairsRatio()));
    line("wl_dd_ratio", QString(), plainNumber(r.winLossOverDrawDraw()));
    line("elo0", plainNumber(r.elo0), plainNumber(r.elo0));
    line("elo1", plainNumber(r.elo1), plainNumber(r.elo1));
    line("alpha", plainNumber(r.alpha), plainNumber(r.alpha));
    line("beta", plainNumber(r.beta), plainNumber(r.beta));
    return out;
}

} // namespace headtohead
