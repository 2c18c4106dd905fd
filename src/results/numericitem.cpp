// A table cell that sorts by the number under Qt::UserRole rather than by its text.
#include "results/numericitem.h"

#include <QVariant>

NumericItem::NumericItem(const QString &text)
    : QTableWidgetItem(text)
{
}

bool NumericItem::operator<(const QTableWidgetItem &other) const
{
    // A cell without a key, or with 0, counts as 0.
    QVariant mine = data(Qt::UserRole);
    QVariant theirs = other.data(Qt::UserRole);
    if (!mine.isValid()) mine = QVariant(0);
    if (!theirs.isValid()) theirs = QVariant(0);
    // Numbers of different types (whole and real) compare by value; keys that do not compare fall back
    // to the text order.
    const QPartialOrdering order = QVariant::compare(mine, theirs);
    if (order == QPartialOrdering::Less) return true;
    if (order == QPartialOrdering::Greater || order == QPartialOrdering::Equivalent) return false;
    return QTableWidgetItem::operator<(other);
}
