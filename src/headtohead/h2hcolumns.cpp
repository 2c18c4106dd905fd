// Measuring the head-to-head tables' columns.
#include "headtohead/h2hcolumns.h"

#include "headtohead/h2hstats.h"

#include <QFontMetrics>

#include <algorithm>

namespace headtohead {

ColumnFit measureColumns(const HeadToHead &table, const QFont &cellFont, const QFont &crossHeaderFont,
                         const QFont &losHeaderFont)
{
    ColumnFit fit;
    const QFontMetrics metrics(cellFont);
    const int pad = ColumnFit::PAD;
    const QStringList &names = table.shownNames();
    const int n = table.engineCount();
    // Each name is measured once per font: the views and their headers mostly share one.
    std::vector<int> cellAdvance(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) cellAdvance[size_t(i)] = metrics.horizontalAdvance(names.at(i));
    const auto advances = [&](const QFont &font) {
        if (font == cellFont) return cellAdvance;
        const QFontMetrics other(font);
        std::vector<int> widths(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) widths[size_t(i)] = other.horizontalAdvance(names.at(i));
        return widths;
    };
    for (int advance : cellAdvance) fit.widestName = std::max(fit.widestName, advance);
    // The widest opponent cell: the most points and the most games of one pairing.
    const qint64 mostGames = std::max<qint64>(table.mostGamesAgainst(), 1);
    const QString widestCell = oneDecimal(double(mostGames)) + u'/' + QString::number(mostGames);
    fit.crossCell = metrics.horizontalAdvance(widestCell) + pad;
    fit.losCell = metrics.horizontalAdvance(QStringLiteral("100%")) + pad;
    fit.numberWidth =
        metrics.horizontalAdvance(QString::number(std::max<qint64>(table.largestNumber(), 1)) + QStringLiteral("00")) +
        pad / 2;
    // An opponent's heading is its name, cut with "…" beyond what its cells need or a short name's width.
    const int shortName = metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
    const std::vector<int> crossAdvance = advances(crossHeaderFont);
    const std::vector<int> losAdvance = losHeaderFont == crossHeaderFont ? crossAdvance : advances(losHeaderFont);
    const auto headings = [&](const QFont &font, const std::vector<int> &advance, int cell, std::vector<int> &widths,
                              QStringList &texts) {
        const QFontMetrics header(font);
        const int cap = std::max(cell, shortName);
        const bool sized = n <= ColumnFit::SIZED_UP_TO;
        if (sized) widths.reserve(size_t(n));
        texts.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QString &name = names.at(i);
            int width = cell;
            if (sized) {
                width = std::clamp(advance[size_t(i)] + pad, cell, cap);
                widths.push_back(width);
            }
            texts << (advance[size_t(i)] <= width - pad ? name : header.elidedText(name, Qt::ElideRight, width - pad));
        }
    };
    headings(crossHeaderFont, crossAdvance, fit.crossCell, fit.crossWidths, fit.crossHeadings);
    headings(losHeaderFont, losAdvance, fit.losCell, fit.losWidths, fit.losHeadings);
    return fit;
}

} // namespace headtohead
