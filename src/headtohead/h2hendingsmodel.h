// The endings table as a model over one report made on a worker: each cell's text, warning colour and
// tooltip are made when the view asks for them, and a header click sorts a row order of the model's own.
#pragma once

#include "headtohead/endingsreport.h"

#include <QAbstractTableModel>
#include <QFont>

#include <memory>
#include <vector>

class HeadToHeadEndingsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The role that gives a cell's sort key: the engine's name, or a number (-1 for an average of no game).
    static constexpr int SortRole = Qt::UserRole + 1;
    // At most this many games are listed in a cell's tooltip.
    static constexpr int TOOLTIP_GAMES = 20;

    explicit HeadToHeadEndingsModel(QObject *parent = nullptr);

    // Shows `report` whole, sorted as the table was; null shows no rows. The report is never changed
    // after it is built, so the model and any export can share it.
    void setReport(std::shared_ptr<const headtohead::EndingsReport> report);
    const std::shared_ptr<const headtohead::EndingsReport> &report() const { return shown; }
    // The report's row shown at `displayRow`.
    const headtohead::EndingsRow &rowAt(int displayRow) const;
    // The headings and the tooltips in the current language.
    void retranslate();
    // The widest text of each column over all of `report`'s rows in `font`, without the cell's padding.
    // Safe on any thread: a field of thousands is measured on the worker that builds its report.
    static std::vector<int> measureColumns(const headtohead::EndingsReport &report, const QFont &font);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Numbers as numbers, names in code-point order; equal keys stay in the crosstable's order, in either
    // direction. A column of -1 gives the crosstable's order back.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString tooltipOf(const headtohead::EndingsRow &row, headtohead::EndingColumn column) const;
    // The report's row shown at `displayRow`, as an index into the report's rows.
    int reportRow(int displayRow) const { return order.empty() ? displayRow : order[size_t(displayRow)]; }
    void applySort();

    std::shared_ptr<const headtohead::EndingsReport> shown;
    QStringList headings;
    std::vector<int> order; // shown row -> report row; empty: the crosstable's order
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
