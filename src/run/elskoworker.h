// The thread that runs one Elsko process and streams its output.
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
    void run() override;
};
