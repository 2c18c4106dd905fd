// What the program is started with: the command line (a PGN to open, help and version, mistakes), the
// name rule a file must meet to become the PGN path, and where the bundled calculator is found from
// the program's folder.
#include "app/startoptions.h"
#include "inputs/bundled.h"
#include "inputs/pathfields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using startoptions::Ask;
// Runs table-driven checks of three functions that decide how the program starts, and of one that
// looks for the calculator. Each test reads its inputs and expected result from the table built by
// the method of the same name ending in _data, and Qt Test calls it once per row. Command lines
// and environments are passed in as plain values, so the runner's own arguments and variables play
// no part. Tests that need files make them in a temporary folder that is removed when the row
// ends. The metatype declaration here lets Ask be a column type in those tables.
Q_DECLARE_METATYPE(startoptions::Ask)

namespace {

// Creates an empty file and the folders above it; a file already there is emptied, since WriteOnly
// truncates. Failure ends the whole run through qFatal, because a QVERIFY in this helper would
// return only from the helper and let the test go on without its file.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The class has no fields, so rows share no state through it. What could leak from one row to the
// next is the process's current folder, which dashedFileNames changes and puts back.
class TestStartOptions : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data()
    {
        // Each row must stream its values in the order the columns are declared here, and QFETCH
        // later finds them by these names and types.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("file");
        // The first entry is the program's own name, as in argv, and is never taken for a file:
        // alone it gives a window and an empty file name.
        QTest::newRow("nothing") << QStringList{"kellmark"} << Ask::Window << "";
        QTest::newRow("a PGN") << QStringList{"kellmark", "/g/games.pgn"} << Ask::Window << "/g/games.pgn";
        QTest::newRow("a relative name, as given")
            << QStringList{"kellmark", "games.pgn"} << Ask::Window << "games.pgn";
        QTest::newRow("a name after --") << QStringList{"kellmark", "--", "-odd.pgn"} << Ask::Window << "-odd.pgn";
        QTest::newRow("--help") << QStringList{"kellmark", "--help"} << Ask::Help << "";
        QTest::newRow("-h") << QStringList{"kellmark", "-h"} << Ask::Help << "";
        QTest::newRow("--help-all") << QStringList{"kellmark", "--help-all"} << Ask::HelpAll << "";
        QTest::newRow("--version") << QStringList{"kellmark", "--version"} << Ask::Version << "";
        // The version request wins over the file, and the file name comes back empty although
        // a.pgn was given.
        QTest::newRow("-v beside a file") << QStringList{"kellmark", "a.pgn", "-v"} << Ask::Version << "";
        // Before the application object has taken them, the toolkit's options look unknown: help and
        // version must still be found among them.
        QTest::newRow("help among the toolkit's options")
            << QStringList{"kellmark", "-platform", "offscreen", "--help"} << Ask::Help << "";
        QTest::newRow("version among the toolkit's options")
            << QStringList{"kellmark", "-style", "fusion", "--version"} << Ask::Version << "";
        QTest::newRow("an unknown option") << QStringList{"kellmark", "--frobnicate"} << Ask::Error << "";
        QTest::newRow("two files") << QStringList{"kellmark", "a.pgn", "b.pgn"} << Ask::Error << "";
        // An empty argument still counts as a file argument: it gives an error, not the plain
        // window of the row with no arguments.
        QTest::newRow("an empty argument names no file") << QStringList{"kellmark", ""} << Ask::Error << "";
        QTest::newRow("an empty argument after --") << QStringList{"kellmark", "--", ""} << Ask::Error << "";
        // Not a bundle of one-letter options, of which -h would ask for the help.
        QTest::newRow("a dashed name of no file is an unknown option")
            << QStringList{"kellmark", "-dash.pgn"} << Ask::Error << "";
    }

    // A dashed argument that names an existing file is that file, as after "--"; the program's own
    // options stay options even when a file has their name.
    void dashedFileNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Ask>("ask");
        QTest::addColumn<QString>("file");
        // The same arguments give Ask::Error in the commandLine table, where no such file is
        // expected in the current folder; here the file exists, so the result turns on the disk as
        // well as on the text.
        QTest::newRow("a file named with a dash") << QStringList{"kellmark", "-dash.pgn"} << Ask::Window << "-dash.pgn";
        QTest::newRow("two dashes") << QStringList{"kellmark", "--two.pgn"} << Ask::Window << "--two.pgn";
        QTest::newRow("-h is the help, file or not") << QStringList{"kellmark", "-h"} << Ask::Help << "";
        // Once -dash.pgn is taken as a file, b.pgn is a second one, and two files are an error
        // whether or not b.pgn exists.
        QTest::newRow("a dashed file and another") << QStringList{"kellmark", "-dash.pgn", "b.pgn"} << Ask::Error << "";
    }
    void dashedFileNames()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Ask, ask);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // All three files exist for every row, including one named -h, so the help row shows that
        // the option wins over a file of that name.
        for (const char *name : {"-dash.pgn", "--two.pgn", "-h"}) touch(dir.filePath(QString::fromLatin1(name)));
        const QString previous = QDir::currentPath();
        // The arguments are relative names, so the files are found only while the temporary folder
        // is the current one.
        QDir::setCurrent(dir.path());
        const startoptions::Start start = startoptions::read(arguments);
        // Put back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave later tests in a folder that is about to be deleted.
        QDir::setCurrent(previous);
        QCOMPARE(start.ask, ask);
        QCOMPARE(start.file, file);
    }

    // Whether the window system chosen can be reached, asked before the application object would abort.
    void missingDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=value; "@runtime" is a folder with a socket
        QTest::addColumn<bool>("missing");
        const QStringList none;
        QTest::newRow("X11 by default, no DISPLAY") << QStringList{"kellmark"} << none << true;
        QTest::newRow("X11 with DISPLAY") << QStringList{"kellmark"} << QStringList{"DISPLAY=:0"} << false;
        // A variable that is set but empty counts the same as one that is not set.
        QTest::newRow("an empty DISPLAY") << QStringList{"kellmark"} << QStringList{"DISPLAY="} << true;
        QTest::newRow("-display given") << QStringList{"kellmark", "-display", ":1"} << none << false;
        QTest::newRow("xcb asked, no DISPLAY") << QStringList{"kellmark"} << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
        QTest::newRow("offscreen asked") << QStringList{"kellmark"} << QStringList{"QT_QPA_PLATFORM=offscreen"}
                                         << false;
        QTest::newRow("-platform offscreen wins over the variable")
            << QStringList{"kellmark", "-platform", "offscreen"} << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
        QTest::newRow("--platform xcb wins over the variable")
            << QStringList{"kellmark", "--platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
        // No XDG_RUNTIME_DIR is given here, so a WAYLAND_DISPLAY with a value is enough by itself,
        // without a socket to be found.
        QTest::newRow("a Wayland session with its display")
            << QStringList{"kellmark"} << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-1"} << false;
        QTest::newRow("a Wayland session, the default socket")
            << QStringList{"kellmark"} << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR=@runtime"} << false;
        QTest::newRow("a Wayland session, nothing to reach")
            << QStringList{"kellmark"} << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR=/nowhere"} << true;
        QTest::newRow("a Wayland session without its display falls back to X11")
            << QStringList{"kellmark"}
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR=/nowhere", "DISPLAY=:0"} << false;
        // The list is split at semicolons and one reachable entry is enough: wayland has nothing
        // to reach here, but xcb has DISPLAY.
        QTest::newRow("a list: the second can be had")
            << QStringList{"kellmark"} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"} << false;
        QTest::newRow("a list: neither") << QStringList{"kellmark"} << QStringList{"QT_QPA_PLATFORM=wayland;xcb"}
                                         << true;
    }
    void missingDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(bool, missing);
        QTemporaryDir runtime;
        // An empty ordinary file with the default socket's name satisfies the row that uses
        // @runtime, so the answer cannot depend on connecting to a server.
        touch(runtime.filePath(QStringLiteral("wayland-0")));
        // Starts empty rather than from the system environment, so a DISPLAY set on the machine
        // running the tests cannot change a row.
        QProcessEnvironment env;
        for (QString entry : environment) {
            entry.replace(QStringLiteral("@runtime"), runtime.path());
            // The name is the text before the first equals sign and the value is all that follows,
            // so a value may itself contain one. "DISPLAY=" inserts DISPLAY with an empty value.
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        }
        const QString problem = startoptions::missingDisplay(arguments, env);
        // The function answers with a message, and an empty message means the display can be
        // reached.
        QCOMPARE(!problem.isEmpty(), missing);
        if (missing) QVERIFY2(problem.contains(QStringLiteral("no display")), qPrintable(problem));
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Ask, ask);
        QFETCH(QString, file);
        const startoptions::Start start = startoptions::read(arguments);
        QCOMPARE(start.ask, ask);
        QCOMPARE(start.file, file);
        // The error text must be present exactly when the answer is Ask::Error: an error without a
        // message fails, and so does a message beside any other answer.
        QCOMPARE(start.error.isEmpty(), ask != Ask::Error);
    }

    void pgnNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pgn");
        QTest::newRow("a .pgn") << "/g/games.pgn" << true;
        QTest::newRow("upper case") << "/g/GAMES.PGN" << true;
        QTest::newRow("a bare name") << "games.pgn" << true;
        QTest::newRow("a text file") << "/g/rating.txt" << false;
        QTest::newRow("pgn inside the name") << "/g/games.pgn.txt" << false;
        QTest::newRow("no extension") << "/g/pgn" << false;
        // The extension alone is not enough: a name must have something before the dot.
        QTest::newRow("nothing before the dot") << "/g/.pgn" << false;
        QTest::newRow("a folder named so, with its slash") << "/g/games.pgn/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pgnNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, pgn);
        QCOMPARE(pathfields::isPgnName(path), pgn);
    }

    void bundledCalculator_data()
    {
        QTest::addColumn<QStringList>("files");   // made below a temporary root
        QTest::addColumn<QStringList>("folders"); // likewise
        QTest::addColumn<QString>("program");     // the program's folder, below the root
        QTest::addColumn<QString>("found");       // expected, below the root; empty for none
        QTest::newRow("installed: bin and lib/kellmark")
            << QStringList{"usr/bin/kellmark", "usr/lib/kellmark/elsko-ref"} << QStringList{} << "usr/bin"
            << "usr/lib/kellmark/elsko-ref";
        QTest::newRow("build tree") << QStringList{"build/kellmark", "build/tools/elsko-ref/elsko-ref"} << QStringList{}
                                    << "build"
                                    << "build/tools/elsko-ref/elsko-ref";
        // With p/bin as the program's folder both places hold a file, p/lib/kellmark/elsko-ref and
        // p/bin/tools/elsko-ref/elsko-ref, and the first must be the one returned.
        QTest::newRow("installed wins over a build tree beside it")
            << QStringList{"p/bin/tools/elsko-ref/elsko-ref", "p/lib/kellmark/elsko-ref"} << QStringList{} << "p/bin"
            << "p/lib/kellmark/elsko-ref";
        QTest::newRow("none bundled") << QStringList{"usr/bin/kellmark"} << QStringList{} << "usr/bin"
                                      << "";
        // Seen from build, the installed place is lib/kellmark/elsko-ref, which this row makes a
        // folder. The search must go on to the build tree's file instead of stopping at a path
        // that merely exists.
        QTest::newRow("a folder of that name is passed over")
            << QStringList{"build/tools/elsko-ref/elsko-ref"} << QStringList{"lib/kellmark/elsko-ref"} << "build"
            << "build/tools/elsko-ref/elsko-ref";
        QTest::newRow("not beside the program itself")
            << QStringList{"usr/bin/elsko-ref", "usr/bin/elsko"} << QStringList{} << "usr/bin"
            << "";
    }
    void bundledCalculator()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, program);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &file : files) touch(root.filePath(file));
        for (const QString &folder : folders) QVERIFY(QDir().mkpath(root.filePath(folder)));
        QDir().mkpath(root.filePath(program));
        // The comparison is of text, so the path returned must be free of ".." parts. An empty
        // expectation is kept apart, since joining it to the root would give the root folder
        // itself instead of no result.
        const QString expected = found.isEmpty() ? QString() : QDir::cleanPath(root.filePath(found));
        QCOMPARE(bundled::referenceCalculator(root.filePath(program)), expected);
        // Given with a trailing separator, the program's folder is the same folder.
        QCOMPARE(bundled::referenceCalculator(root.filePath(program) + u'/'), expected);
    }

    // With no folder to start from, the answer is the same empty string as when nothing is
    // bundled.
    void noProgramFolderNoCalculator() { QCOMPARE(bundled::referenceCalculator(QString()), QString()); }
};

// Starts the tests with a core application only, so they run on a machine without a display.
QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
