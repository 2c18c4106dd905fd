// The worker thread: one QProcess with merged output, read without blocking the stop request.
#include "run/elskoworker.h"

#include "common/fileidentity.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "run/commandline.h"
#include "run/linesplitter.h"
#include "run/processgroup.h"

#include <QFileInfo>
#include <QProcess>

namespace {
// How long a wait on the child may last before the stop request is looked at again. Output ends a wait
// at once, so this bounds only how late a stop is noticed.
constexpr int POLL_MS = 50;
} // namespace

ElskoWorker::ElskoWorker(const QStringList &command, const QString &resultPath, QObject *parent)
    : QThread(parent)
    , cmd(command)
    , out_txt(resultPath)
{
}

void ElskoWorker::run()
{
    const QString executable = cmd.value(0);
    // Taken before Elsko starts: a result path that looks the same afterwards was not written by it.
    const fileidentity::Identity before = fileidentity::of(out_txt);
    QProcess process;
    ProcessGroup group;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    group.prepare(process);
    process.start(commandline::programPath(executable), cmd.mid(1));
    if (!process.waitForStarted(-1)) {
        if (isInterruptionRequested()) return;
        if (!QFileInfo::exists(executable))
            emit error(i18n::tr("err_elsko_missing", {{"path", executable}}));
        else
            emit error(process.errorString());
        return;
    }
    group.started(process);

    LineSplitter splitter;
    const auto emitLines = [this](const QList<LineSplitter::Line> &lines) {
        for (const LineSplitter::Line &line : lines) {
            if (isInterruptionRequested()) return;
            if (line.isLine()) emit log(line.text());
        }
    };
    const auto stopped = [this, &process, &group] {
        if (!isInterruptionRequested()) return false;
        group.end(process);
        return true;
    };

    // Waiting on output rather than on the exit keeps the pipe drained, so Elsko never blocks on a full
    // pipe; the short waits let a stop request through.
    while (process.state() != QProcess::NotRunning) {
        if (stopped()) return;
        if (process.waitForReadyRead(POLL_MS)) emitLines(splitter.feed(process.readAll()));
    }
    if (stopped()) return;
    // What Elsko started and left running belongs to the run, which is over: it must not write files
    // later. Returns at once when the group is already empty.
    group.end(process);
    emitLines(splitter.feed(process.readAll()));
    emitLines(splitter.finish());
    if (isInterruptionRequested()) return;

    if (process.error() == QProcess::ReadError) {
        emit error(process.errorString());
        return;
    }
    // A child killed by a signal has no exit code: its code is the negated signal number, so it can never
    // pass for the successes 0 and 1.
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    const int code = crashed ? -qMax(1, process.exitCode()) : process.exitCode();
    if (code != 0 && code != 1) {
        emit error(i18n::tr("err_elsko_code", {{"code", code}}));
        return;
    }

    const fileidentity::Identity after = fileidentity::of(out_txt);
    if (!after.exists || after == before) {
        emit nothingWritten();
        return;
    }
    const textfile::ReadResult read = textfile::readWhole(out_txt, textfile::READ_LIMIT);
    if (!read.ok()) {
        emit error(read.error);
        return;
    }
    emit finished(read.text);
}
