#include "results/numericitem.h"

NumericItem::NumericItem(const QString &text) : QTableWidgetItem(text) {}

bool NumericItem::operator<(const QTableWidgetItem &other) const
{
    return QTableWidgetItem::operator<(other);
}
