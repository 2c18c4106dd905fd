// Unix: the child makes itself the leader of a new session, and so of a new process group, between fork
// and exec, so that one signal reaches it and everything it starts (a wrapper script's own children
// too), however they are reparented. Windows: the child is created inside a job object, which its children inherit.
#include "run/processgroup.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <vector>
#endif

namespace {
// How often the end looks whether the group is gone.
constexpr int POLL_MS = 20;
// How long the end waits, at most, for killed processes to be gone.
constexpr int KILL_WAIT_MS = 500;
} // namespace

#ifdef Q_OS_UNIX

struct ProcessGroup::Platform {
    pid_t leader = 0; // the group's id: the leader's pid

    void signal(int sig) const { ::kill(-leader, sig); }
    // No live member left. The members that have ended but await their reaping count as gone: an
    // orphan is reaped by whoever adopted it, and some init processes (in containers) never do.
    bool empty() const
    {
        if (::kill(-leader, 0) != 0 && errno == ESRCH) return true;
#ifdef Q_OS_LINUX
        return !hasLiveMember();
#else
        return false;
#endif
    }

#ifdef Q_OS_LINUX
    // Looks through /proc for a process of the group that is not a zombie; true when /proc cannot tell.
    bool hasLiveMember() const
    {
        DIR *proc = ::opendir("/proc");
        if (!proc) return true;
        bool live = false;
        while (dirent *entry = ::readdir(proc)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            char path[300];
            std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
            ::close(fd);
            if (n <= 0) continue;
            buffer[n] = '\0';
            // "pid (comm) state ppid pgrp ...": the command may hold blanks and parentheses.
            const char *close = std::strrchr(buffer, ')');
            char state = 0;
            long ppid = 0;
            long pgrp = 0;
            if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &ppid, &pgrp) != 3) continue;
            if (pgrp == long(leader) && state != 'Z' && state != 'X') {
                live = true;
                break;
            }
        }
        ::closedir(proc);
        return live;
    }
#endif
};

ProcessGroup::ProcessGroup()
    : platform(std::make_unique<Platform>())
{
}
ProcessGroup::~ProcessGroup() = default;

void ProcessGroup::prepare(QProcess &process)
{
    // Runs in the child between fork and exec: only async-signal-safe calls. A new session rather than
    // only a new group: a group in the background of the terminal Kellmark was started from would be
    // stopped (SIGTTIN) the moment the calculator read its forwarded standard input.
    process.setChildProcessModifier([] { ::setsid(); });
}

void ProcessGroup::started(QProcess &process) { platform->leader = pid_t(process.processId()); }

void ProcessGroup::end(QProcess &process, int graceMs)
{
    if (platform->leader <= 0) {
        process.kill();
        process.waitForFinished(-1);
        return;
    }
    platform->signal(SIGTERM);
    const QDeadlineTimer deadline(graceMs);
    // The leader is reaped by the waits below; until then its pid holds the group's id, so the group
    // cannot be mistaken for another that reuses the number.
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(POLL_MS);
        else if (platform->empty())
            break;
        else
            QThread::msleep(POLL_MS);
    }
    if (process.state() == QProcess::NotRunning && platform->empty()) return;
    platform->signal(SIGKILL);
    process.waitForFinished(-1);
    // A kill takes effect a moment after it is sent; the end returns once it has, within a bound.
    const QDeadlineTimer killed(KILL_WAIT_MS);
    while (!platform->empty() && !killed.hasExpired()) QThread::msleep(POLL_MS / 4);
}

#elif defined(Q_OS_WIN)

struct ProcessGroup::Platform {
    HANDLE job = nullptr;
    // The extended start-up information that puts the child into the job as it is created; it must
    // live until CreateProcess has returned.
    STARTUPINFOEXW startup{};
    std::vector<char> attributes;
    bool assigned = false;
};

ProcessGroup::ProcessGroup()
    : platform(std::make_unique<Platform>())
{
    platform->job = CreateJobObjectW(nullptr, nullptr);
    if (platform->job) {
        // Should the window go without ending the run, closing the last handle still ends the job.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(platform->job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
}

ProcessGroup::~ProcessGroup()
{
    if (platform->attributes.size())
        DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(platform->attributes.data()));
    if (platform->job) CloseHandle(platform->job);
}

void ProcessGroup::prepare(QProcess &process)
{
    if (!platform->job) return;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    platform->attributes.assign(size, 0);
    auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(platform->attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &platform->job, sizeof(HANDLE), nullptr,
                                   nullptr)) {
        platform->attributes.clear();
        return; // started() assigns the process afterwards instead
    }
    Platform *p = platform.get();
    process.setCreateProcessArgumentsModifier([p, list](QProcess::CreateProcessArguments *args) {
        p->startup.StartupInfo = *args->startupInfo;
        p->startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
        p->startup.lpAttributeList = list;
        args->startupInfo = &p->startup.StartupInfo;
        args->flags |= EXTENDED_STARTUPINFO_PRESENT;
        p->assigned = true;
    });
}

void ProcessGroup::started(QProcess &process)
{
    if (!platform->job || platform->assigned) return;
    HANDLE handle = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
    if (handle) {
        platform->assigned = AssignProcessToJobObject(platform->job, handle);
        CloseHandle(handle);
    }
}

void ProcessGroup::end(QProcess &process, int graceMs)
{
    // Windows has no request to end that every console program honours: the job is ended outright.
    Q_UNUSED(graceMs);
    if (platform->job && platform->assigned) TerminateJobObject(platform->job, 1);
    process.kill();
    process.waitForFinished(-1);
}

#else

struct ProcessGroup::Platform {};
ProcessGroup::ProcessGroup()
    : platform(std::make_unique<Platform>())
{
}
ProcessGroup::~ProcessGroup() = default;
void ProcessGroup::prepare(QProcess &) {}
void ProcessGroup::started(QProcess &) {}
void ProcessGroup::end(QProcess &process, int)
{
    process.kill();
    process.waitForFinished(-1);
}

#endif
