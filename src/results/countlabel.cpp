#include "results/countlabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

CountLabel::CountLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

// The text's height when wrapped at the label's current width (one line while no width is known).
int CountLabel::linesHeight() const
{
    const QMargins m = contentsMargins();
    const int room = width() - m.left() - m.right();
    const QFontMetrics fm(font());
    const int flags = int(alignment()) | Qt::TextExpandTabs | Qt::TextWordWrap;
    const QRect box = fm.boundingRect(QRect(0, 0, room > 0 ? room : 2000, 2000), flags, text());
    return box.height() + m.top() + m.bottom();
}

QSize CountLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QRect line =
        fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), int(alignment()) | Qt::TextExpandTabs, text());
    return QSize(line.width() + m.left() + m.right(), std::max(line.height() + m.top() + m.bottom(), linesHeight()));
}

QSize CountLabel::minimumSizeHint() const { return QSize(QLabel::minimumSizeHint().width(), linesHeight()); }

void CountLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The hints follow the width; a new width may change the count of lines and so the row's height.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}
