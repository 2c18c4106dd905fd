// The ranking table widget: a QTableWidget whose fit-to-contents columns fit every row, not only the
// first thousand that Qt samples, at the cost of one pass over the column per change of the data.
#pragma once

#include <QHash>
#include <QTableWidget>

class ResultsTableWidget : public QTableWidget {
public:
    ResultsTableWidget(int rows, int columns, QWidget *parent = nullptr);
    ~ResultsTableWidget() override;

    // The width the widest cell of `column` needs, over all rows; cached until the data changes.
    int sizeHintForColumn(int column) const override;

private:
    mutable QHash<int, int> widths;
};
