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

QString ElskoGUI::_pgn_not_a_file(const QString &path, const QString &shown)
{
    switch (paths::kindOf(path)) {
    case paths::Kind::Missing:
    case paths::Kind::File: return QString();
    case paths::Kind::Folder: return i18n::tr("dlg_pgn_folder_d", {{"path", shown}});
    case paths::Kind::Fifo: return i18n::tr("dlg_pgn_fifo_d", {{"path", shown}});
    case paths::Kind::Other: break;
    }
    return i18n::tr("dlg_pgn_special_d", {{"path", shown}});
}

void ElskoGUI::_follow(bool on)
{
    const QString pgn = _field_path(QStringLiteral("pgn"));
    if (!on) {
        _following().stop();
        return;
    }
    // A folder or a pipe never grows by games: nothing would ever be rated.
    const QString notAFile = _pgn_not_a_file(pgn, paths::baseName(pgn));
    if (!notAFile.isNull()) {
        follow_btn->setChecked(false);
        status->showMessage(i18n::tr("status_follow_off", {{"msg", notAFile}}));
        return;
    }
    status->showMessage(i18n::tr("status_follow_on", {{"file", paths::baseName(pgn)}}));
    _following().start();
}

void ElskoGUI::_follow_run()
{
    if (_runs().isActive()) return;
    _run();
    // The checks refused the run (their warning has shown, once) or its anchors file could not be
    // written: following would only meet the same refusal at the next change. The status, which said
    // that the PGN is followed, says why it no longer is.
    if (_runs().isActive()) return;
    follow_btn->setChecked(false);
    const QString pgn = _field_path(QStringLiteral("pgn"));
    const QString notAFile = _pgn_not_a_file(pgn, paths::baseName(pgn));
    status->showMessage(notAFile.isNull() ? i18n::tr("status_follow_refused")
                                          : i18n::tr("status_follow_off", {{"msg", notAFile}}));
}
