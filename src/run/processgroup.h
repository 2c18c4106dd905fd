// The calculator and every process it starts, held together so that ending a run ends all of them: a
// process group led by the calculator on Unix, with the processes adopted as their subreaper on Linux; a
// job object on Windows.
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

    // Linux: makes this process the child subreaper of its descendants, so that a process of a run that
    // left the group and lost its parent is adopted here, where the end finds it, rather than by init.
    // Called early by the application, and again by every prepare(). False where it is not possible
    // or not needed (Windows, whose job object holds every descendant).
    static bool adoptOrphans();

    // Before `process` is started: it will start as the leader of a group of its own.
    void prepare(QProcess &process);
    // Right after `process` has started.
    void started(QProcess &process);
    // Ends every process of the group, and on Linux every descendant of the calculator, wherever it went:
    // asks them to terminate, waits up to `graceMs` for all of them to be gone, then kills whatever is
    // left, and reaps those adopted here. Returns once `process` itself has ended. Blocks: called on
    // the worker's thread.
    void end(QProcess &process, int graceMs = GRACE_MS);

private:
    struct Platform;
    std::unique_ptr<Platform> platform;
};
