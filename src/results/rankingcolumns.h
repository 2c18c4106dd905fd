// The columns of the ranking, left to right, and the one table that describes them: heading, width in
// the aligned-text export, alignment. The table, its headers, its sort, its context menu and both
// exports name a column by these, never by its number.
#pragma once

#include <array>
#include <cstddef>

namespace ranking {

enum class Column { Rank, Engine, Elo, Error, Points, Games, Percent, Count };

inline constexpr int COLUMN_COUNT = int(Column::Count);

// The column's position in the table, counted from 0.
constexpr int index(Column column) { return int(column); }

struct ColumnInfo {
    Column column;
    const char *headerKey; // the catalogue key of the heading; null where the heading is `sign`
    const char16_t *sign;
    int exportWidth; // in code points, in the aligned-text export
    bool alignLeft;  // else centred
};

inline constexpr std::array<ColumnInfo, COLUMN_COUNT> COLUMNS = {{
    {Column::Rank, nullptr, u"#", 6, false},
    {Column::Engine, "col_engine", nullptr, 35, true},
    {Column::Elo, nullptr, u"Elo", 8, false},
    {Column::Error, nullptr, u"±", 8, false},
    {Column::Points, "col_points", nullptr, 10, false},
    {Column::Games, "col_games", nullptr, 8, false},
    {Column::Percent, nullptr, u"%", 6, false},
}};

constexpr bool columnsInOrder()
{
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        const ColumnInfo &info = COLUMNS[std::size_t(c)];
        if (index(info.column) != c || (info.headerKey == nullptr) == (info.sign == nullptr)) return false;
    }
    return true;
}
static_assert(columnsInOrder(), "one entry per column, in the enum's order, with a key or a sign");

constexpr const ColumnInfo &columnInfo(Column column) { return COLUMNS[std::size_t(index(column))]; }

} // namespace ranking
