// The built program itself, started as a user starts it: what the test processes set up for
// themselves (an ignored signal, a settings location) must not stand in for what the program does.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the process `pid` ignores `signal`, from the SigIgn mask of /proc/<pid>/status.
bool ignores(pid_t pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigIgn:")) continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (signal - 1) & 1) != 0;
    }
    return false;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    // Under a file-size limit, a write past it raises SIGXFSZ, whose default action ends the process
    // without a word. The program ignores it, so the write fails with "File too large" instead and the
    // save's error box shows it.
    void fileSizeLimitDoesNotEndTheProgram()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/status"))) QSKIP("no /proc to read the signal mask from");
        QTemporaryDir config;
        const QByteArray program = QByteArrayLiteral(KELLMARK_APP);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The test's own settings location and the offscreen platform, never the user's.
            ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Started with the signal's default action, whatever this process set.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::execl(program.constData(), "kellmark", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        QVERIFY(pid > 0);
        int status = 0;
        bool ignored = false;
        bool ended = false;
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            if ((ignored = ignores(pid, SIGXFSZ))) break;
            QTest::qSleep(20);
        }
        if (!ended && ignored) {
            // Sent now, an ignored signal is dropped; any other would end the program.
            ::kill(pid, SIGXFSZ);
            for (QDeadlineTimer deadline(1000); !deadline.hasExpired() && !ended;) {
                ended = ::waitpid(pid, &status, WNOHANG) == pid;
                if (!ended) QTest::qSleep(20);
            }
        }
        if (!ended) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
        }
        QVERIFY2(!ended, "the program ended before it was stopped");
        QVERIFY2(ignored, "the program does not ignore SIGXFSZ");
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
