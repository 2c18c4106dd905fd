// A table view whose first columns stay in view when it scrolls sideways: a second view over the same model
// and selection lies on its left edge, as wide as those columns, never scrolled sideways, and scrolls up and
// down with it.
#pragma once

#include <QTableView>

class FrozenColumnsView : public QTableView {
    Q_OBJECT

public:
    FrozenColumnsView(int frozenColumns, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The view over the frozen columns (it takes no focus: the keys go to this view).
    QTableView *frozenView() const { return frozen; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void updateFrozenGeometry();
    void showFrozenColumnsOnly();
    int frozenWidth() const;

    int frozenCount;
    QTableView *frozen;
};
