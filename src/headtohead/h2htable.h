// The head-to-head tables as texts: the rows (ranked engines first, in the ranking's order, then the PGN's
// other engines in code-point order), the crosstable and likelihood-of-superiority cells, their headers in
// the current language, their sort keys and plain-number exports, and the chart's bars. Intervals and
// likelihoods come from the covariance of the ratings (ratingcovariance.h), attached once computed.
#pragma once

#include "headtohead/gamescan.h"
#include "headtohead/ratingcovariance.h"
#include "results/rankingrecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QVariant>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace headtohead {

// A ranked engine on the chart: its Elo from the ranking, the 95 % half-width from the covariance of the
// ratings, and its Elo in the previous ranking of the same PGN.
struct ChartBar {
    QString name;
    double elo = 0;
    std::optional<double> halfWidth;
    std::optional<double> previous;
};

// The crosstable's columns before the opponents, and the likelihood table's.
enum class CrossColumn { Number, Engine, Elo, Delta, Interval, Points, Games, Percent, Count };
enum class LosColumn { Number, Engine, Count };

struct CrossColumnSpec {
    CrossColumn column;
    const char *headerKey; // the catalogue key of the heading; null where the heading is `sign`
    const char16_t *sign;
    const char16_t *widest; // the widest text its cells hold, for the column's width; null: measured apart
};

inline constexpr std::array<CrossColumnSpec, int(CrossColumn::Count)> CROSS_COLUMNS = {{
    {CrossColumn::Number, nullptr, u"#", nullptr},
    {CrossColumn::Engine, "col_engine", nullptr, nullptr},
    {CrossColumn::Elo, nullptr, u"Elo", u"0000.0"},
    {CrossColumn::Delta, nullptr, u"Δ", u"\u2212000.0"},
    {CrossColumn::Interval, nullptr, u"±95", u"±000.0"},
    {CrossColumn::Points, "col_points", nullptr, nullptr},
    {CrossColumn::Games, "col_games", nullptr, nullptr},
    {CrossColumn::Percent, nullptr, u"%", u"100.0%"},
}};

constexpr bool crossColumnsInOrder()
{
    for (int c = 0; c < int(CrossColumn::Count); ++c) {
        const CrossColumnSpec &spec = CROSS_COLUMNS[std::size_t(c)];
        if (int(spec.column) != c || (spec.headerKey == nullptr) == (spec.sign == nullptr)) return false;
    }
    return true;
}
static_assert(crossColumnsInOrder(), "one entry per fixed column, in the enum's order, with a key or a sign");

// A fixed column's heading in the current language.
QString crossHeader(CrossColumn column);

class HeadToHead {
public:
    static constexpr int CROSS_FIXED = int(CrossColumn::Count);
    static constexpr int LOS_FIXED = int(LosColumn::Count);

    HeadToHead() = default;
    // `ranking` in its display order; a name ranked twice keeps its first row. `previous`: each engine's Elo
    // in the ranking before this one (of the same PGN), for the change column; empty without one.
    static HeadToHead build(const Tally &tally, const QList<RankingRecord> &ranking,
                            const QHash<QString, double> &previous = {});

    // What the covariance is computed from: the rows' Elo (ranked rows with a finite one) and their games.
    RatingInput ratingInput() const;
    // This table with the intervals and likelihoods of `covariance` (computed from ratingInput()).
    void setCovariance(std::shared_ptr<const RatingCovariance> covariance);
    bool hasCovariance() const { return bool(cov); }
    const RatingCovariance *covariance() const { return cov.get(); }
    // The pool of `row` (numbered from 0), or -1; the count of pools of two or more rated engines.
    int poolOf(int row) const;
    int poolCount() const;
    // Ranked engines without a counted game in the PGN.
    int rankedWithoutGames() const;
    // The Elo change since the previous ranking; none on the first ranking or for an engine new in it.
    std::optional<double> delta(int row) const;

    int engineCount() const { return int(rowNames.size()); }
    const QStringList &names() const { return rowNames; }
    bool isRanked(int row) const { return row < rankedCount; }
    int ranked() const { return rankedCount; }
    qint64 counted() const { return countedGames; }
    qint64 leftOut() const { return leftOutGames; }

    // All the games of `row`, and those of `row` against `opponent`, from `row`'s side.
    Score total(int row) const { return totals[size_t(row)]; }
    Score against(int row, int opponent) const;
    bool met(int row, int opponent) const;
    // The most games of one pairing.
    qint64 mostGamesAgainst() const { return mostGames; }

    int crossColumnCount() const { return CROSS_FIXED + engineCount(); }
    int losColumnCount() const { return LOS_FIXED + engineCount(); }
    QString crossCell(int row, int column) const;
    // Wins, draws and losses of an opponent cell ("+4 =5 −1"); the pool on "#" and the name; empty elsewhere.
    QString crossTip(int row, int column) const;
    QString losCell(int row, int column) const;
    // The likelihood that `row` is stronger than `opponent` from the covariance of the ratings; none on
    // the diagonal, across pools or before the covariance is attached. In a pool held whole it is a
    // lookup; in a larger one a solve of milliseconds (losIsCheap() says which).
    std::optional<double> los(int row, int opponent) const;
    bool losIsCheap(int row) const;
    // The likelihood from the direct games alone: none on the diagonal or without a decisive game.
    std::optional<double> directLos(int row, int opponent) const;
    // The direct games and their likelihood, as the likelihood cell's tooltip shows them.
    QString losTip(int row, int column) const;
    // The row's pool, as its "#" and name cells' tooltip shows it; empty outside a pool.
    QString poolTip(int row) const;
    // The likelihood cell's text for a probability ("97%"), or "" for none.
    static QString losText(const std::optional<double> &p);

    // The key a header click sorts by: a number (double) or a name (QString, code-point order); an
    // invalid variant for an empty cell, which sorts last.
    QVariant crossSortKey(int row, int column) const;
    QVariant losSortKey(int row, int column) const;

    // The exports for tools: fixed identifiers in the header, opponents by name, plain numbers.
    QStringList crossCsvHeaders() const;
    QList<QStringList> crossCsvRows() const;
    QStringList losCsvHeaders() const;
    // `likelihood` gives the likelihood of (row, opponent) as exported; by default the table's own, which in
    // a pool too large to hold whole costs a solve per cell.
    QList<QStringList> losCsvRows(const std::function<std::optional<double>(int, int)> &likelihood = {}) const;

    // Headers in the current language; the opponent columns are headed by the engines' names.
    QStringList crossHeaders() const;
    QStringList losHeaders() const;
    QList<QStringList> crossRows() const;
    QList<QStringList> losRows() const;

    // The ranked engines whose Elo is a finite number, in ranking order.
    QList<ChartBar> chartBars() const;

private:
    QStringList rowNames;
    std::vector<double> elos;                        // of the ranked rows
    std::vector<std::optional<double>> previousElos; // of the ranked rows
    int rankedCount = 0;
    std::vector<ColouredScore> colouredGames; // by row
    std::shared_ptr<const RatingCovariance> cov;
    std::vector<Score> totals;
    QHash<quint64, Score> scores; // (row, opponent) -> row's score, only for pairs that met
    qint64 countedGames = 0;
    qint64 leftOutGames = 0;
    qint64 mostGames = 0;
};

} // namespace headtohead
