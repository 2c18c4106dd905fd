// The engine list: filled from the PGN's tags or from a rating text, offered in every anchor row.
#include "app/elskogui.h"

void ElskoGUI::_load_engines_pgn() {}

void ElskoGUI::_load_from_rating_file(const QString &) {}

void ElskoGUI::_set_engines(const QStringList &engines)
{
    _engines = engines;
}
