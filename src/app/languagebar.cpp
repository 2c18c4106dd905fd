// The flag bar and the live retranslation of every window text.
#include "app/accessibility.h"
#include "app/elskogui.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "i18n/qttexts.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

QLayout *ElskoGUI::_build_flag_bar()
{
    auto *bar = new QHBoxLayout();
    bar->setSpacing(2);
    bar->addStretch();
    // FLAGS: one button per language, in catalogue order.
    for (const i18n::Language &language : i18n::languageTable()) {
        const QString code = language.code;
        auto *button = new QPushButton(language.flag, centralWidget());
        button->setObjectName("flag_btn");
        button->setFixedHeight(26);
        button->setToolTip(language.name);
        button->setStyleSheet(theme::flagButtonStyle(language.bar) + theme::flagFocusStyle());
        connect(button, &QPushButton::clicked, this, [this, code] { _set_lang(code); });
        _flag_btns.insert(code, button);
        bar->addWidget(button);
    }
    return bar;
}

void ElskoGUI::_set_lang(const QString &code)
{
    i18n::setCurrentLanguage(code);
    // Before the texts are set again: the shortcuts in the tooltips are named by Qt in the new language.
    i18n::setQtLanguage(code);
    _update_flag_active();
    _retranslate_ui();
}

void ElskoGUI::_update_flag_active()
{
    const QString current = i18n::currentLanguage();
    for (const QString &code : i18n::languages()) {
        QPushButton *button = _flag_btns.value(code);
        button->setProperty("active", code == current ? "true" : "false");
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void ElskoGUI::_retranslate_ui()
{
    // One piece at a time across the panels, top to bottom: the window's own texts, every group title,
    // each panel's texts, then the texts that follow the data shown (anchor rows, results count, engines
    // label). The status line comes last, so that it replaces whatever outcome it showed.
    _retranslate_window(PanelTexts);
    _retranslate_files(GroupTitle);
    _retranslate_anchors(GroupTitle);
    _retranslate_results(GroupTitle);
    _retranslate_window(GroupTitle);
    _retranslate_files(PanelTexts);
    _retranslate_anchors(PanelTexts);
    _retranslate_results(PanelTexts);
    _retranslate_anchors(DataTexts);
    _retranslate_results(DataTexts);
    _retranslate_files(DataTexts);
    status->showMessage(i18n::tr("status_ready"));
    if (_accessible) _accessible->retranslate();
    if (_h2h) _h2h->retranslate();
}
