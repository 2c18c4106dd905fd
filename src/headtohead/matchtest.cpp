// The match test's pairing, figures, log-likelihood ratio and texts.
#include "headtohead/matchtest.h"

#include "common/novalue.h"
#include "common/rangescan.h"
#include "common/textfile.h"
#include "headtohead/h2hstats.h"

#include <QHash>
#include <QIODevice>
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
    default: return -1.0;
    }
}

void addPoints(Score &score, double points)
{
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
        if (p[i] <= 0.0) continue;
        lowest = std::min(lowest, y[i]);
        highest = std::max(highest, y[i]);
    }
    if (!(lowest < 0.0 && highest > 0.0)) return std::nullopt;
    double lo = -1.0 / highest, hi = -1.0 / lowest;
    const auto f = [&](double theta) {
        double sum = 0.0;
        for (size_t i = 0; i < y.size(); ++i) sum += p[i] * y[i] / (1.0 + theta * y[i]);
        return sum;
    };
    for (int step = 0; step < 200 && hi - lo > 0.0; ++step) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        (f(mid) > 0.0 ? lo : hi) = mid;
    }
    const double theta = lo + (hi - lo) / 2;
    std::vector<double> q(p.size());
    for (size_t i = 0; i < p.size(); ++i) q[i] = p[i] / (1.0 + theta * y[i]);
    const double total = std::accumulate(q.begin(), q.end(), 0.0);
    for (double &v : q) v /= total;
    return q;
}

// Frequencies of the sample's outcomes, unseen ones at UNSEEN counts.
std::vector<double> frequencies(const Sample &sample, double &total)
{
    std::vector<double> counts = sample.counts;
    for (double &c : counts)
        if (c <= 0.0) c = UNSEEN;
    total = std::accumulate(counts.begin(), counts.end(), 0.0);
    for (double &c : counts) c /= total;
    return counts;
}

double phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

double eloOfScore(double mu) { return -400.0 * std::log10(1.0 / mu - 1.0); }

} // namespace

MatchGamesOutcome readMatchGames(QIODevice &device, const QString &a, const QString &b, qint64 blockSize,
                                 const std::atomic<bool> *stop)
{
    MatchGamesOutcome out;
    // Each spelling is decoded once: a file of a million games holds a few thousand names.
    QHash<QByteArray, QString> decoded;
    const auto name = [&decoded](const QByteArray &raw) {
        auto it = decoded.constFind(raw);
        if (it == decoded.cend()) it = decoded.insert(raw, engineName(raw));
        return *it;
    };
    GameReader reader([&](const RuleGame &game) {
        if (!game.white || !game.black || game.result == Result::Absent) return;
        if (game.white->isEmpty() || game.black->isEmpty() || *game.white == *game.black) return;
        QString white = name(*game.white);
        QString black = name(*game.black);
        if (!((white == a && black == b) || (white == b && black == a))) return;
        std::optional<QString> fen;
        if (game.fen) fen = textfile::decodeUtf8(*game.fen);
        out.games.push_back(MatchGame{std::move(white), std::move(black), game.result, std::move(fen)});
    });
    class Feed : public rangescan::RangeScanner {
    public:
        explicit Feed(GameReader &reader)
            : reader(reader)
        {
        }
        void feed(const uchar *data, qsizetype size) override
        {
            reader.feed(reinterpret_cast<const char *>(data), size);
        }
        void finish() override { reader.finish(); }

    private:
        GameReader &reader;
    } feed(reader);
    out.error = rangescan::scanSequential(device, feed, blockSize, stop);
    out.longLines = reader.longLines();
    return out;
}

qint64 MatchCounts::pairs() const { return std::accumulate(pentanomial.begin(), pentanomial.end(), qint64(0)); }

MatchCounts countMatch(const std::vector<MatchGame> &games, const QString &a, const QString &b)
{
    MatchCounts counts;
    if (a == b) return counts;
    const MatchGame *pending = nullptr;
    double pendingPoints = 0.0;
    for (const MatchGame &game : games) {
        const bool aWhite = game.white == a && game.black == b;
        if (!aWhite && !(game.white == b && game.black == a)) continue;
        const double points = pointsForA(game, aWhite);
        if (points < 0.0) continue;
        addPoints(counts.total, points);
        addPoints(aWhite ? counts.asWhite : counts.asBlack, points);
        if (pending && pending->white == game.black && pending->fen == game.fen) {
            ++counts.pentanomial[size_t(std::lround((pendingPoints + points) * 2.0))];
            pending = nullptr;
            continue;
        }
        if (pending) ++counts.unpaired;
        pending = &game;
        pendingPoints = points;
    }
    if (pending) ++counts.unpaired;
    return counts;
}

double Sample::size() const { return std::accumulate(counts.begin(), counts.end(), 0.0); }

Sample trinomial(const Score &score)
{
    return Sample{{0.0, 0.5, 1.0}, {double(score.losses), double(score.draws), double(score.wins)}, 1};
}

Sample pentanomial(const std::array<qint64, 5> &pairs)
{
    Sample sample{{0.0, 0.25, 0.5, 0.75, 1.0}, {}, 2};
    for (qint64 c : pairs) sample.counts.push_back(double(c));
    return sample;
}

MatchFigures matchFigures(const Sample &sample)
{
    MatchFigures out;
    const double n = sample.size();
    out.samples = n;
    if (!(n > 0.0)) return out;
    for (size_t i = 0; i < sample.counts.size(); ++i) out.mean += sample.counts[i] * sample.scores[i];
    out.mean /= n;
    out.games = n * sample.gamesPerSample;
    out.points = out.mean * out.games;
    double var = 0.0;
    for (size_t i = 0; i < sample.counts.size(); ++i)
        var += sample.counts[i] * (sample.scores[i] - out.mean) * (sample.scores[i] - out.mean);
    out.sigma = std::sqrt(var / n);
    for (size_t i = 0; i < sample.counts.size(); ++i)
        if (sample.scores[i] == 0.5) out.drawRatio = sample.counts[i] / n;

    const double mu = out.mean;
    const double se = out.sigma / std::sqrt(n);
    if (mu > 0.0 && mu < 1.0) {
        out.elo = eloOfScore(mu);
        const double lo = mu - Z95 * se, hi = mu + Z95 * se;
        if (lo > 0.0 && hi < 1.0) out.eloHalfWidth = (eloOfScore(hi) - eloOfScore(lo)) / 2.0;
    }
    if (out.sigma > 0.0) {
        const double sigmaGame = out.sigma * std::sqrt(double(sample.gamesPerSample));
        out.nElo = (mu - 0.5) / sigmaGame * NELO_SCALE;
        out.nEloHalfWidth = Z95 * NELO_SCALE / std::sqrt(n * sample.gamesPerSample);
        out.los = phi((mu - 0.5) / se);
    } else if (mu != 0.5) {
        out.los = mu > 0.5 ? 1.0 : 0.0;
    }
    return out;
}

std::optional<std::vector<double>> fittedToScore(const std::vector<double> &frequencies,
                                                 const std::vector<double> &scores, double score)
{
    std::vector<double> y(scores.size());
    for (size_t i = 0; i < scores.size(); ++i) y[i] = scores[i] - score;
    return fitLinear(frequencies, y);
}

std::optional<std::vector<double>> fittedToT(const std::vector<double> &frequencies, const std::vector<double> &scores,
                                             double t)
{
    // Maximising Σ pᵢ ln qᵢ under μ(q) − ½ − t σ(q) = 0 gives qᵢ = pᵢ/(1 + θ yᵢ) with
    // yᵢ = xᵢ − ½ − t ((xᵢ − μ)² + σ²)/(2σ), where Σ qᵢ yᵢ = μ − ½ − t σ; μ and σ those of q itself. So refit
    // with μ and σ of the last q until q holds still.
    std::vector<double> q = frequencies;
    std::vector<double> y(scores.size());
    for (int round = 0; round < 1000; ++round) {
        double mu = 0.0, var = 0.0;
        for (size_t i = 0; i < q.size(); ++i) mu += q[i] * scores[i];
        for (size_t i = 0; i < q.size(); ++i) var += q[i] * (scores[i] - mu) * (scores[i] - mu);
        const double sigma = std::sqrt(var);
        if (!(sigma > 0.0)) return std::nullopt;
        for (size_t i = 0; i < q.size(); ++i)
            y[i] = scores[i] - 0.5 - t * ((scores[i] - mu) * (scores[i] - mu) + var) / (2.0 * sigma);
        const std::optional<std::vector<double>> next = fitLinear(frequencies, y);
        if (!next) return std::nullopt;
        double moved = 0.0;
        for (size_t i = 0; i < q.size(); ++i) moved = std::max(moved, std::fabs((*next)[i] - q[i]));
        q = *next;
        if (moved < 1e-14) break;
    }
    return q;
}

std::optional<double> logLikelihoodRatio(const Sample &sample, MatchModel model, double elo0, double elo1)
{
    if (!(sample.size() > 0.0)) return std::nullopt;
    double total = 0.0;
    const std::vector<double> p = frequencies(sample, total);
    const auto fit = [&](double bound) {
        if (model == MatchModel::Elo) return fittedToScore(p, sample.scores, logisticScore(bound));
        return fittedToT(p, sample.scores, bound / NELO_SCALE * std::sqrt(double(sample.gamesPerSample)));
    };
    const std::optional<std::vector<double>> q0 = fit(elo0), q1 = fit(elo1);
    if (!q0 || !q1) return std::nullopt;
    double sum = 0.0;
    for (size_t i = 0; i < p.size(); ++i) sum += p[i] * std::log((*q1)[i] / (*q0)[i]);
    return total * sum;
}

SprtBounds sprtBounds(double alpha, double beta)
{
    return SprtBounds{std::log(beta / (1.0 - alpha)), std::log((1.0 - beta) / alpha)};
}

Verdict verdict(double llr, const SprtBounds &bounds)
{
    if (llr >= bounds.upper) return Verdict::AcceptH1;
    if (llr <= bounds.lower) return Verdict::AcceptH0;
    return Verdict::Continue;
}

MatchReport matchReport(const MatchCounts &counts, MatchModel model, double elo0, double elo1, double alpha,
                        double beta)
{
    MatchReport report;
    report.counts = counts;
    const auto column = [&](Sample sample) {
        MatchColumn c;
        c.figures = matchFigures(sample);
        c.llr = logLikelihoodRatio(sample, model, elo0, elo1);
        c.sample = std::move(sample);
        return c;
    };
    report.byGame = column(trinomial(counts.total));
    report.byPair = column(pentanomial(counts.pentanomial));
    report.bounds = sprtBounds(alpha, beta);
    const std::optional<double> &llr = counts.pairs() > 0 ? report.byPair.llr : report.byGame.llr;
    const bool validBounds = alpha > 0.0 && beta > 0.0 && alpha + beta < 1.0;
    if (llr && validBounds) report.verdict = verdict(*llr, report.bounds);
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

} // namespace headtohead
