// Each signal of a worker first checks that its run is still the live one: signals already queued when a
// run is stopped or replaced are delivered all the same, and must then do nothing.
#include "run/runsession.h"

#include "common/fileidentity.h"
#include "i18n/catalogue.h"
#include "run/elskoworker.h"

RunSession::RunSession(QObject *parent)
    : QObject(parent)
{
}

RunSession::~RunSession() { shutdown(); }

ElskoWorker *RunSession::start(const QStringList &cmd, const QString &resultPath, const QString &anchorsTmp,
                               const LineBuffer::Bounds &bounds)
{
    // The previous worker has emitted its last signal; it goes once its thread has ended. QThread::finished
    // is named explicitly: ElskoWorker::finished is the run's result, not the end of the thread.
    if (ElskoWorker *previous = current) {
        disconnect(previous, nullptr, this, nullptr);
        connect(previous, &QThread::finished, previous, &QObject::deleteLater);
        if (previous->isFinished()) previous->deleteLater();
    }
    auto *worker = new ElskoWorker(cmd, resultPath, bounds.lineCharacters, this);
    current = worker;
    currentAnchorsTmp = anchorsTmp;
    active = true;
    stopping = false;

    // The lines go into the buffer on the worker's thread, one notice per batch: a queued signal per
    // line would pile up without bound whenever the calculator prints faster than the console shows.
    auto buffer = std::make_shared<LineBuffer>(bounds);
    lines = buffer;
    connect(
        worker, &ElskoWorker::log, this,
        [this, worker, buffer](const QString &line, qint64 leftOut) {
            if (buffer->push(line, leftOut))
                QMetaObject::invokeMethod(
                    this, [this, worker] { deliver(worker); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(worker, &ElskoWorker::finished, this, [this, worker](const QString &text) {
        if (!isLive(worker) || stopping) return;
        // The text was read from the file that the calculator left; a file changed since is someone
        // else's, and what it says is not this run's ranking.
        if (fileidentity::of(worker->out_txt) != worker->resultIdentity())
            finish(worker, RunOutcome::Error, i18n::tr("err_result_changed", {{"path", worker->out_txt}}));
        else
            finish(worker, RunOutcome::Success, text);
    });
    connect(worker, &ElskoWorker::nothingWritten, this, [this, worker] {
        if (isLive(worker) && !stopping) finish(worker, RunOutcome::NoResult, QString());
    });
    connect(worker, &ElskoWorker::error, this, [this, worker](const QString &msg) {
        if (isLive(worker) && !stopping) finish(worker, RunOutcome::Error, msg);
    });
    // The thread's end comes after every signal it sent: a stopped run's output is all on its way by then.
    connect(worker, &QThread::finished, this, [this, worker] {
        if (!isLive(worker) || !stopping) return;
        // Stopped while it wrote its result, or after: what the file holds is not a whole ranking.
        const bool touched = fileidentity::of(worker->out_txt) != worker->initialIdentity();
        finish(worker, RunOutcome::Stopped,
               touched ? i18n::tr("err_result_stopped", {{"path", worker->out_txt}}) : QString());
    });
    emit started();
    worker->start();
    return worker;
}

void RunSession::stop()
{
    if (!active || stopping || !current) return;
    stopping = true;
    // The worker ends the processes on its own thread, so the window stays responsive meanwhile. A
    // worker whose thread has already ended has its end on the way, and that end then reports Stopped.
    current->requestInterruption();
}

void RunSession::shutdown()
{
    active = false;
    if (ElskoWorker *worker = current) {
        disconnect(worker, nullptr, this, nullptr);
        if (worker->isRunning()) {
            worker->requestInterruption();
            worker->wait();
        }
    }
    // Workers replaced earlier have sent their last signal and are ending; none may outlive the session.
    for (ElskoWorker *old : findChildren<ElskoWorker *>(Qt::FindDirectChildrenOnly)) {
        if (old != current) old->wait();
    }
}

void RunSession::finish(ElskoWorker *worker, RunOutcome outcome, const QString &detail)
{
    // The output comes before the end, whatever notice of it is still on its way.
    deliver(worker);
    active = false;
    stopping = false;
    emit ended(outcome, detail, currentAnchorsTmp);
}

void RunSession::deliver(const ElskoWorker *worker)
{
    if (!isLive(worker) || !lines) return;
    LineBuffer::Batch batch = lines->take();
    if (!batch.lines.isEmpty() || batch.skipped > 0) emit output(batch.lines, batch.skipped, batch.leftOut);
}
