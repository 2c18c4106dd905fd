// The thread that runs one Elsko process, streams its output line by line and hands back the rating text.
#pragma once

#include <QStringList>
#include <QThread>

class ElskoWorker : public QThread {
    Q_OBJECT

public:
    ElskoWorker(const QStringList &cmd, const QString &out_txt, QObject *parent = nullptr);

    const QStringList cmd;
    const QString out_txt;

signals:
    void log(const QString &line);
    // The worker's own completion; distinct from QThread::finished, which it hides by name.
    void finished(const QString &text);
    void error(const QString &msg);
    // Elsko succeeded but left the result path as it was before the run (or with nothing there): there
    // is no new rating text, and an earlier file must not pass for one.
    void nothingWritten();

protected:
    // Stopped by requestInterruption(): Elsko and every process it started are ended (terminated, then
    // killed after ProcessGroup::GRACE_MS), the thread ends and nothing more is emitted.
    void run() override;
};
