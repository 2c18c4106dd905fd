// The plain path-text helpers: which characters separate, the directory part and the join, as the file
// panel, the run and the exports use them on what the user typed.
#include "common/paths.h"

#include <QTest>

// Checks how paths::hasSeparator, isSeparator, dirName, baseName and joinPath treat plain strings;
// no file is opened or looked up. QtTest runs each test once per row of the function of the same
// name ending in _data, so a new case is normally just a new row. The last pair feeds the results
// of the split into the join, which ties the separate tables together.
class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void separators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("has");
        QTest::newRow("bare name") << "rating.txt" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absolute") << "/a/b.txt" << true;
        QTest::newRow("relative folder") << "out/r.txt" << true;
        QTest::newRow("trailing slash only") << "out/" << true;
#ifdef Q_OS_WIN
        // The colon is no separator, as checked below, so the answer here rests on the backslashes
        // alone.
        QTest::newRow("backslash") << "C:\\games\\a.pgn" << true;
#else
        // The same text has no slash, so here the whole of it counts as one bare name.
        QTest::newRow("backslash is a character here") << "C:\\games\\a.pgn" << false;
#endif
    }
    void separators()
    {
        QFETCH(QString, path);
        QFETCH(bool, has);
        QCOMPARE(paths::hasSeparator(path), has);
        // These single-character checks don't depend on the row and simply repeat with each one.
        QVERIFY(paths::isSeparator(u'/'));
        QVERIFY(!paths::isSeparator(u':'));
        QVERIFY(!paths::isSeparator(u' '));
    }

    void dirName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("base");
        QTest::newRow("file in a folder") << "/a/b"
                                          << "/a"
                                          << "b";
        QTest::newRow("file at the root") << "/b"
                                          << "/"
                                          << "b";
        QTest::newRow("bare name") << "b"
                                   << ""
                                   << "b";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // The split is at the last separator, and the run left at the end of the folder goes too:
        // "/a/" becomes "/a".
        QTest::newRow("doubled separators before the name") << "/a//b"
                                                            << "/a"
                                                            << "b";
        // Stripping the run here would leave nothing and turn a rooted path into a bare name, so
        // it stays whole.
        QTest::newRow("root made of separators") << "//b"
                                                 << "//"
                                                 << "b";
        // Nothing follows the last separator, so the base is empty and "b" belongs to the folder.
        QTest::newRow("trailing separator") << "/a/b/"
                                            << "/a/b"
                                            << "";
        QTest::newRow("relative") << "games/x.pgn"
                                  << "games"
                                  << "x.pgn";
        QTest::newRow("blanks kept") << " /my games/a b.pgn"
                                     << " /my games"
                                     << "a b.pgn";
        QTest::newRow("dot folder") << "./a.pgn"
                                    << "."
                                    << "a.pgn";
    }
    void dirName()
    {
        QFETCH(QString, path);
        // QTEST compares with the named column of the current row. A null QString equals an empty
        // one, so this can't tell them apart for "b" or ""; hence the separate null check.
        QTEST(paths::dirName(path), "dir");
        QTEST(paths::baseName(path), "base");
        // Not null: callers show and join it as a text.
        QVERIFY(!paths::dirName(path).isNull());
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("folder and name") << "/a"
                                         << "rating.txt"
                                         << "/a/rating.txt";
        QTest::newRow("root") << "/"
                              << "rating.txt"
                              << "/rating.txt";
        QTest::newRow("folder ending in a separator") << "/a/"
                                                      << "r.txt"
                                                      << "/a/r.txt";
        // An empty folder adds no separator; "/rating.txt" would move the file to the root.
        QTest::newRow("no folder") << ""
                                   << "rating.txt"
                                   << "rating.txt";
        // A name that starts at the root replaces the folder instead of being appended to it.
        QTest::newRow("absolute name wins") << "/a"
                                            << "/b/r.txt"
                                            << "/b/r.txt";
        QTest::newRow("relative folder") << "games"
                                         << "elsko"
                                         << "games/elsko";
        // The separator is added even with nothing after it, so the result still reads as a
        // folder.
        QTest::newRow("empty name") << "/a"
                                    << ""
                                    << "/a/";
    }
    void joinPath()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QTEST(paths::joinPath(dir, name), "joined");
    }

    // The directory part joined with the file-name part gives the path back, wherever there is a folder.
    void joinUndoesSplit_data()
    {
        // "/a//b" can't be a row: it splits into "/a" and "b", which join to "/a/b", one separator
        // short.
        QTest::addColumn<QString>("path");
        QTest::newRow("absolute") << "/a/b/c.txt";
        QTest::newRow("at the root") << "/c.txt";
        QTest::newRow("relative") << "a/c.txt";
        QTest::newRow("bare") << "c.txt";
    }
    void joinUndoesSplit()
    {
        QFETCH(QString, path);
        QCOMPARE(paths::joinPath(paths::dirName(path), paths::baseName(path)), path);
    }
};

// No application object is created, so tests added here can't rely on an event loop.
QTEST_APPLESS_MAIN(TestPaths)
#include "tst_paths.moc"
