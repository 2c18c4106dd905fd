// The bounded hand-over of output lines between threads: what it keeps, what it counts as let go of,
// and when the taker is told; then a real producer thread against a taker.
#include "run/linebuffer.h"

#include <QTest>

#include <atomic>
#include <thread>

class TestLineBuffer : public QObject {
    Q_OBJECT

private slots:
    // Past either bound the oldest lines go and are counted; the newest line always stays, however
    // long; of a long line only what the console would show of it is held, and counted.
    void keepsTheNewest_data()
    {
        QTest::addColumn<qsizetype>("maxLines");
        QTest::addColumn<qsizetype>("maxCharacters");
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<QList<qint64>>("leftOut");
        using L = QList<qint64>;
        QTest::newRow("within both") << qsizetype(3) << qsizetype(100) << QStringList{"a", "b", "c"}
                                     << QStringList{"a", "b", "c"} << qint64(0) << L{0, 0, 0};
        QTest::newRow("one line too many") << qsizetype(3) << qsizetype(100) << QStringList{"a", "b", "c", "d"}
                                           << QStringList{"b", "c", "d"} << qint64(1) << L{0, 0, 0};
        QTest::newRow("characters") << qsizetype(100) << qsizetype(6) << QStringList{"aaa", "bbb", "ccc", "dd"}
                                    << QStringList{"ccc", "dd"} << qint64(2) << L{0, 0};
        QTest::newRow("a line longer than the bound stays alone")
            << qsizetype(100) << qsizetype(5) << QStringList{"a", "b", QString(20, u'x')}
            << QStringList{QString(8, u'x')} << qint64(2) << L{12};
        // Lines hold 8 characters at most: two long lines fit in 16.
        QTest::newRow("a long line holds what is shown of it")
            << qsizetype(100) << qsizetype(16) << QStringList{QString(50, u'x'), QString(50, u'y'), "z"}
            << QStringList{QString(8, u'y'), "z"} << qint64(1) << L{42, 0};
        // The cut does not fall between the two halves of a surrogate pair.
        const QString emoji = QString(7, u'a') + QString::fromUtf8("\xf0\x9f\x98\x80") + QStringLiteral("b");
        QTest::newRow("a pair at the cut") << qsizetype(100) << qsizetype(100) << QStringList{emoji}
                                           << QStringList{QString(7, u'a')} << qint64(0) << L{3};
        QTest::newRow("exactly the bound") << qsizetype(100) << qsizetype(100) << QStringList{QString(8, u'x')}
                                           << QStringList{QString(8, u'x')} << qint64(0) << L{0};
    }
    void keepsTheNewest()
    {
        QFETCH(qsizetype, maxLines);
        QFETCH(qsizetype, maxCharacters);
        QFETCH(QStringList, pushed);
        LineBuffer buffer({maxLines, maxCharacters, 8});
        for (const QString &line : pushed) buffer.push(line);
        const LineBuffer::Batch batch = buffer.take();
        QTEST(QStringList(batch.lines), "kept");
        QTEST(batch.skipped, "skipped");
        QTEST(batch.leftOut, "leftOut");
        // Taken: empty, the count starts again.
        const LineBuffer::Batch again = buffer.take();
        QVERIFY(again.lines.isEmpty());
        QCOMPARE(again.skipped, qint64(0));
    }

    // A line that came cut already adds what it lost before to what the buffer leaves out.
    void addsToTheLeftOutCount()
    {
        LineBuffer buffer({10, 100, 8});
        buffer.push(QString(9, u'x'), 1000);
        buffer.push(QStringLiteral("short"), 7);
        const LineBuffer::Batch batch = buffer.take();
        QCOMPARE(QStringList(batch.lines), (QStringList{QString(8, u'x'), QStringLiteral("short")}));
        QCOMPARE(batch.leftOut, (QList<qint64>{1001, 7}));
    }

    // Only the first line after a take asks for the taker: one notice per batch, however many lines.
    void tellsOncePerBatch()
    {
        LineBuffer buffer({2, 100, 100});
        QVERIFY(buffer.push(QStringLiteral("a")));
        QVERIFY(!buffer.push(QStringLiteral("b")));
        QVERIFY(!buffer.push(QStringLiteral("c")));
        QCOMPARE(buffer.take().skipped, qint64(1));
        QVERIFY(buffer.push(QStringLiteral("d")));
    }

    // A producer far faster than the taker: every line is either taken, in order, or counted as let go
    // of, and the buffer never holds more than its bound.
    void producerAgainstTaker()
    {
        constexpr int LINES = 1000000;
        LineBuffer buffer({1000, 1000000, 1000});
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int i = 0; i < LINES; ++i) buffer.push(QString::number(i));
            done = true;
        });
        qint64 seen = 0;
        int last = -1;
        bool ordered = true;
        qsizetype largest = 0;
        for (bool finished = false; !finished;) {
            finished = done.load();
            const LineBuffer::Batch batch = buffer.take();
            seen += batch.skipped + batch.lines.size();
            largest = qMax(largest, batch.lines.size());
            for (const QString &line : batch.lines) {
                const int n = line.toInt();
                ordered = ordered && n > last;
                last = n;
            }
            std::this_thread::yield();
        }
        producer.join();
        QVERIFY(ordered);
        QCOMPARE(last, LINES - 1);
        QCOMPARE(seen, qint64(LINES));
        QVERIFY(largest <= 1000);
    }
};

QTEST_GUILESS_MAIN(TestLineBuffer)
#include "tst_linebuffer.moc"
