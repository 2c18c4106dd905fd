// The plain path-text helpers: which characters separate, the directory part and the join, as the file
// panel, the run and the exports use them on what the user typed; and what kind of entry a path names.
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Checks the path helpers against tables of cases, on plain text first and then on real files. Qt
// Test runs a test slot once for each row its `_data` slot adds, and the test picks the row's
// values up by column name, so names and types must agree between the two. The splitting and
// joining tests only handle text. The kind and same-file tests build a fresh temporary folder for
// each row, so no row sees what another left. The same-file test also moves the working folder of
// the whole process and has to put it back.
class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void separators_data()
    {
        // Plain literals streamed into a row are stored as QString, so text columns have to be
        // declared with that type.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("has");
        QTest::newRow("bare name") << "rating.txt" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absolute") << "/a/b.txt" << true;
        QTest::newRow("relative folder") << "out/r.txt" << true;
        QTest::newRow("trailing slash only") << "out/" << true;
#ifdef Q_OS_WIN
        QTest::newRow("backslash") << "C:\\games\\a.pgn" << true;
#else
        // Outside Windows a backslash is an ordinary file-name character, so this whole text is
        // one bare name.
        QTest::newRow("backslash is a character here") << "C:\\games\\a.pgn" << false;
#endif
    }
    void separators()
    {
        QFETCH(QString, path);
        QFETCH(bool, has);
        QCOMPARE(paths::hasSeparator(path), has);
        QVERIFY(paths::isSeparator(u'/'));
        // A colon does not separate on any platform, Windows drive letters included: this check
        // stands outside the platform switch. It does not depend on the row.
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
        // The folder of a bare name is empty rather than ".", which lets joinPath give back "b"
        // and not "./b".
        QTest::newRow("bare name") << "b"
                                   << ""
                                   << "b";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // The whole run of separators before the name goes, so the folder is "/a" and not "/a/".
        // Joining the parts then gives "/a/b", which is why such a path is not among the rows of
        // joinUndoesSplit.
        QTest::newRow("doubled separators before the name") << "/a//b"
                                                            << "/a"
                                                            << "b";
        // Here the run of separators reaches the start of the text and is kept. Dropping it would
        // leave an empty folder and turn an absolute path into a relative one.
        QTest::newRow("root made of separators") << "//b"
                                                 << "//"
                                                 << "b";
        // The split is at the last separator even when nothing follows it: the name is empty, and
        // "b" stays in the folder part.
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
        // QTEST fetches the expected value from the named column itself. Its comparison takes a
        // null and an empty QString as equal, so the null check below has to be made separately.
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
        // A separator is added only where the folder does not already end in one, so the root does
        // not give "//rating.txt".
        QTest::newRow("root") << "/"
                              << "rating.txt"
                              << "/rating.txt";
        QTest::newRow("folder ending in a separator") << "/a/"
                                                      << "r.txt"
                                                      << "/a/r.txt";
        // With no folder nothing is put before the name; a separator here would move the file to
        // the root.
        QTest::newRow("no folder") << ""
                                   << "rating.txt"
                                   << "rating.txt";
        QTest::newRow("absolute name wins") << "/a"
                                            << "/b/r.txt"
                                            << "/b/r.txt";
        QTest::newRow("relative folder") << "games"
                                         << "elsko"
                                         << "games/elsko";
        // The separator is added even before an empty name. This undoes the split of a path with a
        // trailing separator: "/a/b/" gives "/a/b" and "", which join to "/a/b/" again.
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
        // One column is enough, as the path is also the expected result: "/c.txt" splits into "/"
        // and "c.txt" and joins to "/c.txt".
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

    // What stands at a path, links followed, as a message about a file that cannot be read names it.
    void kindOf_data()
    {
        QTest::addColumn<QString>("entry");
        // The enum travels as an int, a type the test tables and failure messages handle without
        // registration.
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing") << "missing" << int(paths::Kind::Missing);
        QTest::newRow("an empty path") << "" << int(paths::Kind::Missing);
        QTest::newRow("a file") << "file" << int(paths::Kind::File);
        QTest::newRow("a folder") << "folder" << int(paths::Kind::Folder);
        QTest::newRow("a FIFO") << "fifo" << int(paths::Kind::Fifo);
        QTest::newRow("a device") << "device" << int(paths::Kind::Other);
        QTest::newRow("a link to a file") << "filelink" << int(paths::Kind::File);
        QTest::newRow("a link to a folder") << "dirlink" << int(paths::Kind::Folder);
        QTest::newRow("a link to a FIFO") << "fifolink" << int(paths::Kind::Fifo);
        QTest::newRow("a dangling link") << "dangling" << int(paths::Kind::Missing);
    }
    void kindOf()
    {
        QFETCH(QString, entry);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QFile file(dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // Nothing opens the other end of this FIFO, so a kindOf that opened the path for reading
        // could block here. The call takes bytes, hence the encoded name.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
        // A link to the null device stands in for a device node, which an ordinary user may not
        // create. The result is Other only if the link is followed.
        QVERIFY(QFile::link("/dev/null", dir.filePath("device")));
        QVERIFY(QFile::link(dir.filePath("file"), dir.filePath("filelink")));
        QVERIFY(QFile::link(dir.filePath("folder"), dir.filePath("dirlink")));
        QVERIFY(QFile::link(dir.filePath("fifo"), dir.filePath("fifolink")));
        // Nothing named "gone" is created, so this link leads nowhere and counts as Missing
        // although the link itself exists.
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
        // The empty entry is passed on as an empty path; filePath would turn it into the temporary
        // folder itself, and the answer would be Folder.
        QCOMPARE(int(paths::kindOf(entry.isEmpty() ? QString() : dir.filePath(entry))), kind);
    }

    // Whether two path texts name one file, as the run compares its outputs with its inputs. In a folder
    // holding games.pgn, a link and a hard link to it, a folder sub/ with sub/deeper/, a link to each of
    // the two folders and a dangling link; "@" stands for that folder, other relative paths are taken
    // from it as the working folder.
    void sameFile_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("one path") << "@/games.pgn"
                                  << "@/games.pgn" << true;
        QTest::newRow("a link to it") << "@/link.pgn"
                                      << "@/games.pgn" << true;
        // Two hard links are equal directory entries for one file, with no link to follow, so
        // comparing resolved paths would not show that they are the same.
        QTest::newRow("a hard link to it") << "@/hard.pgn"
                                           << "@/games.pgn" << true;
        QTest::newRow("relative and absolute") << "games.pgn"
                                               << "@/games.pgn" << true;
        QTest::newRow(".. segments") << "@/sub/../games.pgn"
                                     << "games.pgn" << true;
        QTest::newRow("through a linked folder") << "@/subLink/../games.pgn"
                                                 << "@/games.pgn" << true;
        // Holds on a case-sensitive file system, where Games.pgn is a different, missing file.
        QTest::newRow("case as given") << "@/Games.pgn"
                                       << "@/games.pgn" << false;
        QTest::newRow("another file") << "@/other.txt"
                                      << "@/games.pgn" << false;
        // A missing file has no identity on disk to compare, so both spellings must resolve to one
        // place: the working folder's new.txt.
        QTest::newRow("missing, spelt two ways") << "@/sub/../new.txt"
                                                 << "new.txt" << true;
        QTest::newRow("missing, below a linked folder") << "@/subLink/new.txt"
                                                        << "@/sub/new.txt" << true;
        // The file system takes ".." from where the link leads, not from the link's own folder.
        QTest::newRow("missing, .. after a link") << "@/deepLink/../new.txt"
                                                  << "@/sub/new.txt" << true;
        // The counterpart of the row above: deepLink leads to sub/deeper, whose parent is sub.
        // Cancelling "deepLink/.." as text would wrongly give @/new.txt.
        QTest::newRow("missing, .. after a link is not beside it") << "@/deepLink/../new.txt"
                                                                   << "@/new.txt" << false;
        // Where the folders do not exist there is no link to follow, and ".." simply takes back
        // "deeper".
        QTest::newRow("missing folders on the way") << "@/none/deeper/../x.txt"
                                                    << "@/none/x.txt" << true;
        // Writing through a dangling link creates its target, so the two names would end up as one
        // output file.
        QTest::newRow("a dangling link is its target") << "@/dangling.txt"
                                                       << "@/target.txt" << true;
        QTest::newRow("two missing files") << "@/new.txt"
                                           << "@/newer.txt" << false;
        // Equal texts are not enough: two empty paths name no file and so do not match.
        QTest::newRow("an empty path is no file") << ""
                                                  << "" << false;
    }
    void sameFile()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        QFile games(root + QStringLiteral("/games.pgn"));
        QVERIFY(games.open(QIODevice::WriteOnly));
        games.write("[White \"A\"]\n");
        games.close();
        QFile other(root + QStringLiteral("/other.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(QDir(root).mkpath(QStringLiteral("sub/deeper")));
        // A relative link target is resolved from the folder holding the link, so this works
        // although the working folder has not been changed yet.
        QVERIFY(QFile::link(QStringLiteral("games.pgn"), root + QStringLiteral("/link.pgn")));
        // QFile::link makes symbolic links here, so the hard link needs the system call. The file
        // must already exist at this point.
        QCOMPARE(
            ::link(qPrintable(root + QStringLiteral("/games.pgn")), qPrintable(root + QStringLiteral("/hard.pgn"))), 0);
        QVERIFY(QFile::link(QStringLiteral("sub"), root + QStringLiteral("/subLink")));
        QVERIFY(QFile::link(QStringLiteral("sub/deeper"), root + QStringLiteral("/deepLink")));
        QVERIFY(QFile::link(QStringLiteral("target.txt"), root + QStringLiteral("/dangling.txt")));

        // The rows with relative paths need the test folder as working folder. The results are
        // kept and compared only after it is restored, since a failing QCOMPARE returns at once
        // and would leave the process in a folder about to be deleted.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(root);
        // Takes its text by value because replace edits in place. A path without "@" comes back
        // unchanged and stays relative.
        const auto at = [&root](QString path) { return path.replace(QStringLiteral("@"), root); };
        const bool forward = paths::sameFile(at(a), at(b));
        // Asked both ways round, as the answer must not depend on which path comes first.
        const bool backward = paths::sameFile(at(b), at(a));
        QDir::setCurrent(previous);
        QCOMPARE(forward, same);
        QCOMPARE(backward, same);
    }
};

// Creates no application object, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestPaths)
#include "tst_paths.moc"
