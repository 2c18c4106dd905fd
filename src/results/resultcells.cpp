// The texts, keys and colours of the ranking table's cells; headings and alignment from the column table.
#include "results/resultcells.h"

#include "common/novalue.h"
#include "i18n/catalogue.h"

namespace resultcells {

namespace {
QString oneDecimal(double value)
{
    // QString::number is locale-independent and 'f' never switches to an exponent.
    return QString::number(value, 'f', 1);
}
} // namespace

QString headerText(ranking::Column column)
{
    const ranking::ColumnInfo &info = ranking::columnInfo(column);
    // The column table's static_assert guarantees that exactly one of headerKey and sign is set,
    // so sign is not null here.
    return info.headerKey ? i18n::tr(info.headerKey) : QString::fromUtf16(info.sign);
}

QStringList headerTexts()
{
    QStringList texts;
    for (int c = 0; c < ranking::COLUMN_COUNT; ++c) texts << headerText(ranking::Column(c));
    return texts;
}

Row rowFor(const ResultRecord &r, qsizetype position)
{
    // The rank decides, not the position, so tied ranks can give more than three gold rows.
    const bool top3 = r.rank <= 3;
    const Foreground normal = top3 ? Foreground::Top3 : Foreground::Norm;
    // Dim wins over gold: a leader with an Elo of 0 is dim. The unrounded key is tested, so 0.04
    // shows as 0.0 but keeps the normal colour.
    const auto real = [normal](double key) { return key <= 0.0 ? Foreground::Med : normal; };

    const std::optional<double> sigma = ratingtext::computeError(r.pts, r.played);
    // 7.5 points from 10 games give ±54.8; 10 from 10 have no estimate, so the cell gets key 0 and
    // is dim.
    const double sigmaKey = sigma.value_or(0.0);
    const QString sigmaText = sigma ? QStringLiteral("±") + oneDecimal(*sigma) : novalue::TEXT;

    Row row;
    // Position 0 is the first row, hence Odd for even positions.
    row.background = top3 ? Background::Top3 : position % 2 == 0 ? Background::Odd : Background::Even;
    using ranking::Column;
    const auto put = [&row](Column column, QString text, QVariant key, Foreground foreground) {
        const Qt::Alignment alignment =
            ranking::columnInfo(column).alignLeft ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter);
        row.cells[size_t(ranking::index(column))] = {std::move(text), std::move(key), alignment, foreground};
    };
    put(Column::Rank, QString::number(r.rank), QVariant(r.rank), normal);
    // The same key in every row: names tie when compared by key.
    put(Column::Engine, r.name, QVariant(0), normal);
    put(Column::Elo, oneDecimal(r.elo), QVariant(r.elo), real(r.elo));
    put(Column::Error, sigmaText, QVariant(sigmaKey), real(sigmaKey));
    put(Column::Points, oneDecimal(r.pts), QVariant(r.pts), real(r.pts));
    put(Column::Games, QString::number(r.played), QVariant(r.played), normal);
    put(Column::Percent, QString::number(r.pct) + u'%', QVariant(r.pct), normal);
    return row;
}

QString backgroundColour(Background background)
{
    switch (background) {
    case Background::Top3: return BG_TOP3;
    case Background::Odd: return BG_ODD;
    case Background::Even: return BG_EVEN;
    }
    // Reached only by a value outside the enum.
    return BG_ODD;
}

} // namespace resultcells
