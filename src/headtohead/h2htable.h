// The head-to-head tables as texts: the rows (ranked engines first, in the ranking's order, then the PGN's
// other engines in code-point order), the crosstable and likelihood-of-superiority cells, their headers in
// the current language, and the chart's bars.
#pragma once

#include "headtohead/gamescan.h"
#include "results/rankingrecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace headtohead {

// A ranked engine on the chart: its Elo from the ranking and the 95 % half-width from the games.
struct ChartBar {
    QString name;
    double elo = 0;
    std::optional<double> halfWidth;
};

// The crosstable's columns before the opponents, and the likelihood table's.
enum class CrossColumn { Number, Engine, Elo, Interval, Points, Games, Percent, Count };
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
    // `ranking` in its display order; a name ranked twice keeps its first row.
    static HeadToHead build(const Tally &tally, const QList<RankingRecord> &ranking);

    int engineCount() const { return int(rowNames.size()); }
    const QStringList &names() const { return rowNames; }
    bool isRanked(int row) const { return row < rankedCount; }
    int ranked() const { return rankedCount; }
    qint64 counted() const { return countedGames; }
    qint64 leftOut() const { return leftOutGames; }

    // The games the ranking gives a ranked row; none for the PGN's other engines.
    std::optional<qint64> rankingGames(int row) const;
    // A ranked row whose games in the PGN are not the ranking's (another calculator may read the PGN
    // otherwise, or the PGN changed since the ranking).
    bool gamesDiffer(int row) const;

    // All the games of `row`, and those of `row` against `opponent`, from `row`'s side.
    Score total(int row) const { return totals[size_t(row)]; }
    Score against(int row, int opponent) const;
    bool met(int row, int opponent) const;

    int crossColumnCount() const { return CROSS_FIXED + engineCount(); }
    int losColumnCount() const { return LOS_FIXED + engineCount(); }
    QString crossCell(int row, int column) const;
    // Wins, draws and losses of an opponent cell ("+4 =5 −1"); empty elsewhere.
    QString crossTip(int row, int column) const;
    QString losCell(int row, int column) const;
    // The likelihood that `row` is stronger than `opponent`; none on the diagonal or without decisive game.
    std::optional<double> los(int row, int opponent) const;

    // Headers in the current language.
    QStringList crossHeaders() const;
    QStringList losHeaders() const;
    QList<QStringList> crossRows() const;
    QList<QStringList> losRows() const;

    // The ranked engines whose Elo is a finite number, in ranking order.
    QList<ChartBar> chartBars() const;

private:
    QStringList rowNames;
    std::vector<double> elos;        // of the ranked rows
    std::vector<qint64> rankedGames; // of the ranked rows, as the ranking gives them
    int rankedCount = 0;
    std::vector<Score> totals;
    QHash<quint64, Score> scores; // (row, opponent) -> row's score, only for pairs that met
    qint64 countedGames = 0;
    qint64 leftOutGames = 0;
};

} // namespace headtohead
