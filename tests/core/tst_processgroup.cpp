// Ending a child and everything it started: a wrapper script (no exec) whose own child would write a
// marker file later. Real processes, as the run starts them.
#include "run/processgroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

const QString WRAPPER = QStringLiteral(KELLMARK_FIXTURES "/tools/elsko-wrapper");
const QString TERMCOUNT = QStringLiteral(KELLMARK_FIXTURES "/tools/elsko-termcount");

pid_t pidIn(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toLongLong()) : 0;
}

// Gone, or only awaiting its reaping by whoever adopted it.
bool gone(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

void touch(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
}

// Starts `program` as a run starts the calculator: in a group of its own, its output merged.
bool startInGroup(QProcess &process, ProcessGroup &group, const QString &program, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    group.prepare(process);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) return false;
    group.started(process);
    return true;
}

// Reads the wrapper's output until its first line says that the child runs with its signal handling in place.
bool childStarted(QProcess &process)
{
    QByteArray output;
    while (!output.contains("child started") && process.waitForReadyRead(30000)) output += process.readAll();
    return output.contains("child started");
}

} // namespace

class TestProcessGroup : public QObject {
    Q_OBJECT

private:
    // In the new namespace: /proc is the machine's, so its pids are not this namespace's.
    void endsTheGroupAlone()
    {
        QFile self(QStringLiteral("/proc/self/stat"));
        QVERIFY(self.open(QIODevice::ReadOnly));
        if (self.readAll().split(' ').value(0).toLongLong() == qint64(::getpid()))
            QSKIP("/proc is this namespace's own");
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        QProcess process;
        ProcessGroup group;
        QVERIFY(startInGroup(process, group, WRAPPER, {QStringLiteral("-o"), out}));
        QVERIFY(childStarted(process));
        const int grace = 5000;
        QElapsedTimer clock;
        clock.start();
        group.end(process, grace);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QVERIFY(QFile::exists(out + QStringLiteral(".term")));
        QVERIFY2(clock.elapsed() < grace, "waited out the grace for processes that are not the run's");
    }

private slots:
    void endsTheWholeGroup_data()
    {
        QTest::addColumn<bool>("stubborn");
        QTest::newRow("the child ends on SIGTERM") << false;
        QTest::newRow("the child ignores SIGTERM: killed after the grace") << true;
    }
    void endsTheWholeGroup()
    {
        QFETCH(bool, stubborn);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        if (stubborn) touch(out + QStringLiteral(".stubborn"));

        QProcess process;
        ProcessGroup group;
        QVERIFY(startInGroup(process, group, WRAPPER, {QStringLiteral("-o"), out}));
        QVERIFY(childStarted(process));
        const pid_t wrapper = pid_t(process.processId());
        const pid_t child = pidIn(out + QStringLiteral(".child"));
        // The wrapper leads a group of its own, and its child is in it.
        QCOMPARE(::getpgid(wrapper), wrapper);
        QCOMPARE(::getpgid(child), wrapper);
        QVERIFY(::getpgid(0) != wrapper);
        // In a session of its own, so no terminal's job control can stop it for reading its input.
        QCOMPARE(::getsid(wrapper), wrapper);

        QElapsedTimer clock;
        clock.start();
        group.end(process, 1000);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QVERIFY(gone(wrapper));
        QVERIFY(gone(child));
        if (stubborn)
            QVERIFY2(clock.elapsed() >= 1000, "killed before the grace was over");
        else
            QVERIFY(QFile::exists(out + QStringLiteral(".term"))); // asked first, not killed outright

        // Nothing is left to write the marker.
        touch(out + QStringLiteral(".go"));
        QTest::qWait(300);
        QVERIFY(!QFile::exists(out + QStringLiteral(".marker")));
    }

    // The group is asked to end once: a member that ignores SIGTERM is not sent another one on every look
    // during the grace. The member notes each TERM it handles; two sent at nearly the same moment may be
    // handled as one, so only exactly one sent gives a count of 1 for sure, and many give far more.
    void asksTheGroupOnce()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        QProcess process;
        ProcessGroup group;
        QVERIFY(startInGroup(process, group, TERMCOUNT, {QStringLiteral("-o"), out}));
        QVERIFY(childStarted(process));
        const pid_t child = pidIn(out + QStringLiteral(".child"));
        group.end(process, 1000);
        QVERIFY(gone(child));
        QFile terms(out + QStringLiteral(".terms"));
        QVERIFY(terms.open(QIODevice::ReadOnly));
        QCOMPARE(terms.readAll().trimmed(), QByteArray("1"));
    }

    // Once QProcess has reaped the calculator its pid is free: an unrelated process that gets it (here made
    // to, through the kernel's last pid, where that can be written) is none of the run's.
    void leavesAProcessThatReusesTheLeadersPid()
    {
        QFile lastPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!lastPid.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("the kernel's last pid cannot be set here (it needs root)");
        QProcess process;
        ProcessGroup group;
        QVERIFY(
            startInGroup(process, group, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}));
        const pid_t leader = pid_t(process.processId());
        QVERIFY(process.waitForFinished(30000));

        // Other processes of the machine may take the number first: tried a few times.
        QProcess unrelated;
        for (int attempt = 0; attempt < 50; ++attempt) {
            lastPid.write(QByteArray::number(qint64(leader) - 1));
            unrelated.start(QStringLiteral("cat"), QStringList());
            QVERIFY(unrelated.waitForStarted(30000));
            if (pid_t(unrelated.processId()) == leader) break;
            unrelated.kill();
            unrelated.waitForFinished(30000);
        }
        if (pid_t(unrelated.processId()) != leader) QSKIP("the leader's pid could not be had again");

        group.end(process, 200);
        // A signal sent to it has taken effect by now: its end of input lets it exit of its own accord only
        // when none came.
        unrelated.closeWriteChannel();
        QVERIFY(unrelated.waitForFinished(30000));
        QCOMPARE(unrelated.exitStatus(), QProcess::NormalExit);
        QCOMPARE(unrelated.exitCode(), 0);
    }

    // A /proc of another PID namespace (here the machine's, seen from a new namespace where this test
    // runs again) names other processes: the end relies on the group alone, and one that went on reading
    // it would take that namespace's processes for the run's and wait out the grace for them.
    void foreignProcIsNotTrusted()
    {
        if (qEnvironmentVariableIsSet("KELLMARK_TEST_FOREIGN_PROC")) {
            endsTheGroupAlone();
            return;
        }
        QProcess inner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELLMARK_TEST_FOREIGN_PROC"), QStringLiteral("1"));
        inner.setProcessEnvironment(env);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start(QStringLiteral("unshare"),
                    {QStringLiteral("--pid"), QStringLiteral("--fork"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("foreignProcIsNotTrusted")});
        if (!inner.waitForStarted(30000)) QSKIP("unshare cannot be run here");
        QVERIFY(inner.waitForFinished(60000));
        const QByteArray output = inner.readAll();
        if (!output.contains("Start testing")) QSKIP("no PID namespace can be made here (it needs root)");
        QVERIFY2(inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestProcessGroup::foreignProcIsNotTrusted()"), output.constData());
    }

    // A process of the run that dies later than the end waits for (here one held under ptrace, which
    // becomes a zombie only its tracer may reap until the tracer goes) is reaped by the next end, not left
    // a zombie for as long as the window lives.
    void reapsALateDeathAtTheNextEnd()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        touch(out + QStringLiteral(".leave"));
        QProcess process;
        ProcessGroup group;
        QVERIFY(startInGroup(process, group, WRAPPER, {QStringLiteral("-o"), out}));
        QVERIFY(process.waitForFinished(30000));
        QVERIFY(process.readAll().contains("wrapper left its child"));
        const pid_t child = pidIn(out + QStringLiteral(".child"));
        const QString childProc = QStringLiteral("/proc/%1").arg(child);

        QProcess tracer;
        tracer.setProcessChannelMode(QProcess::MergedChannels);
        tracer.start(QStringLiteral(KELLMARK_FIXTURES "/tools/ptrace-hold"), {QString::number(child)});
        if (!tracer.waitForStarted(30000)) QSKIP("python3 cannot be run here");
        QByteArray said;
        while (!said.contains('\n') && tracer.waitForReadyRead(30000)) said += tracer.readAll();
        if (!said.startsWith("attached")) QSKIP(qPrintable("no ptrace here: " + QString::fromUtf8(said)));

        group.end(process, 200);
        QVERIFY(gone(child));
        QVERIFY(QFile::exists(childProc)); // a zombie, the tracer's to reap
        tracer.closeWriteChannel();
        QVERIFY(tracer.waitForFinished(30000));
        QVERIFY(QFile::exists(childProc)); // now this process's

        QProcess next;
        ProcessGroup nextGroup;
        QVERIFY(
            startInGroup(next, nextGroup, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}));
        nextGroup.end(next);
        QVERIFY(!QFile::exists(childProc));
    }

    // A child that ended by itself leaves nothing to end: end() returns at once.
    void endAfterTheChildEnded()
    {
        QProcess process;
        ProcessGroup group;
        QVERIFY(
            startInGroup(process, group, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}));
        QVERIFY(process.waitForFinished(30000));
        QElapsedTimer clock;
        clock.start();
        group.end(process);
        QVERIFY(clock.elapsed() < ProcessGroup::GRACE_MS);
        QCOMPARE(process.exitCode(), 3);
    }
};

QTEST_GUILESS_MAIN(TestProcessGroup)
#include "tst_processgroup.moc"
