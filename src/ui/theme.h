// The fixed look: the application style sheet, the colour constants and the inline styles of single widgets.
#pragma once

#include <QString>

namespace theme {

extern const QString GOLD;  // "#D4AF37"
extern const QString FG;    // "#e8dfc0"
extern const QString FGDIM; // "#7a7050"
// The warm red of a warning, clear on every background of the window.
extern const QString WARN; // "#e07a5f"

// The application-wide style sheet, installed once before any widget exists.
extern const QString QSS;
// The focused look of each kind of control that takes focus, laid over QSS: a change of at least 3:1
// against the unfocused look, in the theme's colours, that moves nothing (borders and paddings keep
// their sums). Without focus nothing of QSS changes.
extern const QString FOCUS_QSS;
// What the application installs: QSS, then FOCUS_QSS.
QString applicationSheet();

QString anchorRowLabelStyle();
// The mark of an anchor row whose anchor took no effect in the last run.
QString anchorIgnoredStyle();
QString dimEnginesLabelStyle();
QString goldEnginesLabelStyle();
QString countLabelStyle();
QString anchorScrollAreaStyle();
QString anchorListStyle();
// The two-rule style of one flag button with its language's bar colour.
QString flagButtonStyle(const QString &barColour);
// A flag's focused look, set after its flag button style: a filled button, never a ring, so that the
// gold ring keeps meaning "current language" only.
QString flagFocusStyle();
QString contextMenuStyle();
// The Follow button while it is pressed in: dark with gold text, as the current language's flag, so that
// following reads as on at a glance. Borders are left to the sheet, so the focus ring still shows.
QString followCheckedStyle();

} // namespace theme
