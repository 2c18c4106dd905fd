// The Calculate button's run: the input checks, the anchors temporary file, the worker and the handlers
// that end a run, the Stop button; the copy-command button. The runs' bookkeeping is RunSession's.
#include "anchors/anchor.h"
#include "anchors/anchorpanel.h"
#include "app/elskogui.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "history/runhistory.h"
#include "i18n/catalogue.h"
#include "inputs/enginenames.h"
#include "inputs/pathfields.h"
#include "run/commandline.h"
#include "run/consolepane.h"
#include "run/consolesplit.h"
#include "run/elapsedlabel.h"
#include "run/elskoworker.h"
#include "run/pgnfollower.h"
#include "run/runchecks.h"
#include "run/runsession.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

RunSession &ElskoGUI::_runs()
{
    if (_run_session) return *_run_session;
    _run_session = new RunSession(this);
    // The run's end does not wait for the console: its backlog goes on in later passes, after the ranking.
    connect(_run_session, &RunSession::output, console, &ConsolePane::queueLines);
    connect(_run_session, &RunSession::started, this, [this] {
        stop_btn->setEnabled(true);
        lbl_elapsed->start();
    });
    connect(_run_session, &RunSession::ended, this, &ElskoGUI::_on_run_ended);
    return *_run_session;
}

void ElskoGUI::_on_run_ended(RunOutcome outcome, const QString &detail, const QString &anchors_tmp)
{
    stop_btn->setEnabled(false);
    lbl_elapsed->stop();
    // A failed run ends following before its error shows, so that no further run starts behind the box;
    // a stopped one was asked to end it.
    if (outcome == RunOutcome::Error || outcome == RunOutcome::Stopped) follow_btn->setChecked(false);
    switch (outcome) {
    case RunOutcome::Success: _on_finished(detail, anchors_tmp); return;
    case RunOutcome::Error: _on_error(detail); return;
    case RunOutcome::Stopped: _on_stopped(anchors_tmp, detail); return;
    case RunOutcome::NoResult: _on_no_result(anchors_tmp); return;
    }
}

QStringList ElskoGUI::_build_cmd(const QString &out_txt, const QString &out_csv, const QString &anchors_tmp) const
{
    commandline::Arguments arguments;
    arguments.elsko = _field_path(QStringLiteral("elsko"));
    arguments.whiteAdvantage = chk_white->isChecked();
    arguments.anchorsTmp = anchors_tmp;
    arguments.pgn = _field_path(QStringLiteral("pgn"));
    arguments.outTxt = out_txt;
    arguments.outCsv = out_csv;
    return commandline::buildArguments(arguments);
}

void ElskoGUI::_copy_cmd()
{
    QString result = _field_path(QStringLiteral("out_txt"));
    if (result.isEmpty()) result = pathfields::proposedResultName();
    const commandline::CompanionPaths paths = commandline::companionPaths(result);
    const QString anchorsTmp = _get_anchors().isEmpty() ? QString() : paths.anchorsTmp;
    QGuiApplication::clipboard()->setText(commandline::shellCommand(_build_cmd(result, paths.csv, anchorsTmp)));
    status->showMessage(i18n::tr("status_copied"));
}

void ElskoGUI::_run()
{
    using runchecks::Failure;
    const QString elsko = _field_path(QStringLiteral("elsko"));
    const QString pgn = _field_path(QStringLiteral("pgn"));
    QString result = _field_path(QStringLiteral("out_txt"));
    const AnchorList anchors = _get_anchors();
    const QList<int> unanchored = _ticked_without_anchor();
    const Failure failure = runchecks::firstFailure({elsko, pgn, anchors.size(), unanchored});

    switch (failure) {
    case Failure::ElskoMissing:
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_elsko_missing"), i18n::tr("dlg_elsko_missing_d"));
        return;
    case Failure::ElskoNotFound:
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_elsko_notfound"),
                          i18n::tr("dlg_elsko_notfound_d", {{"path", elsko}}));
        return;
    case Failure::PgnMissing: {
        // Something at the path that is no file is named for what it is, not reported missing.
        const QString notAFile = _pgn_not_a_file(pgn, pgn);
        if (notAFile.isNull())
            dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"), i18n::tr("dlg_pgn_missing_d"));
        else
            dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_not_pgn"), notAFile);
        return;
    }
    case Failure::TickedWithoutAnchor:
    case Failure::TooFewAnchors:
    case Failure::None: break;
    }
    // The field keeps its default even when the anchors check then fails.
    if (result.isEmpty()) {
        result = paths::joinPath(paths::dirName(pgn), pathfields::proposedResultName());
        _propose_result(result);
    }
    const commandline::CompanionPaths paths = commandline::companionPaths(result);
    if (!_refuse_output_clash(result, paths.csv, pgn, elsko, anchors.isEmpty() ? QString() : paths.anchorsTmp)) return;

    QString anchorsTmp;
    if (failure == Failure::TooFewAnchors) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_anchor_min"), i18n::tr("dlg_anchor_min_d"));
        return;
    }
    if (failure == Failure::TickedWithoutAnchor) {
        const char *body = unanchored.size() == 1 ? "dlg_anchor_unset_one_d" : "dlg_anchor_unset_d";
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_anchor_unset"),
                          i18n::tr(body, {{"rows", runchecks::rowNumbers(unanchored)}}));
        return;
    }
    if (!anchors.isEmpty()) {
        anchorsTmp = paths.anchorsTmp;
        // The path is derived, never chosen, and may lie in a shared folder: whatever stands there is
        // replaced, never written through.
        const QString failed = textfile::replaceFile(anchorsTmp, commandline::formatAnchorsTmp(anchors));
        if (!failed.isNull()) {
            dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_anchor_err"), failed);
            return;
        }
    }

    const QStringList cmd = _build_cmd(result, paths.csv, anchorsTmp);
    // The marks of the previous run's ignored anchors speak of that run.
    _anchor_panel->clearIgnoredMarks();
    _run_anchors = anchors;
    _run_result = result;
    console->dropQueued();
    console->clear();
    btn_run->setEnabled(false);
    status->showMessage(i18n::tr("status_calc"));

    const consolesplit::Limits &limits = console->limits();
    _worker = _runs().start(cmd, result, anchorsTmp,
                            {limits.queuedLines(), limits.queuedCharacters(), limits.lineCharacters});
}

bool ElskoGUI::_refuse_output_clash(const QString &result, const QString &csv, const QString &pgn, const QString &elsko,
                                    const QString &anchorsTmp)
{
    // The calculator would write its rating text or its CSV over a file the run reads or runs.
    const runchecks::OutputClash clash = runchecks::outputClash(result, csv, pgn, elsko, anchorsTmp);
    if (clash.with == runchecks::Clash::None) return true;
    const char *body = clash.with == runchecks::Clash::Pgn     ? "dlg_out_clash_pgn_d"
                       : clash.with == runchecks::Clash::Elsko ? "dlg_out_clash_elsko_d"
                                                               : "dlg_out_clash_anchors_d";
    dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_out_clash"),
                      i18n::tr(body, {{"path", clash.output}, {"other", clash.other}}));
    return false;
}

void ElskoGUI::_on_log(const QString &line) { console->queueLine(line); }

void ElskoGUI::_delete_anchors_tmp(const QString &anchors_tmp)
{
    // Only the run's own file: a link put in its place (the folder may be shared) is not followed to a
    // regular file and removed.
    if (!anchors_tmp.isEmpty() && !QFileInfo(anchors_tmp).isSymLink() && paths::isRegularFile(anchors_tmp))
        QFile::remove(anchors_tmp);
}

void ElskoGUI::_on_finished(const QString &text, const QString &anchors_tmp)
{
    // Read once for the table, the engine choices, the anchors' check and the history.
    const QList<ResultRecord> records = _parse_txt(text);
    // A calculator that ranked no engine has not succeeded, whatever its exit code.
    if (records.isEmpty()) {
        _on_none_ranked(anchors_tmp);
        return;
    }
    btn_run->setEnabled(true);
    _delete_anchors_tmp(anchors_tmp);
    // The list is filled from the rating text the result field names now. While that is the file the
    // run wrote, its text is the one the worker read; only a path changed during the run is read here.
    if (_engines.isEmpty()) {
        const QString result = _field_path(QStringLiteral("out_txt"));
        if (result == _run_result) {
            const QStringList names = enginenames::ratingNames(text);
            if (!names.isEmpty()) _set_engines(names);
        } else if (paths::isRegularFile(result)) {
            _load_from_rating_file(result);
        }
    }
    _display_records(records, ratingtext::notes(text));
    // Engines that joined the ranking (new entrants of a tournament being followed) can be picked as
    // anchors at once.
    QStringList ranked;
    for (const ResultRecord &record : records) ranked.append(record.name);
    _add_engines(ranked);
    status->showMessage(i18n::tr("status_done", {{"n", table->rowCount()}}));
    _report_ignored_anchors(records, text);
    runhistory::note(this, status, _field_path(QStringLiteral("pgn")), records);
}

void ElskoGUI::_report_ignored_anchors(const QList<ResultRecord> &records, const QString &text)
{
    const QStringList ignored = runchecks::ignoredAnchors(_run_anchors, records, text);
    if (ignored.isEmpty()) return;
    // A ranking off the anchors' scale must not be followed by more of the same, each reported as done.
    follow_btn->setChecked(false);
    QStringList ticked;
    for (const Anchor &anchor : _run_anchors) {
        if (!ticked.contains(anchor.name)) ticked.append(anchor.name);
    }
    _anchor_panel->markIgnored(ignored);
    const QString names = ignored.join(QStringLiteral(", "));
    status->showMessage(i18n::tr("status_anc_ignored", {{"n", table->rowCount()}, {"names", names}}));
    const char *body = ignored.size() == ticked.size() ? "dlg_anc_ignored_all_d" : "dlg_anc_ignored_some_d";
    dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_anc_ignored"), i18n::tr(body, {{"names", names}}));
}

void ElskoGUI::_on_error(const QString &msg)
{
    // The error line goes through appendPlain, which puts the queued output first.
    btn_run->setEnabled(true);
    console->appendPlain(QStringLiteral("\n[ERREUR] ") + msg);
    status->showMessage(i18n::tr("status_error", {{"msg", msg}}));
    dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_elsko_err"), msg);
}

void ElskoGUI::_on_no_result(const QString &anchors_tmp)
{
    // The file at the result path, if any, is the previous run's: it is neither read nor shown.
    btn_run->setEnabled(true);
    _delete_anchors_tmp(anchors_tmp);
    console->appendPlain(i18n::tr("console_no_result"));
    status->showMessage(i18n::tr("status_no_result"));
}

void ElskoGUI::_on_none_ranked(const QString &anchors_tmp)
{
    btn_run->setEnabled(true);
    _delete_anchors_tmp(anchors_tmp);
    console->appendPlain(i18n::tr("console_no_result"));
    status->showMessage(i18n::tr("status_none_ranked"));
}

void ElskoGUI::_stop()
{
    if (!_runs().isActive()) return;
    // Stopping while following also ends following: the next change would otherwise start another run.
    follow_btn->setChecked(false);
    // Pressed once: the run ends within the processes' grace, then _on_stopped.
    stop_btn->setEnabled(false);
    _runs().stop();
}

void ElskoGUI::_on_stopped(const QString &anchors_tmp, const QString &incomplete)
{
    // Neither a success nor an error: the table and the engine list stay as they were, no box.
    btn_run->setEnabled(true);
    _delete_anchors_tmp(anchors_tmp);
    // The user asked for the end: the last lines printed show at once, not after the whole backlog.
    console->dropBacklog();
    console->appendPlain(i18n::tr("console_stopped"));
    if (!incomplete.isEmpty()) console->appendPlain(incomplete);
    status->showMessage(incomplete.isEmpty() ? i18n::tr("status_stopped") : incomplete);
}

void ElskoGUI::_stop_worker()
{
    // The close starts nothing more.
    if (_follower) _follower->stop();
    if (_run_session) _run_session->shutdown();
    if (stop_btn) stop_btn->setEnabled(false);
    if (lbl_elapsed) lbl_elapsed->stop();
    // The lines handed over but not shown yet are dropped: the window is going, and inserting a long
    // backlog would hold up the close.
    console->dropQueued();
}
