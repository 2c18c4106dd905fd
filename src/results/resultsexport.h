// The two results exports, CSV and aligned text, written from the header texts and the rows' display
// texts as the table shows them.
#pragma once

#include "results/rankingcolumns.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace resultsexport {

// A column's width in the aligned-text export, in code points.
constexpr int alignedWidth(ranking::Column column) { return ranking::columnInfo(column).exportWidth; }

// The CSV export is chosen by a lower-case ".csv" ending only; every other path gets aligned text.
bool isCsvPath(const QString &path);

// One record per line ending in CR LF (the last too), fields quoted only when they hold a comma, a
// double quote, a CR or an LF; UTF-8 without byte-order mark. A cell a spreadsheet would run as a
// formula gets a leading apostrophe first (csvguard::guarded).
QByteArray csv(const QStringList &headers, const QList<QStringList> &rows);
// One record of that CSV with its CR LF, UTF-8: csv() is the header's record followed by each row's, so
// a long export can be written a record at a time.
QByteArray csvRecord(const QStringList &fields);

// The header line, a line of hyphens as long as it, then one line per row: each text right-aligned in
// its column width (a longer text is written whole), joined by two blanks, LF after every line.
QByteArray alignedText(const QStringList &headers, const QList<QStringList> &rows);

// The number of Unicode code points of `text` (a surrogate pair counts once).
qsizetype codePointCount(QStringView text);

} // namespace resultsexport
