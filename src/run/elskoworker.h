// The thread that runs one Elsko process, streams its output line by line and hands back the rating text.
#pragma once

#include "common/fileidentity.h"

#include <QStringList>
#include <QThread>

class ElskoWorker : public QThread {
    Q_OBJECT

public:
    // `lineCharacters`: of an output line longer than that, only the start is kept (0: every line whole).
    ElskoWorker(const QStringList &cmd, const QString &out_txt, qsizetype lineCharacters = 0,
                QObject *parent = nullptr);

    const QStringList cmd;
    const QString out_txt;

    // The result path as it was when the run was created: a file that looks the same afterwards was not
    // written by the calculator.
    const fileidentity::Identity &initialIdentity() const { return before; }
    // The result file as the calculator left it when it ended; set before `finished` is emitted and only
    // read after it has been received.
    const fileidentity::Identity &resultIdentity() const { return ended; }

signals:
    // One output line; `leftOut`: the characters of a cut line after `line`.
    void log(const QString &line, qint64 leftOut = 0);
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

private:
    const qsizetype longestLine;
    const fileidentity::Identity before;
    fileidentity::Identity ended;
};
