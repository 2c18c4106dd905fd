// The engine choice and its late-built popup.
#include "anchors/enginechoice.h"

#include <QEvent>
#include <QFrame>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {
constexpr int MINIMUM_CONTENTS_LENGTH = 12;
}

EngineChoice::EngineChoice(QWidget *parent)
    : QComboBox(parent)
{
    // The size policy is left as it is: setting one builds the popup. sizeHint() gives the width instead.
    setMinimumContentsLength(MINIMUM_CONTENTS_LENGTH);
}

QSize EngineChoice::sizeHint() const
{
    if (hint.isValid()) return hint;
    const QFontMetrics metrics = fontMetrics();
    const QSize icon = iconSize();
    QSize contents(minimumContentsLength() * metrics.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
                   std::max(int(std::ceil(QFontMetricsF(metrics).height())), 14) + 2);
    contents.setHeight(std::max(contents.height(), icon.height() + 2));
    if (!placeholderText().isEmpty())
        contents.setWidth(std::max(contents.width(), metrics.boundingRect(placeholderText()).width()));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
    return hint;
}

QSize EngineChoice::minimumSizeHint() const { return sizeHint(); }

bool EngineChoice::hasPopup() const
{
    // Qt's popup is the list's one child frame.
    return findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void EngineChoice::preparePopup()
{
    // view() builds the popup if need be. Every entry is one line of text: uniform sizes spare the list a
    // measure of each of them whenever it is laid out.
    if (auto *list = qobject_cast<QListView *>(view())) list->setUniformItemSizes(true);
}

void EngineChoice::showPopup()
{
    const bool built = hasPopup();
    preparePopup();
    if (!built) {
        // Hand the new popup the font it would have been given, as a font change does; Qt gives it the
        // list's style and palette as it builds it.
        QEvent fontChange(QEvent::FontChange);
        QComboBox::changeEvent(&fontChange);
    }
    QComboBox::showPopup();
}

void EngineChoice::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint = QSize();
    if (event->type() == QEvent::FontChange) {
        if (!hasPopup()) {
            // Qt would build the popup only to pass it the font.
            updateGeometry();
            QWidget::changeEvent(event);
            return;
        }
        preparePopup();
    }
    QComboBox::changeEvent(event);
}
