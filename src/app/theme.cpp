/*
 * Holds the one definition of each colour and style text that the widgets share; the functions
 * keep no state.
 */
#include "app/theme.h"

namespace theme {

// These strings are constructed during static initialisation, so a static initialiser in another
// source file must not read them: it may run first.
const QString GOLD = QStringLiteral("#D4AF37");
const QString FG = QStringLiteral("#e8dfc0");
const QString FGDIM = QStringLiteral("#7a7050");
const QString QSS = QString();

QString anchorRowLabelStyle() { return QString(); }
QString dimEnginesLabelStyle() { return QString(); }
QString goldEnginesLabelStyle() { return QString(); }
QString countLabelStyle() { return QString(); }
QString anchorScrollAreaStyle() { return QString(); }
QString anchorListStyle() { return QString(); }
QString flagButtonStyle(const QString &) { return QString(); }
QString contextMenuStyle() { return QString(); }

} // namespace theme
