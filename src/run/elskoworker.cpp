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

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {
// How long a wait on the child may last before the stop request is looked at again. Output ends a wait
// at once, so this bounds only how late a stop is noticed.
constexpr int POLL_MS = 50;

bool isFileSizeSignal(int signal)
{
#ifdef SIGXFSZ
    return signal == SIGXFSZ;
#else
    Q_UNUSED(signal);
    return false;
#endif
}

// A calculator that ignores SIGXFSZ gets a failed write instead and may still exit with success; its
// file then ends exactly at the limit it inherited from this process.
bool reachesFileSizeLimit(qint64 size)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    return size > 0 && quint64(size) >= quint64(limit.rlim_cur);
#else
    Q_UNUSED(size);
    return false;
#endif
}
} // namespace

ElskoWorker::ElskoWorker(const QStringList &command, const QString &resultPath, qsizetype lineCharacters,
                         QObject *parent)
    : QThread(parent)
    , cmd(command)
    , out_txt(resultPath)
    , longestLine(lineCharacters)
    , before(fileidentity::of(resultPath))
{
}

void ElskoWorker::run()
{
    const QString executable = cmd.value(0);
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

    LineSplitter splitter(longestLine);
    const auto emitLines = [this](const QList<LineSplitter::Line> &lines) {
        for (const LineSplitter::Line &line : lines) {
            if (isInterruptionRequested()) return;
            if (line.isLine()) emit log(line.text(), line.textLeftOut());
        }
    };
    // Once the processes are being ended, nothing they print is shown: it is let go of as it is read (the
    // pipe stays drained), or one that floods its output throughout the grace would fill memory.
    const auto endGroup = [&process, &group] {
        process.closeReadChannel(QProcess::StandardOutput);
        group.end(process);
    };
    const auto stopped = [this, &endGroup] {
        if (!isInterruptionRequested()) return false;
        endGroup();
        return true;
    };

    // Waiting on output rather than on the exit keeps the pipe drained, so Elsko never blocks on a full
    // pipe; the short waits let a stop request through.
    while (process.state() != QProcess::NotRunning) {
        if (stopped()) return;
        if (process.waitForReadyRead(POLL_MS)) emitLines(splitter.feed(process.readAll()));
    }
    if (stopped()) return;
    // The result is the file as the calculator left it: whatever changes it from now on is not the
    // calculator (a process it left behind, or another program).
    const fileidentity::Identity left = fileidentity::of(out_txt);
    // What Elsko started and left running belongs to the run, which is over: it must not write files
    // later. Returns at once when nothing is left. Elsko's own output is all read by now.
    emitLines(splitter.feed(process.readAll()));
    endGroup();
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
    // Ended by the file-size limit in the middle of a write, or succeeding with a result cut at that
    // limit: either way the file holds the start of a ranking only.
    if ((crashed && isFileSizeSignal(process.exitCode())) ||
        (left.exists && left != before && reachesFileSizeLimit(left.size))) {
        emit error(i18n::tr("err_result_fsize", {{"path", out_txt}}));
        return;
    }
    if (code != 0 && code != 1) {
        emit error(i18n::tr("err_elsko_code", {{"code", code}}));
        return;
    }

    if (!left.exists || left == before) {
        emit nothingWritten();
        return;
    }
    const auto changed = [this, &left] {
        if (fileidentity::of(out_txt) == left) return false;
        emit error(i18n::tr("err_result_changed", {{"path", out_txt}}));
        return true;
    };
    if (changed()) return;
    const textfile::ReadResult read = textfile::readWhole(out_txt, textfile::READ_LIMIT);
    // Checked again after the read: a rewrite during it gives a text that no version of the file held.
    if (changed()) return;
    if (!read.ok()) {
        emit error(read.error);
        return;
    }
    ended = left;
    emit finished(read.text);
}
