// Polishing again re-reads the sheet's border for the current focus state and lays the viewport out
// inside it; the area's own geometry does not change.
#include "app/focusframes.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QStyle>

FocusFrames::FocusFrames(QWidget &window)
    : QObject(&window)
{
    for (QAbstractScrollArea *area : window.findChildren<QAbstractScrollArea *>())
        if (area->focusPolicy() != Qt::NoFocus) area->installEventFilter(this);
}

bool FocusFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto *area = static_cast<QAbstractScrollArea *>(watched);
        area->style()->unpolish(area);
        area->style()->polish(area);
        // The frame's new width reaches the viewport, and a table's headers, by a style change.
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(area, &change);
    }
    return false;
}
