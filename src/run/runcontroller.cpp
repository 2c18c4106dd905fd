// The Calculate button's run: the input checks, the anchors temporary file, the worker and the handlers
// that end a run; the copy-command button. The run's own state lives here, in ElskoGUI::RunState.
#include "anchors/anchor.h"
#include "app/elskogui.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "inputs/pathfields.h"
#include "run/commandline.h"
#include "run/consolepane.h"
#include "run/elskoworker.h"
#include "run/runchecks.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

// Whether the latest run is still live, and the connections that hand its signals to the window. A child
// of the window, made at the first run.
class ElskoGUI::RunState : public QObject {
public:
    explicit RunState(ElskoGUI &window)
        : QObject(&window)
        , w(window)
    {
    }

    // Makes `worker` the live run and connects its signals to the window's handlers; the run's last
    // signal waits for the console to catch up with the output before its handler runs.
    void begin(ElskoWorker *worker, const QString &anchorsTmp)
    {
        active = true;
        // Each handler first checks that its run is still the live one: signals already queued when a run
        // is stopped are delivered all the same, and must then do nothing.
        const auto live = [this, worker] { return active && w._worker == worker; };
        connect(worker, &ElskoWorker::log, this, [this, live](const QString &line) {
            if (live()) w._on_log(line);
        });
        connect(worker, &ElskoWorker::finished, this, [this, live, anchorsTmp](const QString &text) {
            if (live()) w.console->afterCaughtUp([this, text, anchorsTmp] { w._on_finished(text, anchorsTmp); });
        });
        connect(worker, &ElskoWorker::error, this, [this, live](const QString &msg) {
            if (live()) w.console->afterCaughtUp([this, msg] { w._on_error(msg); });
        });
    }

    // The run's completion or error handler runs.
    void end() { active = false; }

    // Whatever is still queued from a stopped run must find it no longer live.
    void stop()
    {
        active = false;
        if (ElskoWorker *worker = w._worker) {
            disconnect(worker, nullptr, this, nullptr);
            if (worker->isRunning()) {
                worker->requestInterruption();
                worker->wait();
            }
        }
        // Workers replaced earlier have sent their last signal and are ending; none may outlive the window.
        for (ElskoWorker *old : w.findChildren<ElskoWorker *>(Qt::FindDirectChildrenOnly)) {
            if (old != w._worker) old->wait();
        }
    }

private:
    ElskoGUI &w;
    // A run has started and neither its completion nor its error handler has run, nor has it been stopped.
    bool active = false;
};

ElskoGUI::RunState &ElskoGUI::_runs()
{
    if (!_run_state) _run_state = new RunState(*this);
    return *_run_state;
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
    case Failure::PgnMissing:
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"), i18n::tr("dlg_pgn_missing_d"));
        return;
    case Failure::TooFewAnchors:
    case Failure::TickedWithoutAnchor:
    case Failure::None: break;
    }
    // The field keeps its default even when the anchors check then fails.
    if (result.isEmpty()) {
        result = paths::joinPath(paths::dirName(pgn), pathfields::proposedResultName());
        _fle.value(QStringLiteral("out_txt"))->setText(result);
    }
    const commandline::CompanionPaths paths = commandline::companionPaths(result);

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
    console->dropQueued();
    console->clear();
    btn_run->setEnabled(false);
    status->showMessage(i18n::tr("status_calc"));

    // The previous worker has emitted its last signal; it goes once its thread has ended. QThread::finished
    // is named explicitly: ElskoWorker::finished is the run's result, not the end of the thread.
    if (ElskoWorker *previous = _worker) {
        connect(previous, &QThread::finished, previous, &QObject::deleteLater);
        if (previous->isFinished()) previous->deleteLater();
    }
    RunState &runs = _runs();
    auto *worker = new ElskoWorker(cmd, result, this);
    _worker = worker;
    runs.begin(worker, anchorsTmp);
    worker->start();
}

void ElskoGUI::_on_log(const QString &line) { console->queueLine(line); }

void ElskoGUI::_on_finished(const QString &text, const QString &anchors_tmp)
{
    console->flush();
    _runs().end();
    btn_run->setEnabled(true);
    // Only the run's own file: a link put in its place (the folder may be shared) is not followed to a
    // regular file and removed.
    if (!anchors_tmp.isEmpty() && !QFileInfo(anchors_tmp).isSymLink() && paths::isRegularFile(anchors_tmp))
        QFile::remove(anchors_tmp);
    if (_engines.isEmpty()) {
        const QString result = _field_path(QStringLiteral("out_txt"));
        if (paths::isRegularFile(result)) _load_from_rating_file(result);
    }
    _display(text);
    status->showMessage(i18n::tr("status_done", {{"n", table->rowCount()}}));
}

void ElskoGUI::_on_error(const QString &msg)
{
    // The error line goes through appendPlain, which puts the queued output first.
    _runs().end();
    btn_run->setEnabled(true);
    console->appendPlain(QStringLiteral("\n[ERREUR] ") + msg);
    status->showMessage(i18n::tr("status_error", {{"msg", msg}}));
    dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_elsko_err"), msg);
}

void ElskoGUI::_stop_worker()
{
    // Without a run state no run has started, so there is no worker to stop; none is made now, when the
    // window may be going.
    if (_run_state) _run_state->stop();
    // The lines handed over but not shown yet are dropped: the window is going, and inserting a long
    // backlog would hold up the close.
    console->abandon();
}
