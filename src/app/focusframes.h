// Focus rings on scroll areas (the results table, the console): a scroll area lays its viewport out for
// the frame width of the style it was polished with, so a border that the sheet widens on focus stays
// under the viewport until the area is polished again. This polishes each area of the window again
// whenever it gains or loses the focus.
#pragma once

#include <QObject>

class QWidget;

class FocusFrames : public QObject {
    Q_OBJECT

public:
    // Watches every scroll area inside `window`, which owns this object.
    explicit FocusFrames(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
