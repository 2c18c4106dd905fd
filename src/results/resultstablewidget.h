// The ranking table widget: a QTableWidget whose fit-to-contents columns fit every row, not only the
// first thousand that Qt samples, at the cost of one pass over the column per change of the data. It
// keeps the records its rows show and tells, with their display order, whenever that changes.
#pragma once

#include "results/rankingrecord.h"

#include <QHash>
#include <QList>
#include <QTableWidget>

class ResultsTableWidget : public QTableWidget {
    Q_OBJECT

public:
    // The data role, on each row's engine cell, of the row's position in the records.
    static constexpr int RecordRole = Qt::UserRole + 1;

    ResultsTableWidget(int rows, int columns, QWidget *parent = nullptr);
    ~ResultsTableWidget() override;

    // The width the widest cell of `column` needs, over all rows; cached until the data changes.
    int sizeHintForColumn(int column) const override;

    // Between these two the rows are refilled from `records` (each engine cell holding its record's
    // position under RecordRole) and sorted; the end tells the new ranking once.
    void beginRanking(QList<RankingRecord> records);
    void endRanking();
    // Removes every row and tells the empty ranking.
    void clearRanking();
    // The records in the rows' order.
    QList<RankingRecord> displayedRecords() const;

signals:
    // A ranking shown, sorted or cleared: its records in display order.
    void rankingChanged(const QList<RankingRecord> &records);

private:
    // The positions in `records` of the rows, top to bottom.
    QList<qsizetype> displayOrder() const;
    void tell();

    mutable QHash<int, int> widths;
    QList<RankingRecord> records;
    QList<qsizetype> toldOrder; // as last told
    bool filling = false;
};
