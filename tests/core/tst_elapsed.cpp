// The run's elapsed-time text and when it next changes.
#include "run/elapsed.h"

#include <QTest>

// Checks the minutes-and-seconds text of a run and the milliseconds until that text changes, both
// taken from the same elapsed time.
class TestElapsed : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("next");
        QTest::newRow("start") << qint64(0) << "0:00" << 1000;
        QTest::newRow("just under a second") << qint64(999) << "0:00" << 1;
        QTest::newRow("one second") << qint64(1000) << "0:01" << 1000;
        QTest::newRow("seconds are truncated") << qint64(59999) << "0:59" << 1;
        QTest::newRow("a minute") << qint64(60000) << "1:00" << 1000;
        // 605250 ms are 10 minutes, 5 seconds and 250 ms, so 750 ms remain.
        QTest::newRow("seconds keep two digits") << qint64(605250) << "10:05" << 750;
        QTest::newRow("past an hour the minutes go on") << qint64(4502000) << "75:02" << 1000;
        QTest::newRow("a clock that went back") << qint64(-300) << "0:00" << 1000;
    }
    void text()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QFETCH(int, next);
        QCOMPARE(elapsed::text(ms), text);
        QCOMPARE(elapsed::untilNextSecond(ms), next);
        // Waiting the given time must reach a new text. Negative times are left out: -300 plus
        // 1000 is 700, which still reads 0:00.
        if (ms >= 0) QVERIFY(elapsed::text(ms + next) != text);
    }
};

QTEST_GUILESS_MAIN(TestElapsed)
#include "tst_elapsed.moc"
