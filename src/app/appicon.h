// The application's identity on the desktop: the id of its desktop entry and its icon.
#pragma once

#include <QIcon>

namespace appicon {

// The desktop entry's id, also the icon's theme name and the AppStream component id (reverse domain
// of the project's contact address).
inline constexpr const char *DESKTOP_ID = "invalid.kellmark.Kellmark";

// The icon of the installed theme under DESKTOP_ID, else the renditions built into the program, so a
// window run from the build tree carries it too.
QIcon windowIcon();

} // namespace appicon
