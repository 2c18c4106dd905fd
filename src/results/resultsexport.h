// The two results exports, CSV and aligned text, written from the header texts and the rows' display
// texts as the table shows them.
#pragma once

#include "results/rankingcolumns.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QIODevice;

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
// Appends `cell` to `out` as one field of that CSV: guarded, quoted when it must be, UTF-8; nothing for an
// empty cell. A plain ASCII cell, as numbers and most names are, is copied without a string made.
void appendCsvField(QByteArray &out, const QString &cell);
// Writes `count` records to `out` as they are made, `record(bytes, i)` appending the i-th to `bytes`, in
// pieces of about a megabyte. Stops, writing nothing more, once `stop` is set. Gives the device's
// description of a failed write, else a null string.
QString writeRecords(QIODevice &out, int count, const std::function<void(QByteArray &, int)> &record,
                     const std::atomic<bool> &stop);

// The header line, a line of hyphens as long as it, then one line per row: each text right-aligned in
// its column width (a longer text is written whole), joined by two blanks, LF after every line.
QByteArray alignedText(const QStringList &headers, const QList<QStringList> &rows);

// The number of Unicode code points of `text` (a surrogate pair counts once).
qsizetype codePointCount(QStringView text);

} // namespace resultsexport
