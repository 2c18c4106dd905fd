// The Calculate button's run: checks, the anchors temporary file, the worker and its completion.
#include "app/elskogui.h"

QStringList ElskoGUI::_build_cmd(const QString &, const QString &, const QString &) const
{
    return {};
}

void ElskoGUI::_copy_cmd() {}

void ElskoGUI::_run() {}

void ElskoGUI::_on_log(const QString &) {}

void ElskoGUI::_on_finished(const QString &, const QString &) {}

void ElskoGUI::_on_error(const QString &) {}

void ElskoGUI::_stop_worker() {}
