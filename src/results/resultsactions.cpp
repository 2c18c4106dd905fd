// Actions on the ranking: the context menu (adopt as anchor, copy name) and the export.
#include "app/elskogui.h"

void ElskoGUI::_table_context_menu(const QPoint &) {}

void ElskoGUI::_add_as_anchor(const QString &, const QString &) {}

void ElskoGUI::_save_results() {}
