// Qt's own texts in the interface's language: the file dialogs and their questions, the standard
// buttons of message boxes, the names of keys.
#pragma once

#include <QString>

namespace i18n {

// Puts Qt's own texts in the language `code` (a catalogue code), from the translations installed with
// Qt (qtbase_<code> in Qt's translations folder), in place of those put before. False when that folder
// has none for the language: Qt speaks English then. Only the GUI thread calls this, with an
// application object.
bool setQtLanguage(const QString &code);

} // namespace i18n
