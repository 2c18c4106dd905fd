// The ranking table widget and its all-rows column width.
#include "results/resultstablewidget.h"

#include "results/rankingcolumns.h"

#include <QAbstractItemModel>
#include <QFontMetrics>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

ResultsTableWidget::ResultsTableWidget(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    const auto forget = [this] { widths.clear(); };
    QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::dataChanged, this, forget);
    connect(m, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m, &QAbstractItemModel::columnsInserted, this, forget);
    connect(m, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(m, &QAbstractItemModel::modelReset, this, forget);
    // A sort, by the user or by sortItems, moves the rows and then reports the new layout; sortItems
    // sorts twice (itself, then the view for the new indicator), and only a new order is told.
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!filling && displayOrder() != toldOrder) tell();
    });
}

ResultsTableWidget::~ResultsTableWidget()
{
    // The base class destroys the model after this part is gone; its last signals must not reach us.
    model()->disconnect(this);
}

int ResultsTableWidget::sizeHintForColumn(int column) const
{
    if (rowCount() == 0) return QTableWidget::sizeHintForColumn(column);
    const auto cached = widths.constFind(column);
    if (cached != widths.constEnd()) return *cached;

    // Asking the delegate about every cell costs microseconds each; the sum of the characters'
    // advances is a cheap stand-in that finds the few widest texts, which the delegate then measures.
    const QFontMetrics metrics(font());
    QHash<char16_t, int> advances;
    std::vector<std::pair<int, int>> candidates; // (estimated width, row)
    candidates.reserve(size_t(rowCount()));
    int widest = 0;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, column);
        if (!cell || isRowHidden(row)) continue;
        int estimate = 0;
        for (QChar c : cell->text()) {
            auto it = advances.find(c.unicode());
            if (it == advances.end()) it = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
            estimate += *it;
        }
        widest = std::max(widest, estimate);
        candidates.emplace_back(estimate, row);
    }
    // Kerning and shaping can move a text by a pixel or two from its estimate: measure every text
    // close to the widest, a bounded number of them.
    constexpr int SLACK = 4;
    constexpr size_t MEASURED = 32;
    auto close = std::partition(candidates.begin(), candidates.end(),
                                [widest](const std::pair<int, int> &c) { return c.first >= widest - SLACK; });
    const size_t count = std::min(size_t(close - candidates.begin()), MEASURED);
    std::partial_sort(candidates.begin(), candidates.begin() + count, close, std::greater<>());
    int hint = 0;
    for (size_t i = 0; i < count; ++i)
        hint = std::max(hint, sizeHintForIndex(model()->index(candidates[i].second, column)).width());
    if (showGrid()) hint += 1; // as QTableView counts the grid line
    widths.insert(column, hint);
    return hint;
}

void ResultsTableWidget::beginRanking(QList<RankingRecord> shown)
{
    filling = true;
    records = std::move(shown);
}

void ResultsTableWidget::endRanking()
{
    filling = false;
    tell();
}

void ResultsTableWidget::clearRanking()
{
    filling = true;
    setRowCount(0);
    records.clear();
    filling = false;
    tell();
}

QList<qsizetype> ResultsTableWidget::displayOrder() const
{
    QList<qsizetype> order;
    order.reserve(rowCount());
    const int engine = ranking::index(ranking::Column::Engine);
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, engine);
        if (!cell) continue;
        bool ok = false;
        const qsizetype at = cell->data(RecordRole).toLongLong(&ok);
        if (ok && at >= 0 && at < records.size()) order.append(at);
    }
    return order;
}

QList<RankingRecord> ResultsTableWidget::displayedRecords() const
{
    QList<RankingRecord> shown;
    const QList<qsizetype> order = displayOrder();
    shown.reserve(order.size());
    for (const qsizetype at : order) shown.append(records.at(at));
    return shown;
}

void ResultsTableWidget::tell()
{
    toldOrder = displayOrder();
    emit rankingChanged(displayedRecords());
}
