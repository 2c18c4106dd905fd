// Loading and saving the anchors file.
#include "app/elskogui.h"

void ElskoGUI::_load_anchors_csv() {}

void ElskoGUI::_parse_load_anchors(const QString &) {}

void ElskoGUI::_save_anchors() {}
