// Rows, cells and headers of the head-to-head tables.
#include "headtohead/h2htable.h"

#include "common/codepoint.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"

#include <QSet>

#include <cmath>

namespace headtohead {

namespace {
const QString kDash = QStringLiteral("—");
} // namespace

QString crossHeader(CrossColumn column)
{
    const CrossColumnSpec &spec = CROSS_COLUMNS[std::size_t(column)];
    return spec.headerKey ? i18n::tr(spec.headerKey) : QString::fromUtf16(spec.sign);
}

HeadToHead HeadToHead::build(const Tally &tally, const QList<RankingRecord> &ranking)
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
        h.rankedGames.push_back(engine.games);
    }
    h.rankedCount = int(h.rowNames.size());
    // Engines whose names show alike (bytes that are not UTF-8) share a row, as they share the ranking's.
    QSet<QString> others;
    for (const QString &name : tally.names())
        if (!rowOf.contains(name)) others.insert(name);
    QStringList sortedOthers(others.cbegin(), others.cend());
    codepoint::sort(sortedOthers);
    for (const QString &name : sortedOthers) {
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
        if (white == black) continue; // two engines of one row: no game against another
        h.totals[size_t(white)] += it.value();
        h.totals[size_t(black)] += it.value().reversed();
        h.scores[Tally::pairKey(white, black)] += it.value();
        h.scores[Tally::pairKey(black, white)] += it.value().reversed();
    }
    return h;
}

std::optional<qint64> HeadToHead::rankingGames(int row) const
{
    if (!isRanked(row)) return std::nullopt;
    return rankedGames[size_t(row)];
}

bool HeadToHead::gamesDiffer(int row) const
{
    const std::optional<qint64> ranked = rankingGames(row);
    return ranked && *ranked != total(row).games();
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
        case CrossColumn::Interval: {
            const std::optional<double> half = eloHalfWidth95(score);
            return half ? u'±' + oneDecimal(*half) : kDash;
        }
        case CrossColumn::Points: return oneDecimal(score.points());
        case CrossColumn::Games: return QString::number(score.games());
        case CrossColumn::Percent:
            return score.games() > 0 ? oneDecimal(100.0 * score.points() / double(score.games())) + u'%' : kDash;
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
    const int opponent = column - CROSS_FIXED;
    if (opponent < 0 || opponent == row || !met(row, opponent)) return QString();
    const Score s = against(row, opponent);
    return QStringLiteral("+%1 =%2 \u2212%3").arg(s.wins).arg(s.draws).arg(s.losses);
}

std::optional<double> HeadToHead::los(int row, int opponent) const
{
    if (row == opponent) return std::nullopt;
    const Score s = against(row, opponent);
    return superiority(s.wins, s.losses);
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
    return p ? QString::number(wholePercent(*p)) + u'%' : QString();
}

QStringList HeadToHead::crossHeaders() const
{
    QStringList headers;
    for (int c = 0; c < CROSS_FIXED; ++c) headers << crossHeader(CrossColumn(c));
    for (int i = 0; i < engineCount(); ++i) headers << QString::number(i + 1);
    return headers;
}

QStringList HeadToHead::losHeaders() const
{
    QStringList headers = {crossHeader(CrossColumn::Number), crossHeader(CrossColumn::Engine)};
    for (int i = 0; i < engineCount(); ++i) headers << QString::number(i + 1);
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
        bars.append(ChartBar{rowNames.at(r), elo, eloHalfWidth95(totals[size_t(r)])});
    }
    return bars;
}

} // namespace headtohead
