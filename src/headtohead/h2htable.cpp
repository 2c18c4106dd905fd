// Rows, cells and headers of the head-to-head tables.
#include "headtohead/h2htable.h"

#include "common/codepoint.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace headtohead {

namespace {
const QString kDash = QStringLiteral("—");

// A plain number for the exports: as many decimals as given, '-' as the sign, never "-0.0".
QString plain(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(u'-') && text.toDouble() == 0.0) text.remove(0, 1);
    return text;
}
} // namespace

QString crossHeader(CrossColumn column)
{
    const CrossColumnSpec &spec = CROSS_COLUMNS[std::size_t(column)];
    return spec.headerKey ? i18n::tr(spec.headerKey) : QString::fromUtf16(spec.sign);
}

HeadToHead HeadToHead::build(const Tally &tally, const QList<RankingRecord> &ranking,
                             const QHash<QString, double> &previous)
{
    HeadToHead h;
    h.countedGames = tally.counted;
    h.leftOutGames = tally.leftOut;
    QHash<QString, int> rowOf;
    for (const RankingRecord &engine : ranking) {
        if (rowOf.contains(engine.name)) continue;
        rowOf.insert(engine.name, int(h.rowNames.size()));
        h.rowNames << engine.name;
        h.elos.push_back(engine.elo);
        const auto before = previous.constFind(engine.name);
        h.previousElos.push_back(before != previous.cend() ? std::optional<double>(*before) : std::nullopt);
    }
    h.rankedCount = int(h.rowNames.size());
    QStringList others;
    for (const QString &name : tally.names())
        if (!rowOf.contains(name)) others << name;
    codepoint::sort(others);
    for (const QString &name : others) {
        rowOf.insert(name, int(h.rowNames.size()));
        h.rowNames << name;
    }

    h.totals.assign(size_t(h.rowNames.size()), Score());
    std::vector<int> rowOfId;
    rowOfId.reserve(size_t(tally.names().size()));
    for (const QString &name : tally.names()) rowOfId.push_back(rowOf.value(name));
    for (auto it = tally.pairs().cbegin(); it != tally.pairs().cend(); ++it) {
        const int white = rowOfId[size_t(it.key() >> 32)];
        const int black = rowOfId[size_t(it.key() & 0xFFFFFFFFu)];
        h.totals[size_t(white)] += it.value();
        h.totals[size_t(black)] += it.value().reversed();
        h.scores[Tally::pairKey(white, black)] += it.value();
        h.scores[Tally::pairKey(black, white)] += it.value().reversed();
        h.colouredGames.push_back(ColouredScore{white, black, it.value()});
    }
    for (const Score &s : std::as_const(h.scores)) h.mostGames = std::max(h.mostGames, s.games());
    return h;
}

RatingInput HeadToHead::ratingInput() const
{
    RatingInput input;
    input.elo.assign(size_t(engineCount()), std::nullopt);
    for (int r = 0; r < rankedCount; ++r)
        if (std::isfinite(elos[size_t(r)])) input.elo[size_t(r)] = elos[size_t(r)];
    input.games = colouredGames;
    std::sort(input.games.begin(), input.games.end(), [](const ColouredScore &x, const ColouredScore &y) {
        return x.white != y.white ? x.white < y.white : x.black < y.black;
    });
    return input;
}

void HeadToHead::setCovariance(std::shared_ptr<const RatingCovariance> covariance) { cov = std::move(covariance); }

int HeadToHead::poolOf(int row) const { return cov && row < cov->engineCount() ? cov->poolOf(row) : -1; }

int HeadToHead::poolCount() const { return cov ? cov->poolCount() : 0; }

int HeadToHead::rankedWithoutGames() const
{
    int n = 0;
    for (int r = 0; r < rankedCount; ++r)
        if (totals[size_t(r)].games() == 0) ++n;
    return n;
}

std::optional<double> HeadToHead::delta(int row) const
{
    if (!isRanked(row) || !previousElos[size_t(row)] || !std::isfinite(elos[size_t(row)])) return std::nullopt;
    return elos[size_t(row)] - *previousElos[size_t(row)];
}

Score HeadToHead::against(int row, int opponent) const { return scores.value(Tally::pairKey(row, opponent)); }

bool HeadToHead::met(int row, int opponent) const { return scores.contains(Tally::pairKey(row, opponent)); }

QString HeadToHead::crossCell(int row, int column) const
{
    const Score score = total(row);
    if (column < CROSS_FIXED) {
        switch (CrossColumn(column)) {
        case CrossColumn::Number: return QString::number(row + 1);
        case CrossColumn::Engine: return rowNames.at(row);
        case CrossColumn::Elo: return isRanked(row) ? oneDecimal(elos[size_t(row)]) : kDash;
        case CrossColumn::Delta: {
            const std::optional<double> d = delta(row);
            if (!d) return kDash;
            const QString text = oneDecimal(std::abs(*d));
            if (text == u"0.0") return text;
            return (*d > 0 ? u'+' : u'\u2212') + text;
        }
        case CrossColumn::Interval: {
            const std::optional<double> half = cov && row < cov->engineCount() ? cov->halfWidth95(row) : std::nullopt;
            return half ? u'±' + oneDecimal(*half) : kDash;
        }
        case CrossColumn::Points: return oneDecimal(score.points());
        case CrossColumn::Games: return QString::number(score.games());
        case CrossColumn::Percent: {
            const QString percent = pointsPercent(score);
            return percent.isNull() ? kDash : percent;
        }
        case CrossColumn::Count: break;
        }
    }
    const int opponent = column - CROSS_FIXED;
    if (opponent == row) return kDash;
    if (!met(row, opponent)) return QString();
    const Score s = against(row, opponent);
    return oneDecimal(s.points()) + u'/' + QString::number(s.games());
}

QString HeadToHead::crossTip(int row, int column) const
{
    if (column == int(CrossColumn::Number) || column == int(CrossColumn::Engine)) return poolTip(row);
    const int opponent = column - CROSS_FIXED;
    if (opponent < 0 || opponent == row || !met(row, opponent)) return QString();
    const Score s = against(row, opponent);
    return QStringLiteral("+%1 =%2 \u2212%3").arg(s.wins).arg(s.draws).arg(s.losses);
}

std::optional<double> HeadToHead::los(int row, int opponent) const
{
    if (row == opponent || !cov || row >= cov->engineCount() || opponent >= cov->engineCount()) return std::nullopt;
    return cov->superiority(row, opponent);
}

bool HeadToHead::losIsCheap(int row) const
{
    const int pool = poolOf(row);
    return pool < 0 || cov->poolIsDense(pool) || cov->poolWithoutCovariance(pool);
}

std::optional<double> HeadToHead::directLos(int row, int opponent) const
{
    if (row == opponent) return std::nullopt;
    const Score s = against(row, opponent);
    return superiority(s.wins, s.losses);
}

QString HeadToHead::losText(const std::optional<double> &p)
{
    return p ? QString::number(wholePercent(*p)) + u'%' : QString();
}

QString HeadToHead::losTip(int row, int column) const
{
    const int opponent = column - LOS_FIXED;
    if (opponent < 0) return poolTip(row);
    if (opponent == row || !met(row, opponent)) return QString();
    const Score s = against(row, opponent);
    const QString games = QStringLiteral("+%1 =%2 \u2212%3").arg(s.wins).arg(s.draws).arg(s.losses);
    const std::optional<double> direct = directLos(row, opponent);
    return direct ? games + QStringLiteral(" \u00b7 ") + i18n::tr("tip_h2h_direct", {{"n", losText(direct)}}) : games;
}

QString HeadToHead::poolTip(int row) const
{
    const int pool = poolOf(row);
    return pool < 0 ? QString() : i18n::tr("tip_h2h_pool", {{"n", pool + 1}});
}

QString HeadToHead::losCell(int row, int column) const
{
    if (column < LOS_FIXED) {
        switch (LosColumn(column)) {
        case LosColumn::Number: return QString::number(row + 1);
        case LosColumn::Engine: return rowNames.at(row);
        case LosColumn::Count: break;
        }
    }
    const int opponent = column - LOS_FIXED;
    if (opponent == row) return kDash;
    const std::optional<double> p = los(row, opponent);
    return p ? losText(p) : kDash;
}

QVariant HeadToHead::crossSortKey(int row, int column) const
{
    if (column >= CROSS_FIXED) {
        const int opponent = column - CROSS_FIXED;
        if (opponent == row || !met(row, opponent)) return {};
        return against(row, opponent).points();
    }
    const Score score = total(row);
    switch (CrossColumn(column)) {
    case CrossColumn::Number: return double(row + 1);
    case CrossColumn::Engine: return rowNames.at(row);
    case CrossColumn::Elo:
        return isRanked(row) && std::isfinite(elos[size_t(row)]) ? QVariant(elos[size_t(row)]) : QVariant();
    case CrossColumn::Delta: {
        const std::optional<double> d = delta(row);
        return d ? QVariant(*d) : QVariant();
    }
    case CrossColumn::Interval: {
        const std::optional<double> half = cov && row < cov->engineCount() ? cov->halfWidth95(row) : std::nullopt;
        return half ? QVariant(*half) : QVariant();
    }
    case CrossColumn::Points: return score.points();
    case CrossColumn::Games: return double(score.games());
    case CrossColumn::Percent: return score.games() > 0 ? QVariant(score.points() / double(score.games())) : QVariant();
    case CrossColumn::Count: break;
    }
    return {};
}

QVariant HeadToHead::losSortKey(int row, int column) const
{
    if (column == int(LosColumn::Number)) return double(row + 1);
    if (column == int(LosColumn::Engine)) return rowNames.at(row);
    const std::optional<double> p = los(row, column - LOS_FIXED);
    return p ? QVariant(*p) : QVariant();
}

QStringList HeadToHead::crossCsvHeaders() const
{
    QStringList headers = {QStringLiteral("rank"),  QStringLiteral("engine"), QStringLiteral("elo"),
                           QStringLiteral("delta"), QStringLiteral("ci95"),   QStringLiteral("points"),
                           QStringLiteral("games"), QStringLiteral("score"),  QStringLiteral("wins"),
                           QStringLiteral("draws"), QStringLiteral("losses")};
    headers << rowNames;
    return headers;
}

QList<QStringList> HeadToHead::crossCsvRows() const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) {
        const Score score = total(r);
        const bool rated = isRanked(r) && std::isfinite(elos[size_t(r)]);
        const std::optional<double> d = delta(r);
        const std::optional<double> half = cov && r < cov->engineCount() ? cov->halfWidth95(r) : std::nullopt;
        QStringList cells = {QString::number(r + 1),
                             rowNames.at(r),
                             rated ? plain(elos[size_t(r)], 1) : QString(),
                             d ? plain(*d, 1) : QString(),
                             half ? plain(*half, 1) : QString(),
                             plain(score.points(), 1),
                             QString::number(score.games()),
                             score.games() > 0 ? plain(100.0 * score.points() / double(score.games()), 1) : QString(),
                             QString::number(score.wins),
                             QString::number(score.draws),
                             QString::number(score.losses)};
        for (int o = 0; o < engineCount(); ++o)
            cells << (o != r && met(r, o) ? plain(against(r, o).points(), 1) : QString());
        rows << cells;
    }
    return rows;
}

QStringList HeadToHead::losCsvHeaders() const
{
    QStringList headers = {QStringLiteral("rank"), QStringLiteral("engine")};
    headers << rowNames;
    return headers;
}

QList<QStringList> HeadToHead::losCsvRows(const std::function<std::optional<double>(int, int)> &likelihood) const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) {
        QStringList cells = {QString::number(r + 1), rowNames.at(r)};
        for (int o = 0; o < engineCount(); ++o) {
            const std::optional<double> p = likelihood ? likelihood(r, o) : los(r, o);
            cells << (p ? QString::number(wholePercent(*p)) : QString());
        }
        rows << cells;
    }
    return rows;
}

QStringList HeadToHead::crossHeaders() const
{
    QStringList headers;
    for (int c = 0; c < CROSS_FIXED; ++c) headers << crossHeader(CrossColumn(c));
    headers << rowNames;
    return headers;
}

QStringList HeadToHead::losHeaders() const
{
    QStringList headers = {crossHeader(CrossColumn::Number), crossHeader(CrossColumn::Engine)};
    headers << rowNames;
    return headers;
}

QList<QStringList> HeadToHead::crossRows() const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) {
        QStringList cells;
        cells.reserve(crossColumnCount());
        for (int c = 0; c < crossColumnCount(); ++c) cells << crossCell(r, c);
        rows << cells;
    }
    return rows;
}

QList<QStringList> HeadToHead::losRows() const
{
    QList<QStringList> rows;
    rows.reserve(engineCount());
    for (int r = 0; r < engineCount(); ++r) {
        QStringList cells;
        cells.reserve(losColumnCount());
        for (int c = 0; c < losColumnCount(); ++c) cells << losCell(r, c);
        rows << cells;
    }
    return rows;
}

QList<ChartBar> HeadToHead::chartBars() const
{
    QList<ChartBar> bars;
    for (int r = 0; r < rankedCount; ++r) {
        const double elo = elos[size_t(r)];
        if (!std::isfinite(elo)) continue;
        const std::optional<double> half = cov && r < cov->engineCount() ? cov->halfWidth95(r) : std::nullopt;
        bars.append(ChartBar{rowNames.at(r), elo, half, previousElos[size_t(r)]});
    }
    return bars;
}

} // namespace headtohead
