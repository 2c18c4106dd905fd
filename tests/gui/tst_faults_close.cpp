// Closing the window at awkward moments of a run, each a few times with different delays: the close
// returns promptly, stores the paths, stops the tool, and nothing the run sends afterwards is handled.
#include "support/runfixture.h"
#include "support/testwindow.h"

#include "i18n/catalogue.h"
#include "run/elskoworker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <cerrno>
#include <csignal>

namespace {

const QString STEPS_TOOL = QStringLiteral(KELLMARK_FIXTURES "/faults/elsko-steps");

pid_t pidIn(const QString &path) { return pid_t(readBytes(path).trimmed().toLongLong()); }

// Gone, or only awaiting its reaping by whoever adopted it (some init processes never reap).
bool processGone(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat == "<unreadable>" || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

QVariant stored(const QString &key)
{
    QSettings settings(QString::fromLatin1(ORG), QString::fromLatin1(APP));
    return settings.value(key);
}

// What the user can see of the window; it must not move once the window is closed.
struct Seen {
    QString console;
    QString status;
    int rows = 0;
    int messages = 0;
    bool runEnabled = false;
    bool operator==(const Seen &o) const
    {
        return console == o.console && status == o.status && rows == o.rows && messages == o.messages &&
               runEnabled == o.runEnabled;
    }
};

Seen seen(const TestWindow &w)
{
    return {w->console->toPlainText(), w->status->currentMessage(), w->table->rowCount(), w.dialogs->messageCount(),
            w->btn_run->isEnabled()};
}

} // namespace

class TestFaultsClose : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    void closeDuringRun_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<int>("delay");
        const struct {
            const char *moment;
            const char *steps;
        } moments[] = {
            {"before the tool starts", "say hello\nrating\nexit 0\n"},
            {"while it floods", "flood 100000000\n"},
            {"after it succeeds, before the completion is handled", "flood 30000\nrating\nexit 0\n"},
            {"after it fails, before the error is handled", "say failing\nexit 2\n"},
            {"while its own child holds the output open", "say hello\nchild\n"},
        };
        for (const auto &m : moments) {
            for (const int delay : {0, 3, 12, 40}) {
                QTest::addRow("%s, %d ms", m.moment, delay)
                    << QString::fromLatin1(m.moment) << QByteArray(m.steps) << delay;
            }
        }
    }
    void closeDuringRun()
    {
        QFETCH(QString, moment);
        QFETCH(QByteArray, steps);
        QFETCH(int, delay);
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath(QStringLiteral("games.pgn")), "[White \"A\"]\n[Black \"B\"]\n");
        writeFile(pgn + QStringLiteral(".steps"), steps);
        const QString started = pgn + QStringLiteral(".started");
        const QString child = pgn + QStringLiteral(".child");
        const QString out = dir.filePath(QStringLiteral("rating.txt"));
        TestWindow w;
        w->_fle.value(QStringLiteral("pgn"))->setText(pgn);
        w->_fle.value(QStringLiteral("elsko"))->setText(STEPS_TOOL);
        w->_fle.value(QStringLiteral("out_txt"))->setText(out + QStringLiteral("  "));

        w->_run();
        QVERIFY(w->_worker);
        if (moment.startsWith(QStringLiteral("while"))) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), RUN_TIMEOUT_MS);
            if (moment.contains(QStringLiteral("child"))) QTRY_VERIFY_WITH_TIMEOUT(pidIn(child) > 0, RUN_TIMEOUT_MS);
        } else if (moment.startsWith(QStringLiteral("after"))) {
            // The worker's last signals wait in the queue: the GUI thread has not looked at them yet.
            QVERIFY(w->_worker->wait(RUN_TIMEOUT_MS));
        }
        if (delay > 0) QTest::qWait(delay);

        QElapsedTimer timer;
        timer.start();
        w->close();
        QVERIFY2(timer.elapsed() < 20000, "closing waited for the tool");
        QVERIFY(!w->_worker->isRunning());
        const Seen atClose = seen(w);
        // Without a pass of the event loop, the run cannot have ended yet: the moment is the one named.
        if (delay == 0 && !moment.startsWith(QStringLiteral("while"))) QVERIFY(!atClose.runEnabled);

        deliverPosted();
        QVERIFY2(seen(w) == atClose, qPrintable(w->console->toPlainText().right(200)));
        if (!atClose.runEnabled) {
            // The run had not ended: neither its completion nor its error reached the user.
            QCOMPARE(atClose.messages, 0);
            QCOMPARE(atClose.rows, 0);
            QCOMPARE(atClose.status, i18n::tr("status_calc"));
            QVERIFY(!atClose.console.contains(QStringLiteral("[ERREUR]")));
            QVERIFY(!atClose.console.contains(i18n::tr("console_no_result")));
        }

        QCOMPARE(stored(QStringLiteral("file_pgn")).toString(), pgn);
        QCOMPARE(stored(QStringLiteral("file_elsko")).toString(), STEPS_TOOL);
        QCOMPARE(stored(QStringLiteral("file_out_txt")).toString(), out + QStringLiteral("  "));
        QVERIFY(!stored(QStringLiteral("geometry")).toByteArray().isEmpty());

        // The tool is gone, and so is a process it started on its own.
        if (const pid_t tool = pidIn(started)) QVERIFY(processGone(tool));
        if (const pid_t orphan = pidIn(child)) {
            const bool orphanGone = processGone(orphan);
            if (!orphanGone) ::kill(orphan, SIGKILL);
            QVERIFY(orphanGone);
        }
    }
};

QTEST_MAIN(TestFaultsClose)
#include "tst_faults_close.moc"
