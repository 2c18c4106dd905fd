// The anchor panel: its toolbar (engines from the PGN, load, save, clear) and the anchor rows, the
// anchors they yield and the marks of anchors a run ignored.
#pragma once

#include "anchors/anchor.h"
#include "ui/textpass.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class AnchorRow;
class QPushButton;

class AnchorPanel : public QGroupBox {
    Q_OBJECT

public:
    AnchorPanel(int rowCount, QWidget *parent);

    // Title, toolbar and, with the data texts, every row's texts; `loadingEngines` picks the first
    // button's text (a read in progress offers to stop it).
    void retranslate(int passes, bool loadingEngines);
    // The first button while the engines are read from the PGN, and once the read has ended.
    void showEnginesLoading(bool loading);

    void clear();
    // The anchors of the rows that yield one, in row order.
    AnchorList anchors() const;
    // The numbers (from 1) of the ticked rows that yield no anchor.
    QList<int> tickedWithoutAnchor() const;
    // The names every row's choice offers.
    void setEngines(const QStringList &engines);
    // Clears the rows, then sets the first ones to `anchors` (those beyond the last row are left out).
    void place(const AnchorList &anchors);
    // Into the first unticked row; false when every row is ticked.
    bool adopt(const QString &name, qint64 elo);
    // Marks the rows whose anchor names one of `names` as ignored by the run.
    void markIgnored(const QStringList &names);
    // Unmarks every row: the marks speak of the run that set them.
    void clearIgnoredMarks();

    QList<AnchorRow *> rows;
    QPushButton *enginesButton = nullptr;
    QPushButton *loadButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *clearButton = nullptr;
};
