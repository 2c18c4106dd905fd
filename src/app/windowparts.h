// Widgets of the window that it keeps no field for, found where its builders put them.
#pragma once

#include <QString>

class ElskoGUI;
class QPushButton;

namespace windowparts {

// The "…" browse button of the path row `key` ("pgn", "elsko", "out_txt"): the button beside the
// field in the file panel's grid; nullptr when the panel has none.
QPushButton *browseButton(const ElskoGUI &window, const QString &key);

} // namespace windowparts
