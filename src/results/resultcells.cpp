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

QStringList headerTexts()
{
    return {QStringLiteral("#"),    i18n::tr("col_engine"), QStringLiteral("Elo"), QStringLiteral("±"),
            i18n::tr("col_points"), i18n::tr("col_games"),  QStringLiteral("%")};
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
    row.cells = {{
        {QString::number(r.rank), QVariant(r.rank), centred, normal},
        {r.name, QVariant(0), left, normal},
        {oneDecimal(r.elo), QVariant(r.elo), centred, real(r.elo)},
        {sigmaText, QVariant(sigmaKey), centred, real(sigmaKey)},
        {oneDecimal(r.pts), QVariant(r.pts), centred, real(r.pts)},
        {QString::number(r.played), QVariant(r.played), centred, normal},
        {QString::number(r.pct) + u'%', QVariant(r.pct), centred, normal},
    }};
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
