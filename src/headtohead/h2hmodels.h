// The crosstable and likelihood-of-superiority tabs as table models over one HeadToHead: cells are made
// when the view asks for them, so a table of hundreds of engines opens at once. A header click sorts the
// rows, and the opponent columns follow the row order, so that the diagonal stays a diagonal. Likelihoods
// of a pool too large to hold its covariance whole cost a solve per opponent column: the cells that the view
// asks for in one turn of the event loop (its visible page) are computed together on a worker and shown
// together when they arrive; a page asked for later (scrolled to) stops the one before.
#pragma once

#include "common/job.h"
#include "headtohead/h2htable.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

class HeadToHeadModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Kind { Crosstable, Superiority };
    // The role that gives a cell's sort key (a double or a QString; invalid for an empty cell).
    static constexpr int SortRole = Qt::UserRole + 1;

    HeadToHeadModel(Kind kind, QObject *parent = nullptr);
    ~HeadToHeadModel() override;

    void setTable(std::shared_ptr<const headtohead::HeadToHead> table);
    // Takes the headers again in the current language.
    void retranslate();
    // The opponent headings as shown (names cut with "…" to their columns), in table order; the full name
    // stays the tooltip. Empty: the full names.
    void setOpponentHeadings(const QStringList &headings);
    // The export for tools (plain numbers, fixed identifiers), in the shown order.
    QStringList csvHeaders() const;
    QList<QStringList> csvRows() const;
    // That export as it stands now (this table, order and likelihoods), for a worker: `write` writes the
    // bytes of csvHeaders() and csvRows() by the CSV rule to a device as they are made, stopping early once
    // told to, and gives the device's error or a null string.
    struct CsvSource {
        std::function<QString(QIODevice &, const std::atomic<bool> &)> write;
    };
    CsvSource csvSource() const;
    // The table's row shown at `displayRow`.
    int tableRow(int displayRow) const { return order.empty() ? displayRow : order[size_t(displayRow)]; }
    // Likelihood cells asked for and still being computed.
    bool computing() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Numbers as numbers, names in code-point order, empty cells last; stable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int fixedColumns() const;
    // The table's column behind the shown `column`.
    int tableColumn(int column) const;
    void applySort();
    // The likelihood of (row, opponent), table rows: direct when cheap, else from the cache; with `pending`,
    // a cell not computed yet is asked for (for the page of this turn of the event loop).
    std::optional<double> likelihood(int row, int opponent, bool *pending) const;
    // The likelihoods an export writes: the cheap ones, and those of a large pool computed so far.
    std::function<std::optional<double>(int, int)> exportedLikelihood() const;
    // The cells asked for since the last page: computed together, unless the page in progress holds them.
    void startPage();
    // A page's likelihoods, row by row over its columns.
    void arrived(const std::vector<int> &rows, const std::vector<int> &columns,
                 const std::vector<std::optional<double>> &values);

    Kind kind;
    std::shared_ptr<const headtohead::HeadToHead> table;
    QStringList headerTexts; // in table order
    QStringList opponentHeadings;
    std::vector<int> order; // shown row -> table row; empty: identity
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    QHash<quint64, std::optional<double>> cache;
    // Asked for in this turn of the event loop (table rows and opponents), and whether a cell among them is
    // neither computed nor in the page in progress; startPage() is posted once per turn.
    mutable QSet<int> askedRows, askedColumns;
    mutable bool askedNew = false;
    mutable bool pagePosted = false;
    // The page in progress: its rows and columns.
    QSet<int> pageRows, pageColumns;
    BackgroundJob pageJob{this};
};
