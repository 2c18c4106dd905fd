// Unix: the child makes itself the leader of a new session, and so of a new process group, between fork
// and exec, so that one signal reaches it and everything it starts (a wrapper script's own children
// too), however they are reparented. Linux besides: this process is a child subreaper, so that a process
// of the run that leaves the group (setsid) and loses its parent comes to this process and not to init,
// and the end finds it among this process's children, and the tree below the calculator, through /proc.
// Windows: the child is created inside a job object, which its children inherit.
#include "run/processgroup.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/prctl.h>
#include <vector>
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

#ifdef Q_OS_LINUX

namespace {

struct ProcInfo {
    pid_t pid = 0;
    pid_t ppid = 0;
    pid_t pgrp = 0;
    char state = 0;
    unsigned long long start = 0; // in clock ticks after boot
};

// One process's line of /proc/<pid>/stat: "pid (comm) state ppid pgrp ..." with the start time as the
// 22nd field; the command may hold blanks and parentheses.
bool readProc(const char *pid, ProcInfo &out)
{
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return false;
    buffer[n] = '\0';
    const char *close = std::strrchr(buffer, ')');
    if (!close) return false;
    long ppid = 0;
    long pgrp = 0;
    int used = 0;
    if (std::sscanf(close + 1, " %c %ld %ld%n", &out.state, &ppid, &pgrp, &used) != 3) return false;
    // From the session (6th field) on to the start time (22nd).
    const char *at = close + 1 + used;
    for (int field = 6; field < 22 && at; ++field) {
        at = std::strchr(at + 1, ' ');
    }
    if (!at) return false;
    out.start = std::strtoull(at + 1, nullptr, 10);
    out.pid = pid_t(std::strtol(pid, nullptr, 10));
    out.ppid = pid_t(ppid);
    out.pgrp = pid_t(pgrp);
    return true;
}

// Every process that /proc shows; false when it cannot be read.
bool listProcesses(std::vector<ProcInfo> &out)
{
    out.clear();
    DIR *proc = ::opendir("/proc");
    if (!proc) return false;
    while (dirent *entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        ProcInfo info;
        if (readProc(entry->d_name, info)) out.push_back(info);
    }
    ::closedir(proc);
    return true;
}

// Whether /proc shows this process's own PID namespace: one mounted from another (a container given the
// host's /proc) names other processes by these numbers, and nothing read from it may be acted on.
bool procIsOwn()
{
    const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[32];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return false;
    buffer[n] = '\0';
    return std::strtol(buffer, nullptr, 10) == long(::getpid());
}

// The processes of ended runs that were killed here and may still have to be reaped here: one slower to
// die than the end waits for stays a zombie until a later end reaps it. Each with its start time, so
// that a number that went to another process is never waited for.
std::mutex killedMutex;
std::map<pid_t, unsigned long long> &killedMembers()
{
    static std::map<pid_t, unsigned long long> killed;
    return killed;
}

// Reaps those of them that have ended as this process's children; forgets those that are gone or were
// reaped by someone else. No calculator is among them: they are the processes it started.
void reapKilled()
{
    const std::lock_guard<std::mutex> lock(killedMutex);
    const pid_t self = ::getpid();
    for (auto it = killedMembers().begin(); it != killedMembers().end();) {
        ProcInfo info;
        const QByteArray pid = QByteArray::number(qint64(it->first));
        if (!readProc(pid.constData(), info) || info.start != it->second) {
            it = killedMembers().erase(it);
        } else if (info.state == 'Z' || info.state == 'X') {
            if (info.ppid == self) ::waitpid(it->first, nullptr, WNOHANG);
            it = killedMembers().erase(it);
        } else {
            ++it;
        }
    }
}

// The calculators of every group that is running: another run's processes are never this run's orphans.
std::mutex leadersMutex;
std::set<pid_t> &liveLeaders()
{
    static std::set<pid_t> leaders;
    return leaders;
}
bool isOtherLeader(pid_t pid, pid_t own)
{
    const std::lock_guard<std::mutex> lock(leadersMutex);
    return pid != own && liveLeaders().count(pid) > 0;
}

} // namespace

#endif

#ifdef Q_OS_UNIX

struct ProcessGroup::Platform {
    pid_t leader = 0; // the group's id: the leader's pid
#ifdef Q_OS_LINUX
    bool ownProc = false; // /proc is this PID namespace's, so what it shows can be trusted
    unsigned long long leaderStart = 0;
    std::set<pid_t> terminated; // asked to end already
#endif
    // The group's signals sent so far: each goes to the group once, a second one would only interrupt
    // again whatever a member does about the first.
    std::set<int> groupSignalled;
    bool groupGone = false; // seen without a member after the calculator was reaped

    ~Platform() { forget(); }

    void forget()
    {
#ifdef Q_OS_LINUX
        if (leader > 0) {
            const std::lock_guard<std::mutex> lock(leadersMutex);
            liveLeaders().erase(leader);
        }
#endif
    }

#ifdef Q_OS_LINUX
    // The run's processes among `all`: the calculator's group, the tree below the calculator, and the
    // trees below the children of this process that came after the calculator in groups of their own:
    // processes of the run that left the group (setsid) and lost their parent, which the subreaper
    // adopted. A child that shares this process's group is not one of them: it was started here. The
    // calculator's pid stands for the run only while `leaderLive` (not reaped yet, so the number cannot
    // have gone to another process); after that, what is left of the run is below this process's
    // children, and a process or group with that number is someone else's.
    std::vector<const ProcInfo *> members(const std::vector<ProcInfo> &all, bool leaderLive) const
    {
        const pid_t self = ::getpid();
        const pid_t ownGroup = ::getpgrp();
        std::multimap<pid_t, const ProcInfo *> children;
        for (const ProcInfo &p : all) children.emplace(p.ppid, &p);
        std::vector<const ProcInfo *> out;
        std::set<pid_t> seen;
        std::vector<const ProcInfo *> todo;
        for (const ProcInfo &p : all) {
            const bool orphan =
                p.ppid == self && p.pgrp != ownGroup && p.start >= leaderStart && !isOtherLeader(p.pid, leader);
            const bool ofLeader = leaderLive && ((p.pid == leader && p.start == leaderStart) || p.pgrp == leader);
            if (ofLeader || orphan) todo.push_back(&p);
        }
        while (!todo.empty()) {
            const ProcInfo *p = todo.back();
            todo.pop_back();
            if (!seen.insert(p->pid).second) continue;
            out.push_back(p);
            const auto range = children.equal_range(p->pid);
            for (auto it = range.first; it != range.second; ++it) todo.push_back(it->second);
        }
        return out;
    }
#endif

    // Sends `sig` (none when 0) to every live process of the run, the group and SIGTERM once; reaps the
    // adopted ones that have ended. Whether a live one is left; true when /proc cannot tell. Members
    // that have ended but await their reaping count as gone: an orphan that was not adopted here is
    // reaped by whoever adopted it, and some init processes (in containers) never do. `leaderLive`: the
    // calculator is not reaped yet, so its pid is still the group's id.
    bool sweep(int sig, bool leaderLive)
    {
#ifdef Q_OS_LINUX
        if (!ownProc) return sweepGroup(sig, leaderLive);
        const bool groupSent = sig != 0 && leaderLive && groupSignalled.insert(sig).second;
        if (groupSent) ::kill(-leader, sig);
        std::vector<ProcInfo> all;
        if (!listProcesses(all)) return true;
        const pid_t self = ::getpid();
        bool live = false;
        for (const ProcInfo *p : members(all, leaderLive)) {
            if (p->state == 'Z' || p->state == 'X') {
                // The calculator itself is its QProcess's to reap.
                if (p->ppid == self && !(leaderLive && p->pid == leader)) ::waitpid(p->pid, nullptr, WNOHANG);
                continue;
            }
            live = true;
            // A member of the group that the group's signal has just reached needs no second one.
            const bool reached = groupSent && p->pgrp == leader;
            if (sig == SIGKILL || (sig == SIGTERM && terminated.insert(p->pid).second && !reached)) ::kill(p->pid, sig);
            if (sig == SIGKILL && !(leaderLive && p->pid == leader)) {
                const std::lock_guard<std::mutex> lock(killedMutex);
                killedMembers().emplace(p->pid, p->start);
            }
        }
        return live;
#else
        return sweepGroup(sig, leaderLive);
#endif
    }

    // Without /proc only the group can be seen. Its id is the calculator's pid while the calculator is
    // not reaped, and after that while the group keeps a member, as no process gets the number of a
    // group that exists; once the group has been seen empty, the number may be anyone's. Members that
    // were adopted here and have ended are reaped first, or the group would never be empty; none of them
    // is a calculator once this one is reaped, as another run's leads a group of its own.
    bool sweepGroup(int sig, bool leaderLive)
    {
        const auto empty = [this, leaderLive] {
            if (!leaderLive)
                while (::waitpid(-leader, nullptr, WNOHANG) > 0) {
                }
            return ::kill(-leader, 0) != 0 && errno == ESRCH;
        };
        if (!leaderLive && !groupGone && empty()) groupGone = true;
        if (groupGone) return false;
        if (sig != 0 && groupSignalled.insert(sig).second) ::kill(-leader, sig);
        groupGone = !leaderLive && empty();
        return !empty();
    }
};

bool ProcessGroup::adoptOrphans()
{
#ifdef Q_OS_LINUX
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
#else
    return false;
#endif
}

ProcessGroup::ProcessGroup()
    : platform(std::make_unique<Platform>())
{
}
ProcessGroup::~ProcessGroup() = default;

void ProcessGroup::prepare(QProcess &process)
{
    // Whoever runs a group (the window, a test, a benchmark) adopts what the group leaves behind.
    adoptOrphans();
    // Runs in the child between fork and exec: only async-signal-safe calls. A new session rather than
    // only a new group: a group in the background of the terminal Kellmark was started from would be
    // stopped (SIGTTIN) the moment the calculator read its forwarded standard input.
    process.setChildProcessModifier([] { ::setsid(); });
}

void ProcessGroup::started(QProcess &process)
{
    platform->leader = pid_t(process.processId());
#ifdef Q_OS_LINUX
    platform->ownProc = procIsOwn();
    ProcInfo info;
    const QByteArray pid = QByteArray::number(qint64(platform->leader));
    if (platform->ownProc && readProc(pid.constData(), info)) platform->leaderStart = info.start;
    const std::lock_guard<std::mutex> lock(leadersMutex);
    liveLeaders().insert(platform->leader);
#endif
}

void ProcessGroup::end(QProcess &process, int graceMs)
{
    if (platform->leader <= 0) {
        process.kill();
        process.waitForFinished(-1);
        return;
    }
#ifdef Q_OS_LINUX
    // What an earlier end killed and could not wait for has ended by now, as a rule.
    if (platform->ownProc) reapKilled();
#endif
    const auto running = [&process] { return process.state() != QProcess::NotRunning; };
    platform->sweep(SIGTERM, running());
    const QDeadlineTimer deadline(graceMs);
    // The leader is reaped by the waits below; until then its pid holds the group's id, so the group
    // cannot be mistaken for another that reuses the number. After that the run's processes are those
    // below this process's children (without a /proc to read, the group while it keeps a member).
    // Processes that appear during the grace are asked to end as they are found.
    bool live = true;
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::NotRunning) {
            process.waitForFinished(POLL_MS);
        } else {
            live = platform->sweep(SIGTERM, false);
            if (!live) break;
            QThread::msleep(POLL_MS);
        }
    }
    if (process.state() == QProcess::NotRunning && !live) return;
    platform->sweep(SIGKILL, running());
    process.waitForFinished(-1);
    // A kill takes effect a moment after it is sent; the end returns once it has, within a bound. What
    // a killed process started meanwhile is killed as it is found.
    const QDeadlineTimer killed(KILL_WAIT_MS);
    while (platform->sweep(SIGKILL, false) && !killed.hasExpired()) QThread::msleep(POLL_MS / 4);
    // The last sweep reaped what had ended; once more for what the last kills ended.
    QThread::msleep(POLL_MS / 4);
    platform->sweep(0, false);
}

#elif defined(Q_OS_WIN)

// The job holds every descendant, whatever becomes of its parent.
bool ProcessGroup::adoptOrphans() { return false; }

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
bool ProcessGroup::adoptOrphans() { return false; }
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
