// The texts, keys and colours of the ranking table's cells.
#include "results/resultcells.h"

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
    using ranking::Column;
    switch (column) {
    case Column::Rank: return QStringLiteral("#");
    case Column::Engine: return i18n::tr("col_engine");
    case Column::Elo: return QStringLiteral("Elo");
    case Column::Error: return QStringLiteral("±");
    case Column::Points: return i18n::tr("col_points");
    case Column::Games: return i18n::tr("col_games");
    case Column::Percent: return QStringLiteral("%");
    }
    return QString();
}

QStringList headerTexts()
{
    QStringList texts;
    for (int c = 0; c < ranking::COLUMN_COUNT; ++c) texts << headerText(ranking::Column(c));
    return texts;
}

Row rowFor(const ResultRecord &r, qsizetype position)
{
    const bool top3 = r.rank <= 3;
    const Foreground normal = top3 ? Foreground::Top3 : Foreground::Norm;
    const auto real = [normal](double key) { return key <= 0.0 ? Foreground::Med : normal; };
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    const std::optional<double> sigma = ratingtext::computeError(r.pts, r.played);
    const double sigmaKey = sigma.value_or(0.0);
    const QString sigmaText = sigma ? QStringLiteral("±") + oneDecimal(*sigma) : QStringLiteral("—");

    Row row;
    row.background = top3 ? Background::Top3 : position % 2 == 0 ? Background::Odd : Background::Even;
    using ranking::Column;
    const auto cell = [&row](Column column) -> Cell & { return row.cells[size_t(ranking::index(column))]; };
    cell(Column::Rank) = {QString::number(r.rank), QVariant(r.rank), centred, normal};
    cell(Column::Engine) = {r.name, QVariant(0), left, normal};
    cell(Column::Elo) = {oneDecimal(r.elo), QVariant(r.elo), centred, real(r.elo)};
    cell(Column::Error) = {sigmaText, QVariant(sigmaKey), centred, real(sigmaKey)};
    cell(Column::Points) = {oneDecimal(r.pts), QVariant(r.pts), centred, real(r.pts)};
    cell(Column::Games) = {QString::number(r.played), QVariant(r.played), centred, normal};
    cell(Column::Percent) = {QString::number(r.pct) + u'%', QVariant(r.pct), centred, normal};
    return row;
}

QString backgroundColour(Background background)
{
    switch (background) {
    case Background::Top3: return BG_TOP3;
    case Background::Odd: return BG_ODD;
    case Background::Even: return BG_EVEN;
    }
    return BG_ODD;
}

} // namespace resultcells
