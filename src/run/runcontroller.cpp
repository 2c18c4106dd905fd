// The Calculate button's run: the input checks, the anchors temporary file, the worker and the handlers
// that end a run; the copy-command button; the console's batched output.
#include "anchors/anchor.h"
#include "app/elskogui.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "inputs/pathfields.h"
#include "run/commandline.h"
#include "run/elskoworker.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <utility>

namespace {

// How much output one pass of the event loop inserts; the rest waits for the next pass. The layout that
// follows the edit block costs in proportion to what the block inserted, so a bound on the inserted
// characters bounds the pass, on any machine and at any load; a bound on time would not, because the
// layout comes after the clock has stopped. Each paragraph also counts a fixed cost of its own, so that
// a flood of empty lines is bounded too.
constexpr qsizetype CONSOLE_PASS_BUDGET = 64 * 1024;
constexpr qsizetype CONSOLE_PARAGRAPH_COST = 64;

// An output line longer than this goes onto the console as several paragraphs of at most this many
// characters. Qt lays out a run of text without a break opportunity in time that grows with the square
// of its length (a line of a million letters froze the window for minutes); at this length a paragraph
// takes a few milliseconds, and the view wraps such a line anyway.
constexpr qsizetype CONSOLE_PARAGRAPH_MAX = 4096;

// Appends `lines` from `from` on, each as its own paragraph, exactly as QTextEdit::append would
// (the first paragraph of an empty document is that document's empty block; the view follows the end
// when it was at the end), but as plain text and in one edit block. Stops once the lines inserted have
// spent `budget` (never when it is negative), after one line at least; returns the index of the first
// line not inserted.
qsizetype appendPlain(QTextEdit *console, const QStringList &lines, qsizetype from, qsizetype budget)
{
    QTextDocument *doc = console->document();
    // The console is a log: an undo history would only hold a second copy of every line.
    if (doc->isUndoRedoEnabled()) doc->setUndoRedoEnabled(false);
    QScrollBar *bar = console->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    qsizetype i = from;
    qsizetype spent = 0;
    while (i < lines.size()) {
        const QString &line = lines.at(i);
        const qsizetype cost = line.size() + CONSOLE_PARAGRAPH_COST;
        if (budget >= 0 && i > from && spent + cost > budget) break;
        spent += cost;
        ++i;
        if (!doc->isEmpty()) cursor.insertBlock();
        cursor.insertText(line);
    }
    cursor.endEditBlock();
    if (atBottom) bar->setValue(bar->maximum());
    return i;
}

void insertPending(ElskoGUI &w, qsizetype budget)
{
    if (w._console_pending.isEmpty()) return;
    const qsizetype done = appendPlain(w.console, w._console_pending, 0, budget);
    w._console_pending.remove(0, done);
}

void scheduleFlush(ElskoGUI &w)
{
    if (w._console_flush_queued) return;
    w._console_flush_queued = true;
    QMetaObject::invokeMethod(
        &w,
        [&w] {
            w._console_flush_queued = false;
            insertPending(w, CONSOLE_PASS_BUDGET);
            if (!w._console_pending.isEmpty()) {
                scheduleFlush(w);
            } else if (w._console_then) {
                std::exchange(w._console_then, {})();
            }
        },
        Qt::QueuedConnection);
}

// Runs `handler` once every pending line is on the console: at once when none is pending.
void afterConsole(ElskoGUI &w, std::function<void()> handler)
{
    if (w._console_pending.isEmpty()) {
        handler();
        return;
    }
    w._console_then = std::move(handler);
    scheduleFlush(w);
}

} // namespace

QStringList ElskoGUI::_build_cmd(const QString &out_txt, const QString &out_csv, const QString &anchors_tmp) const
{
    return commandline::buildArguments(_field_path(QStringLiteral("elsko")), chk_white->isChecked(), anchors_tmp,
                                       _field_path(QStringLiteral("pgn")), out_txt, out_csv);
}

void ElskoGUI::_copy_cmd()
{
    QString result = _field_path(QStringLiteral("out_txt"));
    if (result.isEmpty()) result = pathfields::proposedResultName();
    const commandline::CompanionPaths paths = commandline::companionPaths(result);
    const QString anchorsTmp = _get_anchors().isEmpty() ? QString() : paths.anchorsTmp;
    QGuiApplication::clipboard()->setText(_build_cmd(result, paths.csv, anchorsTmp).join(u' '));
    status->showMessage(i18n::tr("status_copied"));
}

void ElskoGUI::_run()
{
    const QString elsko = _field_path(QStringLiteral("elsko"));
    const QString pgn = _field_path(QStringLiteral("pgn"));
    QString result = _field_path(QStringLiteral("out_txt"));

    if (elsko.isEmpty()) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_elsko_missing"), i18n::tr("dlg_elsko_missing_d"));
        return;
    }
    if (!paths::isRegularFile(elsko)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_elsko_notfound"),
                          i18n::tr("dlg_elsko_notfound_d", {{"path", elsko}}));
        return;
    }
    if (!paths::isRegularFile(pgn)) {
        dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"), i18n::tr("dlg_pgn_missing_d"));
        return;
    }
    if (result.isEmpty()) {
        result = paths::joinPath(paths::dirName(pgn), pathfields::proposedResultName());
        _fle.value(QStringLiteral("out_txt"))->setText(result);
    }
    const commandline::CompanionPaths paths = commandline::companionPaths(result);

    QString anchorsTmp;
    const AnchorList anchors = _get_anchors();
    if (!anchors.isEmpty()) {
        if (anchors.size() < 2) {
            dialogs().message(this, Dialogs::Box::Warning, i18n::tr("dlg_anchor_min"), i18n::tr("dlg_anchor_min_d"));
            return;
        }
        anchorsTmp = paths.anchorsTmp;
        // The path is derived, never chosen, and may lie in a shared folder: whatever stands there is
        // replaced, never written through.
        const QString failure = textfile::replaceFile(anchorsTmp, commandline::formatAnchorsTmp(anchors));
        if (!failure.isNull()) {
            dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_anchor_err"), failure);
            return;
        }
    }

    const QStringList cmd = _build_cmd(result, paths.csv, anchorsTmp);
    _console_drop_pending();
    console->clear();
    btn_run->setEnabled(false);
    status->showMessage(i18n::tr("status_calc"));

    // The previous worker has emitted its last signal; it goes once its thread has ended. QThread::finished
    // is named explicitly: ElskoWorker::finished is the run's result, not the end of the thread.
    if (ElskoWorker *previous = _worker) {
        connect(previous, &QThread::finished, previous, &QObject::deleteLater);
        if (previous->isFinished()) previous->deleteLater();
    }
    auto *worker = new ElskoWorker(cmd, result, this);
    _worker = worker;
    _run_active = true;
    // Each handler first checks that its run is still the live one: signals already queued when a run is
    // stopped are delivered all the same, and must then do nothing.
    const auto live = [this, worker] { return _run_active && _worker == worker; };
    connect(worker, &ElskoWorker::log, this, [this, live](const QString &line) {
        if (live()) _on_log(line);
    });
    // The run's last signal waits for the console to catch up with the output before its handler runs.
    connect(worker, &ElskoWorker::finished, this, [this, live, anchorsTmp](const QString &text) {
        if (live()) afterConsole(*this, [this, text, anchorsTmp] { _on_finished(text, anchorsTmp); });
    });
    connect(worker, &ElskoWorker::error, this, [this, live](const QString &msg) {
        if (live()) afterConsole(*this, [this, msg] { _on_error(msg); });
    });
    worker->start();
}

void ElskoGUI::_on_log(const QString &line)
{
    const qsizetype size = line.size();
    if (size <= CONSOLE_PARAGRAPH_MAX) {
        _console_pending.append(line);
    } else {
        for (qsizetype at = 0; at < size;) {
            qsizetype n = qMin(CONSOLE_PARAGRAPH_MAX, size - at);
            // Never between the two halves of a surrogate pair.
            if (at + n < size && line.at(at + n - 1).isHighSurrogate()) --n;
            _console_pending.append(line.mid(at, n));
            at += n;
        }
    }
    scheduleFlush(*this);
}

void ElskoGUI::_console_flush() { insertPending(*this, -1); }

void ElskoGUI::_console_drop_pending()
{
    _console_pending.clear();
    // A handler waiting for those lines now runs at the next pass, after the caller's own clearing.
    if (_console_then) scheduleFlush(*this);
}

void ElskoGUI::_console_append_plain(const QString &text)
{
    _console_flush();
    appendPlain(console, QStringList{text}, 0, -1);
}

void ElskoGUI::_on_finished(const QString &text, const QString &anchors_tmp)
{
    _console_flush();
    _run_active = false;
    btn_run->setEnabled(true);
    if (!anchors_tmp.isEmpty() && paths::isRegularFile(anchors_tmp)) QFile::remove(anchors_tmp);
    if (_engines.isEmpty()) {
        const QString result = _field_path(QStringLiteral("out_txt"));
        if (paths::isRegularFile(result)) _load_from_rating_file(result);
    }
    _display(text);
    status->showMessage(i18n::tr("status_done", {{"n", table->rowCount()}}));
}

void ElskoGUI::_on_error(const QString &msg)
{
    // The error line goes through _console_append_plain, which puts the pending output first.
    _run_active = false;
    btn_run->setEnabled(true);
    _console_append_plain(QStringLiteral("\n[ERREUR] ") + msg);
    status->showMessage(i18n::tr("status_error", {{"msg", msg}}));
    dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_elsko_err"), msg);
}

void ElskoGUI::_stop_worker()
{
    // Whatever is still queued from a stopped run must find it no longer live. The lines it handed over
    // but the console has not shown yet are dropped: the window is going, and inserting a long backlog
    // would hold up the close.
    _run_active = false;
    _console_then = nullptr;
    _console_pending.clear();
    if (_worker) {
        disconnect(_worker, nullptr, this, nullptr);
        if (_worker->isRunning()) {
            _worker->requestInterruption();
            _worker->wait();
        }
    }
    // Workers replaced earlier have sent their last signal and are ending; none may outlive the window.
    for (ElskoWorker *old : findChildren<ElskoWorker *>(Qt::FindDirectChildrenOnly)) {
        if (old != _worker) old->wait();
    }
}
