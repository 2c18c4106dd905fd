// The formula guard of the CSV exports.
#include "common/csvguard.h"

namespace csvguard {

namespace {
// Decides whether a cell's text could start a formula and prefixes only such cells: guarded() asks
// needsGuard(), which consults isNumber() so that signed numbers stay bare.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

bool isNumber(QStringView cell)
{
    qsizetype i = 0;
    const qsizetype n = cell.size();
    if (i < n && (cell[i] == u'+' || cell[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(cell[i])) ++i, ++digits;
    if (i < n && cell[i] == u'.') {
        ++i;
        while (i < n && isDigit(cell[i])) ++i, ++digits;
    }
    // Digits on both sides of the point share one count, so ".5" and "5." pass while "-" or "."
    // alone fails.
    if (digits == 0) return false;
    if (i < n && (cell[i] == u'e' || cell[i] == u'E')) {
        ++i;
        if (i < n && (cell[i] == u'+' || cell[i] == u'-')) ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(cell[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    // Leftover text means no number: "-1+2" stops at the second sign and gets the guard, while
    // "-12.5" is consumed whole.
    return i == n;
}

bool needsGuard(QStringView cell)
{
    if (cell.isEmpty()) return false;
    const QChar first = cell.front();
    const bool risky =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    return risky && !isNumber(cell);
}

QString guarded(const QString &cell) { return needsGuard(cell) ? u'\'' + cell : cell; }

} // namespace csvguard
