// Following a PGN on disk with a clock the test turns: appends found by the poll alone and by the
// watcher alone, the timer armed for the next look, a change during a run, a file renamed over the PGN,
// a missing file, and a runDue handler that looks again meanwhile (as a modal box's event loop would).
#include "run/pgnfollower.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

const QByteArray GAME = "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n";

struct Followed {
    QTemporaryDir dir;
    QString pgn = dir.filePath(QStringLiteral("live.pgn"));
    qint64 now = 0;
    PgnFollower follower{[this] { return pgn; }};
    QSignalSpy due{&follower, &PgnFollower::runDue};
    QSignalSpy missing{&follower, &PgnFollower::missingChanged};

    Followed()
    {
        QFile file(pgn);
        if (file.open(QIODevice::WriteOnly)) file.write(GAME);
        file.close();
        follower.setClock([this] { return now; });
    }
    // The clock at `t`, then a look as the timer would make it.
    void tickAt(qint64 t)
    {
        now = t;
        follower.tick();
    }
};

} // namespace

class TestPgnFollower : public QObject {
    Q_OBJECT

private slots:
    // The poll alone finds an append (the watcher's events are blocked, as on file systems that send
    // none), and the run comes a quiet second after the change was seen.
    void pollFindsAppends()
    {
        Followed f;
        f.follower.watcher()->blockSignals(true);
        f.follower.start();
        QVERIFY(f.follower.isOn());
        QCOMPARE(f.missing.count(), 0);
        // Nothing pending: the next look is a poll.
        QCOMPARE(f.follower.timer()->interval(), int(follow::POLL_MS));
        QVERIFY(f.follower.timer()->isActive());

        append(f.pgn, GAME);
        f.tickAt(2000);
        QCOMPARE(f.due.count(), 0);
        QCOMPARE(f.follower.timer()->interval(), int(follow::QUIET_MS));
        f.tickAt(2999);
        QCOMPARE(f.due.count(), 0);
        QCOMPARE(f.follower.timer()->interval(), 1);
        f.tickAt(3000);
        QCOMPARE(f.due.count(), 1);
    }

    // A run started then rates the file: the next is due only after another change, and no earlier
    // than five seconds from that run's start.
    void spacingFromTheRunStart()
    {
        Followed f;
        f.follower.start();
        connect(&f.follower, &PgnFollower::runDue, &f.follower, &PgnFollower::runStarted);
        append(f.pgn, GAME);
        f.tickAt(0);
        f.tickAt(1000);
        QCOMPARE(f.due.count(), 1);
        QVERIFY(f.follower.schedule().running());
        f.tickAt(9000);
        QCOMPARE(f.due.count(), 1); // at most one run at a time
        f.now = 1500;
        f.follower.runEnded();
        append(f.pgn, GAME);
        f.tickAt(1600);
        f.tickAt(2600);
        QCOMPARE(f.due.count(), 1);
        QCOMPARE(f.follower.timer()->interval(), int(follow::POLL_MS));
        f.tickAt(5000);
        QCOMPARE(f.follower.timer()->interval(), 1000);
        f.tickAt(5999);
        QCOMPARE(f.due.count(), 1);
        f.tickAt(6000);
        QCOMPARE(f.due.count(), 2);
        // Unchanged since: nothing more.
        f.follower.runEnded();
        f.tickAt(20000);
        QCOMPARE(f.due.count(), 2);
    }

    // The watcher alone leads to a look: the change is seen without any tick of the test.
    void watcherReportsAppends()
    {
        Followed f;
        f.follower.start();
        f.now = 500;
        append(f.pgn, GAME);
        // Sooner than the first poll, which would find the change too.
        QTRY_VERIFY_WITH_TIMEOUT(f.follower.schedule().untilDue(500) == std::optional<qint64>(follow::QUIET_MS),
                                 int(follow::POLL_MS) - 500);
    }

    // A change seen while a run is going is looked at again as soon as the run ends, from the event loop
    // and well before the next poll: the run it brings starts then. (The watcher is kept quiet, so that
    // only the run's end can lead to that look.)
    void changeDuringARunAfterItsEnd()
    {
        Followed f;
        f.follower.watcher()->blockSignals(true);
        f.follower.start();
        f.follower.runStarted();
        append(f.pgn, GAME);
        f.tickAt(100);
        f.tickAt(8000);
        QCOMPARE(f.due.count(), 0); // at most one run at a time
        QCOMPARE(f.follower.timer()->interval(), int(follow::POLL_MS));
        f.follower.runEnded();
        QCOMPARE(f.due.count(), 0); // never from inside the caller
        QTRY_COMPARE_WITH_TIMEOUT(f.due.count(), 1, int(follow::POLL_MS) / 2);
    }

    // Another file renamed over the PGN drops out of the watcher with the file it replaced; the new one is
    // watched in its place, so that its own appends are reported too.
    void renamedOverIsWatchedAgain()
    {
        Followed f;
        f.follower.start();
        const QString other = f.dir.filePath(QStringLiteral("other.pgn"));
        append(other, GAME + GAME);
        f.now = 500;
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(f.pgn).constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.follower.schedule().untilDue(500) == std::optional<qint64>(follow::QUIET_MS),
                                 int(follow::POLL_MS) - 500);
        QTRY_VERIFY_WITH_TIMEOUT(f.follower.watcher()->files() == QStringList{f.pgn}, int(follow::POLL_MS) / 2);
        f.now = 700;
        append(f.pgn, GAME);
        QTRY_VERIFY_WITH_TIMEOUT(f.follower.schedule().untilDue(700) == std::optional<qint64>(follow::QUIET_MS),
                                 int(follow::POLL_MS) - 700);
    }

    // A missing file is reported once, keeps following on and is never due; back (grown), it is.
    void missingFileComesBack()
    {
        Followed f;
        f.follower.start();
        QVERIFY(QFile::remove(f.pgn));
        f.tickAt(2000);
        f.tickAt(4000);
        QCOMPARE(f.missing.count(), 1);
        QCOMPARE(f.missing.at(0).at(0).toBool(), true);
        QVERIFY(f.follower.isOn());
        QCOMPARE(f.follower.timer()->interval(), int(follow::POLL_MS));

        append(f.pgn, GAME + GAME);
        f.tickAt(6000);
        QCOMPARE(f.missing.count(), 2);
        QCOMPARE(f.missing.at(1).at(0).toBool(), false);
        QCOMPARE(f.due.count(), 0);
        f.tickAt(7000);
        QCOMPARE(f.due.count(), 1);
    }

    // Following begins on a missing file: said at once.
    void startOnAMissingFile()
    {
        Followed f;
        QVERIFY(QFile::remove(f.pgn));
        f.follower.start();
        QCOMPARE(f.missing.count(), 1);
        f.follower.stop();
        QVERIFY(!f.follower.timer()->isActive());
        QVERIFY(f.follower.watcher()->files().isEmpty());
    }

    // A handler that looks again before it returns gets no second runDue; one that turns following off
    // leaves no timer armed.
    void handlerReentry()
    {
        Followed f;
        f.follower.start();
        connect(&f.follower, &PgnFollower::runDue, &f.follower, [&f] {
            f.follower.tick();
            f.follower.tick();
            f.follower.stop();
        });
        append(f.pgn, GAME);
        f.tickAt(0);
        f.tickAt(1000);
        QCOMPARE(f.due.count(), 1);
        QVERIFY(!f.follower.isOn());
        QVERIFY(!f.follower.timer()->isActive());
        f.tickAt(9000);
        QCOMPARE(f.due.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPgnFollower)
#include "tst_pgnfollower.moc"
