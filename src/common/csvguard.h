// Keeping spreadsheet programs from running a CSV cell as a formula: engine names come from downloaded
// games, and a name such as =HYPERLINK(...) would otherwise be executed when the export is opened.
#pragma once

#include <QString>

namespace csvguard {

// True when `cell` is a plain decimal number: one optional sign, ASCII digits with an optional point and
// fraction (".5" and "5." count), an optional exponent. Such a cell is left alone, negative Elo included.
bool isNumber(QStringView cell);

// True when `cell` begins with '=', '+', '-', '@', a tab or a carriage return and is not a number.
bool needsGuard(QStringView cell);

// `cell` with a leading apostrophe when it needs the guard; any other cell unchanged. The apostrophe makes
// a spreadsheet read the cell as text.
QString guarded(const QString &cell);

} // namespace csvguard
