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

protected:
    // Stopped by requestInterruption(): the child is killed, the thread ends within a poll interval and
    // nothing more is emitted.
    void run() override;
};
