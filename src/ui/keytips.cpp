// The button keeps its own tooltip; the key is added only to what shows, when it shows.
#include "ui/keytips.h"

#include "common/pictographs.h"
#include "i18n/catalogue.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QToolTip>

namespace keytips {

namespace {

// A child of its button, so the button deletes it and the plain pointer back stays valid for as
// long as the filter exists.
class KeyTip : public QObject {
public:
    KeyTip(QAbstractButton *button, const QKeySequence &key)
        : QObject(button)
        , button(button)
        , key(key)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Taking the event here and returning true keeps the button from also showing its bare
        // tooltip; other events pass on untouched.
        if (watched == button && event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), tipWithKey(*button, key), button);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton *button;
    QKeySequence key;
};

} // namespace

QString tipWithKey(const QAbstractButton &button, const QKeySequence &key)
{
    QString tip = button.toolTip();
    if (tip.isEmpty()) tip = button.accessibleName();
    if (tip.isEmpty()) tip = pictographs::withoutPictographs(button.text());
    return i18n::tr("tip_key", {{"tip", tip}, {"key", key.toString(QKeySequence::NativeText)}});
}

void nameKeyInTip(QAbstractButton *button, const QList<QKeySequence> &keys)
{
    // The button owns the new filter, so nothing deletes it here. Qt asks the filter installed
    // last first, so after a second call for one button the newer key shows.
    if (button && !keys.isEmpty()) new KeyTip(button, keys.first());
}

} // namespace keytips
