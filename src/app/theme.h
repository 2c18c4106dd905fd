// The fixed look: the application style sheet, the colour constants and the inline styles of single widgets.
#pragma once

#include <QString>

namespace theme {

extern const QString GOLD;  // "#D4AF37"
extern const QString FG;    // "#e8dfc0"
extern const QString FGDIM; // "#7a7050"

// The application-wide style sheet, installed once before any widget exists.
extern const QString QSS;

QString anchorRowLabelStyle();
QString dimEnginesLabelStyle();
QString goldEnginesLabelStyle();
QString countLabelStyle();
QString anchorScrollAreaStyle();
QString anchorListStyle();
// The two-rule style of one flag button with its language's bar colour.
QString flagButtonStyle(const QString &barColour);
QString contextMenuStyle();

} // namespace theme
