// The flag bar and the live retranslation of every window text.
#include "anchors/anchorrow.h"
#include "app/elskogui.h"
#include "app/theme.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "results/resultcells.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

namespace {

// Builds the row of language buttons and rewrites the window's texts in place when one is clicked.
// A click runs _set_lang, which stores the code in i18n first and only then restyles the buttons
// and looks the texts up again, since both later steps read the stored language. The buttons are
// shared through _flag_btns, keyed by language code, so _build_flag_bar has to fill that map
// before _update_flag_active walks it.
struct Flag {
    const char *code;
    const char *label;
    const char *bar;
};

// FLAGS: one button per language, in catalogue order.
constexpr Flag FLAGS[] = {
    {"fr", "FR", "#002395"}, {"en", "EN", "#C8102E"}, {"es", "ES", "#AA151B"},
    {"nl", "NL", "#AE1C28"}, {"de", "DE", "#000000"},
};

// Each language's own name; a code missing here shows the code itself.
QString languageName(const QString &code)
{
    static const QMap<QString, QString> names = {
        {QStringLiteral("fr"), QStringLiteral("Français")}, {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("es"), QStringLiteral("Español")},  {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
    };
    return names.value(code, code);
}

} // namespace

// The buttons are children of centralWidget(), while the returned layout has no parent until the
// caller installs it.
QLayout *ElskoGUI::_build_flag_bar()
{
    auto *bar = new QHBoxLayout();
    bar->setSpacing(2);
    // The stretch comes before the buttons, so it takes the spare width and pushes them to the far
    // end of the row.
    bar->addStretch();
    for (const Flag &flag : FLAGS) {
        const QString code = QString::fromLatin1(flag.code);
        auto *button = new QPushButton(QString::fromLatin1(flag.label), centralWidget());
        button->setObjectName("flag_btn");
        button->setFixedHeight(26);
        button->setToolTip(languageName(code));
        button->setStyleSheet(theme::flagButtonStyle(QString::fromLatin1(flag.bar)));
        // The code is captured by value because the loop's copy is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, code] { _set_lang(code); });
        _flag_btns.insert(code, button);
        bar->addWidget(button);
    }
    return bar;
}

void ElskoGUI::_set_lang(const QString &code)
{
    i18n::setCurrentLanguage(code);
    _update_flag_active();
    _retranslate_ui();
}

void ElskoGUI::_update_flag_active()
{
    const QString current = i18n::currentLanguage();
    for (const QString &code : i18n::languages()) {
        QPushButton *button = _flag_btns.value(code);
        button->setProperty("active", code == current ? "true" : "false");
        // Qt does not reapply property-based style rules when a dynamic property changes, so the
        // button is unpolished and polished again to show its new state.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// Widgets stay in place and only their texts change. Texts that carry a number are rebuilt from
// the stored counts, since the shown text belongs to the previous language.
void ElskoGUI::_retranslate_ui()
{
    setWindowTitle(i18n::tr("window_title"));
    btn_run->setText(i18n::tr("btn_run"));
    btn_run->setToolTip(i18n::tr("tip_run"));
    btn_load_res->setText(i18n::tr("btn_load_res"));
    btn_load_res->setToolTip(i18n::tr("tip_load_res"));
    btn_clr->setText(i18n::tr("btn_clear"));

    _grp_files->setTitle(i18n::tr("grp_files"));
    _grp_anchors->setTitle(i18n::tr("grp_anchors"));
    _grp_results->setTitle(i18n::tr("grp_results"));
    _grp_console->setTitle(i18n::tr("grp_console"));

    _retranslate_files();

    chk_white->setText(i18n::tr("chk_white"));
    if (_engines.isEmpty()) lbl_engines->setText(i18n::tr("lbl_no_engine"));

    _btn_pgn->setText(i18n::tr("btn_pgn_engines"));
    _btn_pgn->setToolTip(i18n::tr("tip_pgn_engines"));
    _btn_csv->setText(i18n::tr("btn_load_csv"));
    _btn_save_csv->setText(i18n::tr("btn_save_csv"));
    _btn_clr_anchors->setText(i18n::tr("btn_clear_anchors"));
    _btn_copy->setText(i18n::tr("btn_copy_cmd"));
    _btn_copy->setToolTip(i18n::tr("tip_copy_cmd"));
    _btn_save_res->setText(i18n::tr("btn_save_results"));
    _btn_h2h->setText(i18n::tr("btn_h2h"));
    _btn_h2h->setToolTip(i18n::tr("tip_h2h"));

    table->setHorizontalHeaderLabels(resultcells::headerTexts());

    for (AnchorRow *row : anchor_rows) row->update_lang();

    if (_last_n_results > 0) lbl_count->setText(i18n::tr("lbl_classified", {{"n", _last_n_results}}));
    // Runs after the "no engine" text above, so a positive count has the last word on this label.
    if (_last_n_engines > 0) {
        lbl_engines->setText(i18n::tr("status_available", {{"n", _last_n_engines}}));
        lbl_engines->setStyleSheet(theme::goldEnginesLabelStyle());
    }

    // This replaces whatever message the status bar was showing.
    status->showMessage(i18n::tr("status_ready"));
    if (_h2h) _h2h->retranslate();
}
