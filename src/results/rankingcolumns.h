// The seven columns of the ranking, left to right. The table, its headers, its sort, its context menu
// and both exports name a column by these, never by its number.
#pragma once

namespace ranking {

enum class Column { Rank, Engine, Elo, Error, Points, Games, Percent };

inline constexpr int COLUMN_COUNT = int(Column::Percent) + 1;

// The column's position in the table, counted from 0.
constexpr int index(Column column) { return int(column); }

} // namespace ranking
