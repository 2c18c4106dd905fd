// The bookkeeping of the window's runs: which worker is the live run, how it ended, and the stop. The
// window starts runs here and hears of each run's end once, with its outcome, through `ended`.
#pragma once

#include "run/elskoworker.h"
#include "run/linebuffer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

enum class RunOutcome {
    Success,  // Elsko succeeded and wrote a rating text, handed over as the detail
    Error,    // the run failed; the detail is the message for the user
    Stopped,  // stop() ended it; Elsko and everything it started are gone
    NoResult, // Elsko succeeded but wrote no rating text
};

class RunSession : public QObject {
    Q_OBJECT

public:
    explicit RunSession(QObject *parent = nullptr);
    ~RunSession() override;

    // Starts a run of `cmd` writing to `resultPath`; the previous worker, which has ended, is released
    // once its thread has. The run is active until `ended`. Its output reaches `output` through a
    // buffer of `bounds`. Returns the new worker (owned here).
    ElskoWorker *start(const QStringList &cmd, const QString &resultPath, const QString &anchorsTmp,
                       const LineBuffer::Bounds &bounds);
    // Ends the active run: Elsko and every process it started are ended on the worker's thread (within
    // the grace of ProcessGroup), then `ended(Stopped)` follows. Whatever the run had sent on its way
    // besides its output is ignored. Does nothing when no run is active or it is already stopping.
    void stop();
    // For the window's close: ends the run and waits for its thread; `ended` is not emitted, and what
    // the run had already sent is ignored.
    void shutdown();

    bool isActive() const { return active; }
    bool isStopping() const { return active && stopping; }
    ElskoWorker *worker() const { return current; }
    // The lines of the live run's output that reached its buffer so far (0 without a live run): what
    // tells that the worker has read the calculator's output, delivered or not.
    qint64 linesReceived() const { return active && lines ? lines->pushed() : 0; }

signals:
    void started();
    // The live run's output lines that came since the last, in order, after `skipped` lines that the
    // buffer let go of because they came faster than they were taken. Every line is handed over before
    // the run's end.
    void output(const QList<QString> &lines, qint64 skipped, const QList<qint64> &leftOut);
    // Once per run, last: `detail` is the rating text (Success) or the message (Error), for Stopped the
    // message that the result file was left incomplete (empty when the run did not touch it), else
    // empty; `anchorsTmp` is the run's anchors temporary path (empty when it had none).
    void ended(RunOutcome outcome, const QString &detail, const QString &anchorsTmp);

private:
    void finish(ElskoWorker *worker, RunOutcome outcome, const QString &detail);
    // Hands the lines waiting in the live run's buffer over to `output`.
    void deliver(const ElskoWorker *worker);
    bool isLive(const ElskoWorker *worker) const { return active && worker == current; }

    QPointer<ElskoWorker> current;
    QString currentAnchorsTmp;
    bool active = false;
    bool stopping = false;
    std::shared_ptr<LineBuffer> lines; // the live run's output on its way
};
