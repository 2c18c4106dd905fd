// The frozen columns: their widths, the row heights and the vertical position follow the main view; a
// header click on them sorts as one on the main view does.
#include "headtohead/h2hfrozenview.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

// The frozen part never scrolls sideways: the current cell it shares with the main view may lie in
// any column, and a plain view would scroll to it, under its own edge. Its rows follow the main view.
class FrozenPart : public QTableView {
public:
    using QTableView::QTableView;
    void scrollTo(const QModelIndex &, ScrollHint) override {}
};

} // namespace

FrozenColumnsView::FrozenColumnsView(int frozenColumns, QWidget *parent)
    : QTableView(parent)
    , frozenCount(frozenColumns)
    , frozen(new FrozenPart(this))
{
    frozen->setObjectName(QStringLiteral("frozen_columns"));
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->verticalHeader()->hide();
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setHorizontalScrollMode(ScrollPerPixel);
    frozen->setVerticalScrollMode(ScrollPerPixel);
    frozen->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 1px solid #3a3520; }"));
    viewport()->stackUnder(frozen);
    // A drag past its right edge scrolls a view by its bar, whatever scrollTo does: held at the start.
    connect(frozen->horizontalScrollBar(), &QAbstractSlider::valueChanged, frozen,
            [bar = frozen->horizontalScrollBar()] {
                if (bar->value() != bar->minimum()) bar->setValue(bar->minimum());
            });

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        if (index < frozenCount) {
            frozen->setColumnWidth(index, size);
            updateFrozenGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int size) { frozen->setRowHeight(index, size); });
    connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A click on a frozen heading sorts the whole table.
    connect(frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!isSortingEnabled()) return;
        QHeaderView *header = horizontalHeader();
        const Qt::SortOrder order =
            header->sortIndicatorSection() == section && header->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        sortByColumn(section, order);
    });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        frozen->horizontalHeader()->setSortIndicatorShown(section < frozenCount);
        frozen->horizontalHeader()->setSortIndicator(section < frozenCount ? section : -1, order);
    });
}

void FrozenColumnsView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    frozen->setModel(model);
    // Must follow both setModel calls, since each gives its view a new selection model. Sharing
    // the main one makes a selection show across both views.
    frozen->setSelectionModel(selectionModel());
    showFrozenColumnsOnly();
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnsView::showFrozenColumnsOnly);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumnsView::showFrozenColumnsOnly);
}

void FrozenColumnsView::showFrozenColumnsOnly()
{
    QAbstractItemModel *m = model();
    if (!m) return;
    frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // The columns after the frozen ones lie beyond the frozen view's right edge, which never scrolls
    // sideways: clipped rather than hidden one by one, which would cost a layout per column.
    for (int c = 0; c < std::min(frozenCount, m->columnCount()); ++c) frozen->setColumnWidth(c, columnWidth(c));
    frozen->horizontalHeader()->setSortIndicatorShown(horizontalHeader()->isSortIndicatorShown());
    updateFrozenGeometry();
}

int FrozenColumnsView::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < frozenCount && model() && c < model()->columnCount(); ++c) width += columnWidth(c);
    return width;
}

void FrozenColumnsView::updateFrozenGeometry()
{
    // Starts right of the row header and inside the frame, and covers the column header as well as
    // the cells.
    frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                        viewport()->height() + horizontalHeader()->height());
    // Equal header heights keep the rows of the two views level.
    frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen->setVisible(model() && model()->rowCount() > 0 && model()->columnCount() > frozenCount);
}

void FrozenColumnsView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void FrozenColumnsView::updateGeometries()
{
    QTableView::updateGeometries();
    // The heading row may have grown (headings over two lines): the frozen part's follows it.
    updateFrozenGeometry();
}

QModelIndex FrozenColumnsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Home goes to the start of the row: the main part shows its first columns again.
    if (cursorAction == MoveHome && current.column() < frozenCount)
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    // A cell moved to from the right scrolls out from under the frozen columns.
    if (cursorAction == MoveLeft && current.column() >= frozenCount &&
        visualRect(current).topLeft().x() < frozenWidth()) {
        const int shift = visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    return current;
}

void FrozenColumnsView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.column() >= frozenCount) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // A frozen cell is always in view sideways: only its row is brought into view.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}
