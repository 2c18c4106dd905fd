// How one result record shows in the ranking table: its cells' texts, sort keys and alignment,
// and the row's colours, decided from the record and its position in the file.
#pragma once

#include "results/rankingcolumns.h"
#include "results/ratingtext.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

#include <array>

namespace resultcells {

// Row backgrounds: the records ranked 3 or better, then stripes by position in the file.
inline const QString BG_TOP3 = QStringLiteral("#1e1a04");
inline const QString BG_ODD = QStringLiteral("#0d0c08");
inline const QString BG_EVEN = QStringLiteral("#0f0e0a");

enum class Background { Top3, Odd, Even };
// Text colours: gold for the top three, the normal text colour, and dim for a real key of 0 or less.
enum class Foreground { Top3, Norm, Med };

struct Cell {
    QString text;
    QVariant key; // the number the column sorts by
    Qt::Alignment alignment;
    Foreground foreground = Foreground::Norm;
};

struct Row {
    Background background = Background::Odd;
    std::array<Cell, ranking::COLUMN_COUNT> cells; // by ranking::index of the column
};

// A column's heading in the current language.
QString headerText(ranking::Column column);
// Every column's heading in the current language, in column order; the table is built and retranslated with them.
QStringList headerTexts();

// The cells of `record`, found at `position` (from 0) of the parsed list.
Row rowFor(const ResultRecord &record, qsizetype position);

QString backgroundColour(Background background);

} // namespace resultcells
