// The order of Calculate's input checks: the first failing one is the one the user is told about.
#include "run/runchecks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using runchecks::Failure;

Q_DECLARE_METATYPE(runchecks::Failure)

class TestRunChecks : public QObject {
    Q_OBJECT

private slots:
    void firstFailure_data()
    {
        QTest::addColumn<QString>("elsko"); // "file", "folder", "missing" or "" (an empty path)
        QTest::addColumn<QString>("pgn");
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QList<int>>("unanchored"); // ticked rows without an anchor
        QTest::addColumn<Failure>("failure");
        QTest::newRow("everything there, no anchor") << "file"
                                                     << "file" << 0 << QList<int>{} << Failure::None;
        QTest::newRow("two anchors") << "file"
                                     << "file" << 2 << QList<int>{} << Failure::None;
        QTest::newRow("ten anchors") << "file"
                                     << "file" << 10 << QList<int>{} << Failure::None;
        QTest::newRow("one anchor") << "file"
                                    << "file" << 1 << QList<int>{} << Failure::TooFewAnchors;
        QTest::newRow("empty tool path before all else") << ""
                                                         << "" << 1 << QList<int>{} << Failure::ElskoMissing;
        QTest::newRow("missing tool before the PGN") << "missing"
                                                     << "" << 1 << QList<int>{} << Failure::ElskoNotFound;
        QTest::newRow("a folder is no tool") << "folder"
                                             << "file" << 0 << QList<int>{} << Failure::ElskoNotFound;
        QTest::newRow("empty PGN path") << "file"
                                        << "" << 0 << QList<int>{} << Failure::PgnMissing;
        QTest::newRow("missing PGN before the anchors") << "file"
                                                        << "missing" << 1 << QList<int>{} << Failure::PgnMissing;
        QTest::newRow("a folder is no PGN") << "file"
                                            << "folder" << 2 << QList<int>{} << Failure::PgnMissing;
        QTest::newRow("ticked rows without an anchor")
            << "file"
            << "file" << 2 << QList<int>{1, 4} << Failure::TickedWithoutAnchor;
        QTest::newRow("ticked rows only, none yielding")
            << "file"
            << "file" << 0 << QList<int>{2} << Failure::TickedWithoutAnchor;
        // A row whose Elo field shows only its placeholder is the likelier reason for a lone anchor.
        QTest::newRow("unset rows told before a single anchor")
            << "file"
            << "file" << 1 << QList<int>{3} << Failure::TickedWithoutAnchor;
        QTest::newRow("missing PGN before the unset rows") << "file"
                                                           << "missing" << 2 << QList<int>{3} << Failure::PgnMissing;
    }
    void firstFailure()
    {
        QFETCH(QString, elsko);
        QFETCH(QString, pgn);
        QFETCH(int, anchors);
        QFETCH(QList<int>, unanchored);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto path = [&](const QString &kind) {
            if (kind == "file") return file.fileName();
            if (kind == "folder") return dir.path();
            if (kind == "missing") return dir.filePath(QStringLiteral("none"));
            return QString();
        };
        QTEST(runchecks::firstFailure({path(elsko), path(pgn), anchors, unanchored}), "failure");
    }

    void rowNumbers_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << "";
        QTest::newRow("one") << QList<int>{4} << "04";
        QTest::newRow("several, ten with two digits") << QList<int>{1, 4, 10} << "01, 04, 10";
    }
    void rowNumbers()
    {
        QFETCH(QList<int>, rows);
        QTEST(runchecks::rowNumbers(rows), "text");
    }
};

QTEST_APPLESS_MAIN(TestRunChecks)
#include "tst_runchecks.moc"
