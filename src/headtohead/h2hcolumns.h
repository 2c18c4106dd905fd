// The column widths and opponent headings of the head-to-head tables, measured from the texts they show.
// Measuring every name of a field of thousands takes a good part of a second, so it is done on the worker
// that builds the table, from copies of the views' fonts; the window only applies the result.
#pragma once

#include "headtohead/h2htable.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <vector>

namespace headtohead {

struct ColumnFit {
    // Up to this many engines each opponent column is sized to its heading; beyond, the default size
    // serves them all.
    static constexpr int SIZED_UP_TO = 400;
    // What a cell holds beyond its text.
    static constexpr int PAD = 18;

    // The engine column is as wide as its widest name or its heading, and at most NAME_MOST.
    static constexpr int NAME_MOST = 280;
    // An opponent's heading takes up to two lines of at most this width: as much of a name as the engine
    // column shows, so that names alike in their first words are told apart by their headings too.
    static constexpr int HEADING_LINE_MOST = NAME_MOST / 2;

    int widestName = 0;  // the widest shown name, without the padding; the heading is measured when shown
    int numberWidth = 0; // "#"
    int crossCell = 0;   // the default width of a crosstable opponent column
    int losCell = 0;     // the same in the likelihood table
    // Per opponent in table order; empty beyond SIZED_UP_TO engines.
    std::vector<int> crossWidths;
    std::vector<int> losWidths;
    // The opponents' headings: the name on one line when it fits its column, else over two lines (broken
    // at a blank where one fits), the second cut in its middle with "…" when still too long.
    QStringList crossHeadings;
    QStringList losHeadings;
};

// Measures `table`'s columns: `cellFont` is the tables' font, `crossHeaderFont` and `losHeaderFont` their
// header views'. Safe on any thread.
ColumnFit measureColumns(const HeadToHead &table, const QFont &cellFont, const QFont &crossHeaderFont,
                         const QFont &losHeaderFont);

// One heading: its text and the width of its widest line.
struct Heading {
    QString text;
    int width = 0;
};
// `name` (whose width in `metrics` is `advance`) as a heading of lines at most `line` pixels wide.
Heading twoLineHeading(const QString &name, int advance, const QFontMetrics &metrics, int line);

} // namespace headtohead
