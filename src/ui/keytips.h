// Tooltips that name the key of their button: composed each time one shows, so that they follow the
// interface's language and Qt's names of keys in it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;

namespace keytips {

// The tooltip of `button` with `key`: its own tooltip, else its accessible name, else its text without
// pictographs, then the key in the platform's form ("Run Elsko with the selected options (F5)").
QString tipWithKey(const QAbstractButton &button, const QKeySequence &key);

// From now on `button` shows that tooltip with the first of `keys` (nothing changes when none).
void nameKeyInTip(QAbstractButton *button, const QList<QKeySequence> &keys);

} // namespace keytips
