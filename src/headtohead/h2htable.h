// The head-to-head tables as texts: the rows (ranked engines first, in the ranking's order, then the PGN's
// other engines in code-point order), the crosstable and likelihood-of-superiority cells, their headers in
// the current language, their sort keys and plain-number exports, and the chart's bars. Intervals and
// likelihoods come from the covariance of the ratings (ratingcovariance.h), attached once computed.
#pragma once

#include "headtohead/gamescan.h"
#include "headtohead/ratingcovariance.h"
#include "results/rankingrecord.h"

#include <QByteArray>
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

// The most characters of a name that the tables, their headers and the chart show.
inline constexpr qsizetype SHOWN_NAME_LENGTH = 200;
// `name` as shown: cut after SHOWN_NAME_LENGTH code points with "…" when longer (never inside a
// surrogate pair), else unchanged.
QString shownName(const QString &name);
// The most characters of a name that a tooltip shows: a tip of megabytes would take seconds to lay out.
inline constexpr qsizetype TIP_NAME_LENGTH = 4096;
// `name` for a tooltip: whole up to TIP_NAME_LENGTH code points, else cut there with "…".
QString tipName(const QString &name);

// A ranked engine on the chart: its Elo from the ranking, the 95 % half-width from the covariance of the
// ratings, and its Elo in the previous ranking of the same PGN.
struct ChartBar {
    QString name; // as shown
    QString fullName;
    double elo = 0;
    std::optional<double> halfWidth;
    std::optional<double> previous;
    bool anchor = false; // its Elo fixed by the ranking: no interval
};

// The crosstable's columns before the opponents, and the likelihood table's.
enum class CrossColumn { Number, Engine, Elo, Delta, Interval, Points, Games, Percent, Count };
enum class LosColumn { Number, Engine, Count };

struct CrossColumnInfo {
    CrossColumn column;
    const char *headerKey; // the catalogue key of the heading; null where the heading is `sign`
    const char16_t *sign;
    const char16_t *widest; // the widest text its cells hold, for the column's width; null: measured apart
};

inline constexpr std::array<CrossColumnInfo, int(CrossColumn::Count)> CROSS_COLUMNS = {{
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
        const CrossColumnInfo &info = CROSS_COLUMNS[std::size_t(c)];
        if (int(info.column) != c || (info.headerKey == nullptr) == (info.sign == nullptr)) return false;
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
    // Takes `previous` as build() does, for a table built before the previous ranking was known.
    void setPrevious(const QHash<QString, double> &previous);

    // What the covariance is computed from: the rows' Elo (ranked rows with a finite one) and their games.
    RatingInput ratingInput() const;
    // This table with the intervals and likelihoods of `covariance` (computed from ratingInput()).
    void setCovariance(std::shared_ptr<const RatingCovariance> covariance);
    bool hasCovariance() const { return bool(cov); }
    const RatingCovariance *covariance() const { return cov.get(); }
    // The pool of `row` (numbered from 0), or -1; the count of pools of two or more rated engines.
    int poolOf(int row) const;
    int poolCount() const;
    // The pools whose intervals are relative to their anchors.
    int anchoredPoolCount() const;
    // A ranked row whose Elo the ranking's anchors fixed: it shows "anchor" for its interval.
    bool isAnchor(int row) const { return row < rankedCount && anchoredRows[size_t(row)]; }
    // Ranked engines without a counted game in the PGN.
    int rankedWithoutGames() const;
    // The Elo change since the previous ranking; none on the first ranking or for an engine new in it.
    std::optional<double> delta(int row) const;

    int engineCount() const { return int(rowNames.size()); }
    // The number in the row's "#" cell and its export's rank, whatever the order shown: a ranked row's
    // rank in the ranking, and for the PGN's other engines, in their order, the numbers after the
    // highest rank.
    qint64 number(int row) const { return numbers[size_t(row)]; }
    // The largest of those numbers, 0 without rows: what the "#" column must find room for.
    qint64 largestNumber() const;
    const QStringList &names() const { return rowNames; }
    // The names as the tables show them (shownName()).
    const QStringList &shownNames() const { return rowShownNames; }
    bool isRanked(int row) const { return row < rankedCount; }
    // A ranked row's Elo when it is a finite number; none otherwise.
    std::optional<double> ratedElo(int row) const;
    // The ranked rows with a finite Elo: the engines the covariance and the chart take.
    int ratedCount() const;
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
    // The direct games and the likelihood from them alone (none without a decisive game), as the
    // likelihood cell's tooltip shows them.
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
    // One record of those exports with the rows in a shown order, for an export written a row at a time:
    // its rank is the row's number(), `order` the table row of each shown place and `position` its
    // inverse (both empty: the table's order). The crosstable's record is made in one pass over the
    // opponents met.
    QStringList crossCsvRow(int row, const std::vector<int> &position) const;
    QStringList losCsvRow(int row, const std::vector<int> &order,
                          const std::function<std::optional<double>(int, int)> &likelihood = {}) const;

    // What the byte writers of those exports share over one export: the shown order (the table row of each
    // shown place; empty: the table's order), its inverse, and each name as its CSV field.
    struct CsvLayout {
        std::vector<int> order;
        std::vector<int> position;
        std::vector<QByteArray> nameFields;
    };
    CsvLayout csvLayout(std::vector<int> order) const;
    // The records of those exports appended to `out` as CSV bytes, without a string per cell: the bytes of
    // resultsexport::csvRecord() of the headers in the shown order, and of crossCsvRow() or losCsvRow() of
    // the row shown at `shown` (from 0).
    void appendCrossCsvHeader(QByteArray &out, const CsvLayout &layout) const;
    void appendCrossCsvRecord(QByteArray &out, const CsvLayout &layout, int shown) const;
    void appendLosCsvHeader(QByteArray &out, const CsvLayout &layout) const;
    void appendLosCsvRecord(QByteArray &out, const CsvLayout &layout, int shown,
                            const std::function<std::optional<double>(int, int)> &likelihood = {}) const;

    // Headers in the current language; the opponent columns are headed by the engines' names as shown.
    QStringList crossHeaders() const;
    QStringList losHeaders() const;
    // One row's cells, as crossCell() and losCell() give them; the crosstable's made in one pass over the
    // opponents `row` met (the others are empty).
    QStringList crossRow(int row) const;
    QStringList losRow(int row) const;
    // Every row at once, for the tests; the exports write row by row.
    QList<QStringList> crossRows() const;
    QList<QStringList> losRows() const;

    // The ranked engines whose Elo is a finite number, in ranking order.
    QList<ChartBar> chartBars() const;

private:
    struct Meeting {
        int opponent;
        Score score; // from the row's side
    };
    const Meeting *meeting(int row, int opponent) const;
    // The 95 % half-width of the row's Elo once the covariance is attached; none before or outside a pool.
    std::optional<double> halfWidth(int row) const;

    QStringList rowNames;
    QStringList rowShownNames;
    std::vector<qint64> numbers;
    std::vector<double> elos;                        // of the ranked rows
    std::vector<std::optional<double>> previousElos; // of the ranked rows
    std::vector<qint64> rankedGames;                 // of the ranked rows, as the ranking gives them
    std::vector<char> anchoredRows;                  // of the ranked rows
    double whiteAdvantage = 0.0;                     // the ranking's
    int rankedCount = 0;
    // The games by pair and by row are the bulk of a large field's table, and a copy (the same table with its
    // covariance) holds the same: shared between copies, never changed once built.
    std::shared_ptr<const std::vector<ColouredScore>> colouredGames =
        std::make_shared<const std::vector<ColouredScore>>(); // in (white, black) order
    std::shared_ptr<const RatingCovariance> cov;
    std::vector<Score> totals;
    // Per row, the opponents it met in increasing order: meetings[rowStart[r], rowEnd[r]).
    std::vector<qint64> rowStart;
    std::vector<qint64> rowEnd;
    std::shared_ptr<const std::vector<Meeting>> meetings = std::make_shared<const std::vector<Meeting>>();
    qint64 countedGames = 0;
    qint64 leftOutGames = 0;
    qint64 mostGames = 0;
};

} // namespace headtohead
