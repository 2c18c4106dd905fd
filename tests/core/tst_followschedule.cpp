// When a followed PGN is due for a run: the quiet second after a change, or the longest wait for a file
// that never stays as it is, the spacing from the previous run's start, nothing while a run is active or
// the file is missing. Each row plays a sequence of events.
#include "run/followschedule.h"

#include <QTest>

#include <optional>

namespace {

// "b T SIZE [INODE]" following begins, "o T SIZE [INODE]" a look at the file, "m T" a look that finds
// it missing, "s T SIZE" a run starts on the file of that size, "e" the run ends, "g FROM TO STEP" the
// file seen grown at every STEP ms from FROM up to TO (its size the time of the look).
void play(follow::Schedule &schedule, const QStringList &events)
{
    for (const QString &event : events) {
        const QStringList f = event.split(u' ');
        const QChar kind = f.at(0).at(0);
        if (kind == u'e') {
            schedule.runEnded();
            continue;
        }
        if (kind == u'g') {
            for (qint64 t = f.at(1).toLongLong(); t <= f.at(2).toLongLong(); t += f.at(3).toLongLong()) {
                fileidentity::Identity file;
                file.exists = true;
                file.size = t;
                file.inode = 1;
                schedule.observe(t, file);
            }
            continue;
        }
        const qint64 t = f.at(1).toLongLong();
        fileidentity::Identity file;
        if (kind != u'm') {
            file.exists = true;
            file.size = f.at(2).toLongLong();
            file.inode = f.size() > 3 ? f.at(3).toULongLong() : 1;
        }
        if (kind == u'b') schedule.begin(t, file);
        if (kind == u'o' || kind == u'm') schedule.observe(t, file);
        if (kind == u's') schedule.runStarted(t, file);
    }
}

} // namespace

class TestFollowSchedule : public QObject {
    Q_OBJECT

private slots:
    void untilDue_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("expected"); // -1: nothing due without a change or a run's end

        QTest::newRow("unchanged since following began") << QStringList{"b 0 100", "o 9000 100"} << 10000LL << -1LL;
        QTest::newRow("grown, quiet second not over") << QStringList{"b 0 100", "o 10 200"} << 1009LL << 1LL;
        QTest::newRow("grown, quiet second over") << QStringList{"b 0 100", "o 10 200"} << 1010LL << 0LL;
        QTest::newRow("grown again: the quiet second restarts")
            << QStringList{"b 0 100", "o 10 200", "o 600 300"} << 1010LL << 590LL;
        QTest::newRow("shrunk: rated anew") << QStringList{"b 0 100", "o 10 50"} << 2000LL << 0LL;
        QTest::newRow("replaced by a file of the same size") << QStringList{"b 0 100", "o 10 100 2"} << 2000LL << 0LL;
        QTest::newRow("missing") << QStringList{"b 0 100", "m 10"} << 9000LL << -1LL;
        QTest::newRow("back as it was") << QStringList{"b 0 100", "m 10", "o 3000 100"} << 9000LL << -1LL;
        QTest::newRow("back grown") << QStringList{"b 0 100", "m 10", "o 3000 150"} << 3500LL << 500LL;
        QTest::newRow("a run is active") << QStringList{"b 0 100", "s 10 100", "o 100 200"} << 9000LL << -1LL;
        QTest::newRow("grown during a run: 5 s from its start")
            << QStringList{"b 0 100", "s 10 100", "o 100 200", "e"} << 2000LL << 3010LL;
        QTest::newRow("grown long after the last start: the quiet second only")
            << QStringList{"b 0 100", "s 10 100", "e", "o 6000 200"} << 6000LL << 1000LL;
        QTest::newRow("the run rated the grown file")
            << QStringList{"b 0 100", "o 10 200", "s 1010 200", "e"} << 9000LL << -1LL;
        QTest::newRow("grown while the run started: rated again")
            << QStringList{"b 0 100", "o 10 200", "s 1010 300", "e", "o 1500 400"} << 5000LL << 1010LL;
        QTest::newRow("a hand run before following began still spaces the next")
            << QStringList{"s 0 100", "e", "b 1000 100", "o 2000 200"} << 3000LL << 2000LL;
        QTest::newRow("following begins again on the file as it is")
            << QStringList{"b 0 100", "o 10 200", "b 500 200"} << 9000LL << -1LL;
        // A file written every 50 ms never has its quiet second.
        QTest::newRow("written every 50 ms: not yet 30 s since its first change")
            << QStringList{"b 0 100", "g 10 29960 50"} << 29960LL << 50LL;
        QTest::newRow("written every 50 ms: due 30 s after its first change")
            << QStringList{"b 0 100", "g 10 30010 50"} << 30010LL << 0LL;
        QTest::newRow("written for 40 s through a run: due at its end")
            << QStringList{"b 0 100", "s 10 100", "g 20 40000 50", "e"} << 40000LL << 0LL;
        QTest::newRow("written again after a run: 30 s from the first change after its start")
            << QStringList{"b 0 100", "o 10 200", "s 1010 200", "e", "g 2000 31950 50"} << 31950LL << 50LL;
        QTest::newRow("the time it was missing does not count")
            << QStringList{"b 0 100", "m 10", "g 20000 49950 50"} << 49950LL << 50LL;
        QTest::newRow("back as rated: nothing new to wait for")
            << QStringList{"b 0 100", "g 10 20000 50", "o 20010 100"} << 40000LL << -1LL;
        QTest::newRow("written again after coming back as rated: the wait starts anew")
            << QStringList{"b 0 100", "g 10 20000 50", "o 20010 100", "g 20050 49990 50"} << 49990LL << 60LL;
    }
    void untilDue()
    {
        QFETCH(QStringList, events);
        QFETCH(qint64, at);
        QFETCH(qint64, expected);
        follow::Schedule schedule;
        play(schedule, events);
        const std::optional<qint64> wait = schedule.untilDue(at);
        QCOMPARE(wait.value_or(-1), expected);
        QCOMPARE(schedule.due(at), expected == 0);
    }

    void runningAndMissing()
    {
        follow::Schedule schedule;
        play(schedule, {"b 0 100", "m 10"});
        QVERIFY(schedule.missing());
        QVERIFY(!schedule.running());
        play(schedule, {"o 20 100", "s 30 100"});
        QVERIFY(!schedule.missing());
        QVERIFY(schedule.running());
        play(schedule, {"e"});
        QVERIFY(!schedule.running());
    }
};

QTEST_GUILESS_MAIN(TestFollowSchedule)
#include "tst_followschedule.moc"
