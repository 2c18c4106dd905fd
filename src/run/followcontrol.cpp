// The Follow button: while it is checked, the PGN is rated again by itself as the tournament writing it
// adds games. The watching and the timing are PgnFollower's; here the window starts the runs it asks for
// and turns it off where a run cannot go on.
#include "app/elskogui.h"
#include "common/paths.h"
#include "i18n/catalogue.h"
#include "run/pgnfollower.h"
#include "run/runsession.h"

#include <QPushButton>
#include <QStatusBar>

PgnFollower &ElskoGUI::_following()
{
    if (_follower) return *_follower;
    _follower = new PgnFollower([this] { return _field_path(QStringLiteral("pgn")); }, this);
    // Every run counts, the ones started by hand too: the spacing runs from the previous run's start.
    connect(&_runs(), &RunSession::started, _follower, &PgnFollower::runStarted);
    connect(&_runs(), &RunSession::ended, _follower, &PgnFollower::runEnded);
    connect(_follower, &PgnFollower::runDue, this, &ElskoGUI::_follow_run);
    connect(_follower, &PgnFollower::missingChanged, this, [this](bool missing) {
        const QString file = paths::baseName(_field_path(QStringLiteral("pgn")));
        // An empty PGN field names no file to wait for.
        if (missing && file.isEmpty())
            status->showMessage(i18n::tr("dlg_pgn_missing_d"));
        else
            status->showMessage(i18n::tr(missing ? "status_follow_missing" : "status_follow_on", {{"file", file}}));
    });
    return *_follower;
}

void ElskoGUI::_follow(bool on)
{
    if (!on) {
        _following().stop();
        return;
    }
    status->showMessage(i18n::tr("status_follow_on", {{"file", paths::baseName(_field_path(QStringLiteral("pgn")))}}));
    _following().start();
}

void ElskoGUI::_follow_run()
{
    if (_runs().isActive()) return;
    _run();
    // The checks refused the run (their warning has shown, once) or its anchors file could not be
    // written: following would only meet the same refusal at the next change.
    if (!_runs().isActive()) follow_btn->setChecked(false);
}
