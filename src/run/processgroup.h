// The calculator and every process it starts, held together so that ending a run ends all of them: a
// process group led by the calculator on Unix, a job object on Windows.
#pragma once

#include <QtGlobal>

#include <memory>

class QProcess;

class ProcessGroup {
public:
    ProcessGroup();
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup &) = delete;
    ProcessGroup &operator=(const ProcessGroup &) = delete;

    // How long the processes get to end on their own before they are killed.
    static constexpr int GRACE_MS = 2000;

    // Before `process` is started: it will start as the leader of a group of its own.
    void prepare(QProcess &process);
    // Right after `process` has started.
    void started(QProcess &process);
    // Ends every process of the group: asks them to terminate, waits up to `graceMs` for all of them
    // to be gone, then kills whatever is left. Returns once `process` itself has ended. Blocks: called
    // on the worker's thread.
    void end(QProcess &process, int graceMs = GRACE_MS);

private:
    struct Platform;
    std::unique_ptr<Platform> platform;
};
