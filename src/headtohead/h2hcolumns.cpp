// Measuring the head-to-head tables' columns.
#include "headtohead/h2hcolumns.h"

#include "headtohead/h2hstats.h"

#include <QFontMetrics>

#include <algorithm>

namespace headtohead {

Heading twoLineHeading(const QString &name, int advance, const QFontMetrics &metrics, int line)
{
    if (advance <= line) return {name, advance};
    // The longest start that fits, less the room elidedText keeps for its "…".
    const QString fits = metrics.elidedText(name, Qt::ElideRight, line);
    qsizetype cut = fits.endsWith(u'\u2026') ? fits.size() - 1 : fits.size();
    if (cut > 0 && cut < name.size() && name.at(cut - 1).isHighSurrogate()) --cut;
    if (cut <= 0) return {fits, metrics.horizontalAdvance(fits)};
    qsizetype restFrom = cut;
    const qsizetype blank = name.lastIndexOf(u' ', cut);
    if (blank > 0) {
        cut = blank;
        restFrom = blank + 1;
    }
    while (cut > 0 && name.at(cut - 1) == u' ') --cut;
    while (restFrom < name.size() && name.at(restFrom) == u' ') ++restFrom;
    const QString first = name.left(cut);
    QString second = name.mid(restFrom);
    // Cut in the middle: the end of a name (a version, a build) is what tells alike names apart.
    if (metrics.horizontalAdvance(second) > line) second = metrics.elidedText(second, Qt::ElideMiddle, line);
    return {first + u'\n' + second, std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second))};
}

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
    // An opponent's heading is its name over up to two lines, each as wide as its cells need or up to
    // HEADING_LINE_MOST.
    const std::vector<int> crossAdvance = advances(crossHeaderFont);
    const std::vector<int> losAdvance = losHeaderFont == crossHeaderFont ? crossAdvance : advances(losHeaderFont);
    const auto headings = [&](const QFont &font, const std::vector<int> &advance, int cell, std::vector<int> &widths,
                              QStringList &texts) {
        const QFontMetrics header(font);
        const int cap = std::max(cell, ColumnFit::HEADING_LINE_MOST + pad);
        const bool sized = n <= ColumnFit::SIZED_UP_TO;
        if (sized) widths.reserve(size_t(n));
        texts.reserve(n);
        for (int i = 0; i < n; ++i) {
            Heading heading = twoLineHeading(names.at(i), advance[size_t(i)], header, (sized ? cap : cell) - pad);
            if (sized) widths.push_back(std::clamp(heading.width + pad, cell, cap));
            texts << std::move(heading.text);
        }
    };
    headings(crossHeaderFont, crossAdvance, fit.crossCell, fit.crossWidths, fit.crossHeadings);
    headings(losHeaderFont, losAdvance, fit.losCell, fit.losWidths, fit.losHeadings);
    return fit;
}

} // namespace headtohead
