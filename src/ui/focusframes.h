// Focus rings on tables (the results table): a scroll area lays its viewport out for the frame width
// of the style it was polished with, so a border that the sheet gives it on focus stays under the
// viewport until it is polished again. This polishes each table of the window again whenever it
// gains or loses the focus.
#pragma once

#include <QObject>

class QWidget;

class FocusFrames : public QObject {
    Q_OBJECT

public:
    // Watches every table inside `window`, which owns this object.
    explicit FocusFrames(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
