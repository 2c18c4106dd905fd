// The main window's construction: the button row, the groups, the console and the status bar.
#include "app/elskogui.h"

#include "i18n/catalogue.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

ElskoGUI::ElskoGUI()
    : QMainWindow(nullptr)
    , settings(QString::fromLatin1(ORG), QString::fromLatin1(APP))
    , _dialogs(std::make_unique<QtDialogs>())
{
    // The state fields start empty by their initialisers; the paths are restored only once every widget exists.
    _build_ui();
    _restore_settings();
}

ElskoGUI::~ElskoGUI() { _stop_worker(); }

void ElskoGUI::setDialogs(std::unique_ptr<Dialogs> dialogs) { _dialogs = std::move(dialogs); }

void ElskoGUI::_build_ui()
{
    setWindowTitle(i18n::tr("window_title"));
    resize(900, 780);

    // Every widget is made inside its final parent: one that joins a styled tree later is styled again.
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *root = new QVBoxLayout(central);
    root->setSpacing(6);
    root->setContentsMargins(8, 8, 8, 6);

    root->addLayout(_build_flag_bar());
    _update_flag_active();

    auto *buttons = new QHBoxLayout();
    btn_run = new QPushButton(i18n::tr("btn_run"), central);
    btn_run->setObjectName("run_btn");
    btn_run->setToolTip(i18n::tr("tip_run"));
    connect(btn_run, &QPushButton::clicked, this, &ElskoGUI::_run);
    btn_load_res = new QPushButton(i18n::tr("btn_load_res"), central);
    btn_load_res->setObjectName("load_btn");
    btn_load_res->setToolTip(i18n::tr("tip_load_res"));
    connect(btn_load_res, &QPushButton::clicked, this, &ElskoGUI::_load_result_file);
    btn_clr = new QPushButton(i18n::tr("btn_clear"), central);
    btn_clr->setFixedWidth(80);
    connect(btn_clr, &QPushButton::clicked, this, &ElskoGUI::_clear_results);
    buttons->addWidget(btn_run);
    buttons->addWidget(btn_load_res);
    buttons->addWidget(btn_clr);
    root->addLayout(buttons);

    _grp_files = _build_files();
    _grp_anchors = _build_anchors();
    _grp_results = _build_results();
    root->addWidget(_grp_files, 0);
    root->addWidget(_grp_anchors, 0);
    root->addWidget(_grp_results, 1);

    _grp_console = new QGroupBox(i18n::tr("grp_console"), central);
    auto *consoleLayout = new QVBoxLayout(_grp_console);
    consoleLayout->setContentsMargins(6, 10, 6, 6);
    console = new ConsolePane(_grp_console);
    console->setReadOnly(true);
    console->setUndoRedoEnabled(false);
    console->setMaximumHeight(120);
    consoleLayout->addWidget(console);
    root->addWidget(_grp_console, 0);

    status = new QStatusBar(this);
    setStatusBar(status);
    status->showMessage(i18n::tr("status_ready"));
    // Styled now, top-down, while every engine choice holds one entry: a font that arrives later, at the
    // first show, makes each choice lay out its whole popup list again, thousands of names once a
    // rating text has filled them.
    for (QWidget *w : findChildren<QWidget *>()) w->ensurePolished();
}
