// Polishing again re-reads the sheet's border for the current focus state and lays the viewport out
// inside it; the area's own geometry does not change.
#include "ui/focusframes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QTableView>

FocusFrames::FocusFrames(QWidget &window)
    : QObject(&window)
{
    // Tables only: the popup lists of the engine choices need no ring, and polishing a text pane again
    // lays its whole document out anew (half a second for a console of 20,000 lines); the console's ring
    // shows without it, over its own 1 px border.
    for (QTableView *view : window.findChildren<QTableView *>())
        if (view->focusPolicy() != Qt::NoFocus) view->installEventFilter(this);
}

bool FocusFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto *area = static_cast<QTableView *>(watched);
        area->style()->unpolish(area);
        area->style()->polish(area);
        // The frame's new width reaches the viewport, and a table's headers, by a style change.
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(area, &change);
    }
    return false;
}
