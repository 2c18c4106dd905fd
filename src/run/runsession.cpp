// Each signal of a worker first checks that its run is still the live one: signals already queued when a
// run is stopped or replaced are delivered all the same, and must then do nothing.
#include "run/runsession.h"

#include "run/elskoworker.h"

RunSession::RunSession(QObject *parent)
    : QObject(parent)
{
}

RunSession::~RunSession() { shutdown(); }

void RunSession::setEndGate(Gate g) { gate = std::move(g); }

ElskoWorker *RunSession::start(const QStringList &cmd, const QString &resultPath, const QString &anchorsTmp)
{
    // The previous worker has emitted its last signal; it goes once its thread has ended. QThread::finished
    // is named explicitly: ElskoWorker::finished is the run's result, not the end of the thread.
    if (ElskoWorker *previous = current) {
        disconnect(previous, nullptr, this, nullptr);
        connect(previous, &QThread::finished, previous, &QObject::deleteLater);
        if (previous->isFinished()) previous->deleteLater();
    }
    auto *worker = new ElskoWorker(cmd, resultPath, this);
    current = worker;
    currentAnchorsTmp = anchorsTmp;
    active = true;
    stopping = false;

    connect(worker, &ElskoWorker::log, this, [this, worker](const QString &line) {
        if (isLive(worker)) emit log(line);
    });
    connect(worker, &ElskoWorker::finished, this, [this, worker](const QString &text) {
        if (isLive(worker) && !stopping) finish(worker, RunOutcome::Success, text);
    });
    connect(worker, &ElskoWorker::nothingWritten, this, [this, worker] {
        if (isLive(worker) && !stopping) finish(worker, RunOutcome::NoResult, QString());
    });
    connect(worker, &ElskoWorker::error, this, [this, worker](const QString &msg) {
        if (isLive(worker) && !stopping) finish(worker, RunOutcome::Error, msg);
    });
    // The thread's end comes after every signal it sent: a stopped run's output is all on its way by then.
    connect(worker, &QThread::finished, this, [this, worker] {
        if (isLive(worker) && stopping) finish(worker, RunOutcome::Stopped, QString());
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
    // worker whose thread has already ended has only its end at the gate left, which then reports Stopped.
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
    const auto report = [this, worker, outcome, detail] {
        // Replaced, shut down, or already reported while the gate held this end back.
        if (!isLive(worker)) return;
        // A stop pressed while the end waited at the gate wins: the user asked for it.
        const bool wasStopped = stopping;
        active = false;
        stopping = false;
        if (wasStopped)
            emit ended(RunOutcome::Stopped, QString(), currentAnchorsTmp);
        else
            emit ended(outcome, detail, currentAnchorsTmp);
    };
    if (gate)
        gate(report);
    else
        report();
}
