// The two results exports, CSV and aligned text, written from the header texts and the rows' display
// texts as the table shows them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace resultsexport {

// Widths of the aligned-text columns, in code points.
inline constexpr std::array<int, 7> COLUMN_WIDTHS = {6, 35, 8, 8, 10, 8, 6};

// The CSV export is chosen by a lower-case ".csv" ending only; every other path gets aligned text.
bool isCsvPath(const QString &path);

// One record per line ending in CR LF (the last too), fields quoted only when they hold a comma, a
// double quote, a CR or an LF; UTF-8 without byte-order mark.
QByteArray csv(const QStringList &headers, const QList<QStringList> &rows);

// The header line, a line of hyphens as long as it, then one line per row: each text right-aligned in
// its column width (a longer text is written whole), joined by two blanks, LF after every line.
QByteArray alignedText(const QStringList &headers, const QList<QStringList> &rows);

// Writes `bytes` to `path` through a temporary file renamed over the target, so that a failure at
// any point leaves an earlier file as it was. Where the folder takes no temporary file but the file
// itself is writable, the file is written directly. Returns a null text on success, else the
// system's description of the failure.
QString writeExport(const QString &path, const QByteArray &bytes);

// The number of Unicode code points of `text` (a surrogate pair counts once).
qsizetype codePointCount(QStringView text);

} // namespace resultsexport
