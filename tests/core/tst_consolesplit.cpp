// The console's long-line split: where the cuts fall, that the pieces give the line back, that no
// surrogate pair is cut, that the cut from an offset agrees with the whole split; and how much of a very
// long line is shown.
#include "run/consolesplit.h"
#include "support/consoleparagraphs.h"

#include <QTest>

namespace {

QString emojis(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) s += QString::fromUtf8("\xf0\x9f\x98\x80");
    return s;
}

} // namespace

class TestConsoleSplit : public QObject {
    Q_OBJECT

private slots:
    void paragraphs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qsizetype>("max");
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::newRow("empty line stays one paragraph") << QString() << qsizetype(4) << QList<qsizetype>{0};
        QTest::newRow("shorter than the limit") << QString(3, u'x') << qsizetype(4) << QList<qsizetype>{3};
        QTest::newRow("exactly the limit") << QString(4, u'x') << qsizetype(4) << QList<qsizetype>{4};
        QTest::newRow("one over the limit") << QString(5, u'x') << qsizetype(4) << QList<qsizetype>{4, 1};
        QTest::newRow("three full pieces") << QString(12, u'x') << qsizetype(4) << QList<qsizetype>{4, 4, 4};
        // "a" then pairs: each cut would fall after a high surrogate, so it moves one back.
        QTest::newRow("pairs after an odd start")
            << QStringLiteral("a") + emojis(4) << qsizetype(4) << QList<qsizetype>{3, 4, 2};
        QTest::newRow("pairs from the start") << emojis(4) << qsizetype(4) << QList<qsizetype>{4, 4};
        QTest::newRow("pair at the very end") << QString(3, u'x') + emojis(1) << qsizetype(4) << QList<qsizetype>{3, 2};
        QTest::newRow("default limit") << QString(4097, u'x') << consolesplit::PARAGRAPH_MAX
                                       << QList<qsizetype>{4096, 1};
    }
    void paragraphs()
    {
        QFETCH(QString, line);
        QFETCH(qsizetype, max);
        QFETCH(QList<qsizetype>, sizes);
        const QStringList pieces = consolesplit::paragraphs(line, max);
        QList<qsizetype> got;
        for (const QString &p : pieces) {
            got << p.size();
            QVERIFY(p.size() <= max);
            if (!p.isEmpty()) {
                QVERIFY(!p.front().isLowSurrogate());
                QVERIFY(!p.back().isHighSurrogate());
            }
        }
        QCOMPARE(got, sizes);
        QCOMPARE(pieces.join(QString()), line);

        // The same cuts, one paragraph at a time from where the last one ended, as the console takes them.
        QList<qsizetype> walked;
        qsizetype at = 0;
        do {
            const qsizetype n = consolesplit::paragraphLength(line, at, max);
            walked << n;
            at += n;
        } while (at < line.size() && walked.size() <= line.size());
        QCOMPARE(walked, sizes);
    }

    // How much of a line the console shows: all of it up to the limit, else the limit, or one less where
    // the cut would fall inside a surrogate pair.
    void shownLength_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qsizetype>("max");
        QTest::addColumn<qsizetype>("shown");
        QTest::newRow("empty") << QString() << qsizetype(4) << qsizetype(0);
        QTest::newRow("below the limit") << QString(3, u'x') << qsizetype(4) << qsizetype(3);
        QTest::newRow("at the limit") << QString(4, u'x') << qsizetype(4) << qsizetype(4);
        QTest::newRow("over the limit") << QString(9, u'x') << qsizetype(4) << qsizetype(4);
        QTest::newRow("pair across the cut") << QStringLiteral("abc") + emojis(1) << qsizetype(4) << qsizetype(3);
        QTest::newRow("pair ending at the cut") << QStringLiteral("ab") + emojis(2) << qsizetype(4) << qsizetype(4);
        QTest::newRow("pair at the end, in full") << QStringLiteral("ab") + emojis(1) << qsizetype(4) << qsizetype(4);
    }
    void shownLength()
    {
        QFETCH(QString, line);
        QFETCH(qsizetype, max);
        QTEST(consolesplit::shownLength(line, max), "shown");
    }
};

QTEST_APPLESS_MAIN(TestConsoleSplit)
#include "tst_consolesplit.moc"
