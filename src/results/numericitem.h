// A table cell that sorts by the number stored under Qt::UserRole.
#pragma once

#include <QTableWidgetItem>

class NumericItem : public QTableWidgetItem {
public:
    explicit NumericItem(const QString &text);
    bool operator<(const QTableWidgetItem &other) const override;
};
