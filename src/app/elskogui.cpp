// The main window's construction: the button row, the groups, the console and the status bar, and the
// texts of the button row and the console group.
#include "app/elskogui.h"

#include "app/accessibility.h"
#include "app/shortcuts.h"
#include "headtohead/h2hwindow.h"
#include "history/runhistory.h"
#include "i18n/catalogue.h"
#include "i18n/qttexts.h"
#include "inputs/pgndrops.h"
#include "run/consolegroup.h"
#include "run/elapsedlabel.h"
#include "run/runsession.h"
#include "ui/focusframes.h"
#include "ui/theme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

ElskoGUI::ElskoGUI()
    : QMainWindow(nullptr)
    , _settings_guard(settingsfile::setAsideIfTooLarge(settingsfile::storePath(ORG, APP)))
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The native store is this very file here; opened by its name, it is the guarded one (or none).
    , settings(_settings_guard.openPath(), QSettings::IniFormat)
#else
    , settings(QString::fromLatin1(ORG), QString::fromLatin1(APP))
#endif
    , _dialogs(std::make_unique<QtDialogs>())
{
    // Qt's own texts (file dialogs, standard buttons, key names) speak the interface's language too.
    i18n::setQtLanguage(i18n::currentLanguage());
    // The state fields start empty by their initialisers; the paths are restored only once every widget exists.
    _build_ui();
    _runs();
    _following();
    _restore_settings();
    runhistory::attach(this, status, _field_path(QStringLiteral("pgn")));
    new WindowShortcuts(*this);
    _accessible = new AccessibleNames(*this);
    // A PGN dropped on the window becomes the PGN path as if browsed for.
    connect(new PgnDrops(*this), &PgnDrops::dropped, this, &ElskoGUI::_open_pgn);
    new FocusFrames(*this);
}

ElskoGUI::~ElskoGUI()
{
    _cancel_engines_load();
    _stop_worker();
}

void ElskoGUI::setDialogs(std::unique_ptr<Dialogs> dialogs) { _dialogs = std::move(dialogs); }

void ElskoGUI::_build_ui()
{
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
    btn_run = new QPushButton(central);
    btn_run->setObjectName("run_btn");
    connect(btn_run, &QPushButton::clicked, this, &ElskoGUI::_run);
    stop_btn = new QPushButton(central);
    stop_btn->setObjectName("stop_btn");
    stop_btn->setEnabled(false);
    connect(stop_btn, &QPushButton::clicked, this, &ElskoGUI::_stop);
    follow_btn = new QPushButton(central);
    follow_btn->setObjectName("follow_btn");
    follow_btn->setCheckable(true);
    follow_btn->setStyleSheet(theme::followCheckedStyle());
    connect(follow_btn, &QPushButton::toggled, this, &ElskoGUI::_follow);
    btn_load_res = new QPushButton(central);
    btn_load_res->setObjectName("load_btn");
    connect(btn_load_res, &QPushButton::clicked, this, &ElskoGUI::_load_result_file);
    btn_clr = new QPushButton(central);
    btn_clr->setFixedWidth(80);
    connect(btn_clr, &QPushButton::clicked, this, &ElskoGUI::_clear_results);
    buttons->addWidget(btn_run);
    buttons->addWidget(stop_btn);
    buttons->addWidget(follow_btn);
    buttons->addWidget(btn_load_res);
    buttons->addWidget(btn_clr);
    root->addLayout(buttons);

    _grp_files = _build_files();
    _grp_anchors = _build_anchors();
    _grp_results = _build_results();
    // The head-to-head window opens on the ranking as the table shows it and follows each change of it.
    connect(_btn_h2h, &QPushButton::clicked, this, [this] {
        const HeadToHeadWindow::Host host{this, [this]() -> Dialogs & { return dialogs(); },
                                          [this] { return _field_path(QStringLiteral("pgn")); }};
        _h2h = HeadToHeadWindow::open(_h2h, host, table->displayedRecords());
    });
    connect(table, &ResultsTableWidget::rankingChanged, this, [this](const QList<RankingRecord> &records) {
        if (_h2h) _h2h->setRanking(records);
    });
    root->addWidget(_grp_files, 0);
    root->addWidget(_grp_anchors, 0);
    root->addWidget(_grp_results, 1);

    _console_group = new ConsoleGroup(central);
    _grp_console = _console_group;
    console = _console_group->pane;
    root->addWidget(_grp_console, 0);
    _retranslate_window();

    status = new QStatusBar(this);
    setStatusBar(status);
    status->showMessage(i18n::tr("status_ready"));
    lbl_elapsed = new ElapsedLabel(status);
    status->addPermanentWidget(lbl_elapsed);
    lbl_elapsed->hide();
    lbl_elapsed->setToolTip(i18n::tr("tip_elapsed"));
    // Styled now, top-down, while every engine choice holds one entry: a font that arrives later, at the
    // first show, makes each choice lay out its whole popup list again, thousands of names once a
    // rating text has filled them.
    for (QWidget *w : findChildren<QWidget *>()) w->ensurePolished();

    // At 900 by 780 the anchors and console groups get less than they ask for, so a taller window would
    // give them its extra height first. Laid out once now, they keep what they have at this size, and the
    // results group, asking for no more than its minimum, takes every pixel beyond it.
    layout()->activate();
    central->layout()->activate();
    _grp_anchors->setMaximumHeight(_grp_anchors->height());
    _grp_console->setMaximumHeight(_grp_console->height());
    _grp_results->setMinimumHeight(_grp_results->minimumSizeHint().height());
    _grp_results->setSizePolicy(_grp_results->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
}

void ElskoGUI::_retranslate_window(int passes)
{
    if (passes & PanelTexts) {
        setWindowTitle(i18n::tr("window_title"));
        btn_run->setText(i18n::tr("btn_run"));
        btn_run->setToolTip(i18n::tr("tip_run"));
        stop_btn->setText(i18n::tr("btn_stop"));
        stop_btn->setToolTip(i18n::tr("tip_stop"));
        follow_btn->setText(i18n::tr("btn_follow"));
        follow_btn->setToolTip(i18n::tr("tip_follow"));
        btn_load_res->setText(i18n::tr("btn_load_res"));
        btn_load_res->setToolTip(i18n::tr("tip_load_res"));
        btn_clr->setText(i18n::tr("btn_clear"));
        if (lbl_elapsed) lbl_elapsed->setToolTip(i18n::tr("tip_elapsed"));
    }
    _console_group->retranslate(passes);
}
