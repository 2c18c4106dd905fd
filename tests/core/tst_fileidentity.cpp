// A file's identity: the same while untouched; different once it is written, replaced or removed, even
// with the same size and bytes. The scans that compare it around a pass read a file rewritten meanwhile
// again, once.
#include "common/fileidentity.h"
#include "headtohead/gamescan.h"
#include "inputs/pgnscan.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Truncating keeps the file itself in place and replaces only its bytes. Any failure ends the
// whole test program through qFatal, so callers need no check.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Sets the modification time back by an hour, as an earlier file has it.
void age(const QString &path)
{
    QFile f(path);
    // ReadWrite without Truncate leaves the bytes as they are; setFileTime needs the file open.
    if (!f.open(QIODevice::ReadWrite) ||
        !f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime))
        qFatal("cannot age %s", qPrintable(path));
}

// A PGN of one game between `white` and `black`.
QByteArray game(const QByteArray &white, const QByteArray &black)
{
    return "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"1-0\"]\n\n1-0\n";
}

} // namespace

class TestFileIdentity : public QObject {
    Q_OBJECT

private slots:
    // The word in the first column picks the branch in changes(); "none" matches no branch, so the
    // file is left alone.
    void changes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("untouched") << "none" << true;
        QTest::newRow("read") << "read" << true;
        QTest::newRow("the same bytes written in place") << "rewrite" << false;
        QTest::newRow("other bytes of the same size") << "other" << false;
        QTest::newRow("replaced by a renamed copy") << "rename" << false;
        QTest::newRow("removed") << "remove" << false;
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rating.txt"));
        write(path, "1 A : 2900 1 2 50\n");
        // Ageing before the first look puts an hour between the recorded modification time and
        // that of a later write, so a coarse file clock cannot give both the same time.
        age(path);
        const fileidentity::Identity before = fileidentity::of(path);
        QVERIFY(before.exists);
        QCOMPARE(before.size, qint64(18));

        // Reading may move the access time, which must not count as a change.
        if (change == "read") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            f.readAll();
        } else if (change == "rewrite") {
            write(path, "1 A : 2900 1 2 50\n");
        } else if (change == "other") {
            // One letter differs, so the size stays at 18 bytes and cannot give the change away.
            write(path, "1 B : 2900 1 2 50\n");
        } else if (change == "rename") {
            // The copy is made while the original still exists, so the two are distinct files on
            // disk even though bytes and size match and both are aged by an hour.
            const QString copy = dir.filePath(QStringLiteral("new.txt"));
            write(copy, "1 A : 2900 1 2 50\n");
            age(copy);
            // QFile::rename does not overwrite an existing file, so the old one has to go first.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(copy, path));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(fileidentity::of(path) == before, same);
    }

    void nothingThere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("an empty path") << "empty";
    }
    // The hook rewrites the file (each version of another size, so no clock is needed) after the passes
    // listed: the result is the last pass's, and it says the file was changing only when it changed
    // during the second pass too.
    void settledScans_data()
    {
        // Pass numbers count from 0, so {0, 1} rewrites the file after the first pass and again
        // after the second.
        QTest::addColumn<QList<int>>("rewriteAfter");
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("changing");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("unchanged: one pass") << QList<int>{} << 1 << false << QStringList{"A", "B"};
        QTest::newRow("changed once: read again") << QList<int>{0} << 2 << false << QStringList{"Cc", "Dd"};
        QTest::newRow("changed twice: changing") << QList<int>{0, 1} << 2 << true << QStringList{"Cc", "Dd"};
    }

    void settledScans()
    {
        QFETCH(QList<int>, rewriteAfter);
        QFETCH(int, passes);
        QFETCH(bool, changing);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("games.pgn"));
        // Each version is two bytes longer than the one before, one for each name.
        const QList<QByteArray> versions = {game("A", "B"), game("Cc", "Dd"), game("Eee", "Fff")};
        for (const char *scan : {"engines", "games", "games on a worker"}) {
            write(path, versions.at(0));
            int calls = 0;
            // A failed QCOMPARE in here leaves only the lambda; the test is marked failed but the
            // scan goes on. Comparing with calls++ also checks that passes are numbered 0, 1 in
            // order.
            fileidentity::setPassHook([&](const QString &hooked, int pass) {
                QCOMPARE(hooked, path);
                QCOMPARE(pass, calls++);
                // After pass 0 the file becomes Cc against Dd, after pass 1 Eee against Fff. With
                // {0, 1} the second pass has already read Cc and Dd by then, so these are the
                // names expected.
                if (rewriteAfter.contains(pass)) write(path, versions.at(pass + 1));
            });
            QStringList got;
            bool said = false;
            if (qstrcmp(scan, "engines") == 0) {
                const enginenames::Harvest h = enginenames::pgnNamesSettled(path);
                QVERIFY(h.ok());
                got = h.names;
                said = h.changing;
            } else {
                headtohead::ScanControl control;
                const headtohead::ScanOutcome out =
                    qstrcmp(scan, "games") == 0 ? headtohead::scanGamesSettled(path)
                                                : headtohead::scanGamesSettled(path, rangescan::Options(), control);
                QVERIFY(out.ok());
                // One game, even after two passes: the second tally replaces the first and is not
                // added to it.
                QCOMPARE(out.tally.counted, qint64(1));
                got = out.tally.names();
                // Sorted because a tally lists names in its own order; the engine harvest above is
                // compared in the order it comes.
                std::sort(got.begin(), got.end());
                said = out.changing;
            }
            // Removed ahead of the checks below, which return on failure: the hook refers to
            // locals that end with this scope.
            fileidentity::setPassHook(nullptr);
            QCOMPARE(calls, passes);
            QCOMPARE(got, names);
            QCOMPARE(said, changing);
        }
    }

    void nothingThere()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("rating.txt"));
        // The link's target is never created, so the link exists but leads nowhere.
        if (kind == "dangling") QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
        if (kind == "empty") path.clear();
        const fileidentity::Identity id = fileidentity::of(path);
        QVERIFY(!id.exists);
        // Equal to a default Identity, so two looks that both find nothing compare as unchanged.
        QVERIFY(id == fileidentity::Identity());
    }
};

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_fileidentity.moc"
