// The results group: the count of ranked engines, the buttons above the table (copy the command, save
// the ranking, the head-to-head window) and the ranking table, which it fills from the rating text's
// records.
#pragma once

#include "results/ratingtext.h"
#include "ui/textpass.h"

#include <QGroupBox>
#include <QList>

class QLabel;
class QPushButton;
class ResultsTableWidget;

class ResultsPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit ResultsPanel(QWidget *parent);

    // Title, buttons, headers and, with the data texts, the count of the `counted` engines last shown
    // ("—" stays while none is).
    void retranslate(int passes, int counted);
    // Fills the table with `records` (not empty), sorted by Elo, and counts them.
    // `notes`: what the rating text says beside its ranking lines (anchors, white advantage).
    void showRecords(const QList<ResultRecord> &records, const ratingtext::Notes &notes = {});
    // Empties the table; the count reads "—" again.
    void clear();

    ResultsTableWidget *table = nullptr;
    QLabel *count = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *headToHeadButton = nullptr;
};
