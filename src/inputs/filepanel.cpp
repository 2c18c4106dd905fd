// The file panel: the three path fields, their browse dialogs, the white-advantage option and the
// Elsko detection beside the PGN.
#include "app/elskogui.h"
#include "i18n/catalogue.h"

#include <QGroupBox>

QGroupBox *ElskoGUI::_build_files()
{
    return new QGroupBox(i18n::tr("grp_files"));
}

void ElskoGUI::_browse(const QString &, const QString &, bool) {}

void ElskoGUI::_auto_detect_elsko(const QString &) {}
