// The flag bar and the live retranslation of every window text.
#include "app/elskogui.h"
#include "i18n/catalogue.h"

#include <QHBoxLayout>

QLayout *ElskoGUI::_build_flag_bar()
{
    auto *bar = new QHBoxLayout();
    bar->setSpacing(2);
    bar->addStretch();
    return bar;
}

void ElskoGUI::_set_lang(const QString &code)
{
    i18n::setCurrentLanguage(code);
    _update_flag_active();
    _retranslate_ui();
}

void ElskoGUI::_update_flag_active() {}

void ElskoGUI::_retranslate_ui() {}
