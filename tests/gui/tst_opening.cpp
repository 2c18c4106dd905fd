// Works out of the box: the calculator that comes with Kellmark fills an empty calculator field when
// nothing is found beside the PGN; a PGN named on the command line or dropped on the window becomes the
// PGN path as if browsed; --help and --version answer without a display; the desktop entry opens PGNs.
#include "support/runfixture.h"

#include "app/startoptions.h"
#include "i18n/catalogue.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

namespace {

// A program folder laid out as installed: bin/ for the program, lib/kellmark/ for the real reference
// calculator; or bin/ alone, with nothing bundled.
struct Installed {
    // Holds the laid-out folder and deletes it with this object. Tests declare Installed before
    // their TestWindow, so the window is destroyed first and never outlives the calculator it
    // points to.
    QTemporaryDir root;
    // With false, bin/ is made but lib/kellmark/ is not, so calculator() names a file that does
    // not exist.
    explicit Installed(bool withCalculator = true)
    {
        // QFile::copy makes no folders, so both have to exist before the copy below.
        QDir().mkpath(bin());
        if (withCalculator) {
            QDir().mkpath(root.filePath(QStringLiteral("lib/kellmark")));
            // qFatal, because a QVERIFY here would only leave the constructor and let the test go
            // on without its calculator.
            if (!QFile::copy(QStringLiteral(KELLMARK_ELSKO_REF), calculator())) qFatal("cannot copy elsko-ref");
        }
        // A static setting, shared by the windows of this process: it has to be in place before a
        // PGN is chosen, and is undone in the destructor.
        ElskoGUI::setProgramFolder(bin());
    }
    ~Installed() { ElskoGUI::setProgramFolder(QString()); }
    QString bin() const { return root.filePath(QStringLiteral("bin")); }
    // The calculator's place relative to bin() is ../lib/kellmark/elsko-ref. Tests compare the
    // field with this very string, so it is built from the same root as the program folder.
    QString calculator() const { return root.filePath(QStringLiteral("lib/kellmark/elsko-ref")); }
};

// The three fields and the status line: what "no change" leaves alone.
QStringList shown(const TestWindow &w)
{
    QStringList texts;
    // Texts come in the order of FIELD_KEYS with the status line last, so one QCOMPARE of two such
    // lists covers everything at once.
    for (const QString &key : FIELD_KEYS) texts << w.field(key)->text();
    return texts << w->status->currentMessage();
}

// Puts a fresh copy of the sample into `dir` and returns its full path. Ends the program when the
// copy fails, so callers need not check for an empty path.
QString samplePgn(const QTemporaryDir &dir, const QString &name = QStringLiteral("games.pgn"))
{
    const QString path = dir.filePath(name);
    // QFile::copy refuses to overwrite, so an earlier copy of that name goes first.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn"), path)) qFatal("cannot copy the sample");
    return path;
}

// Builds the data a file manager would offer. The caller keeps the result alive during the drag,
// since the events carry only a bare pointer to it.
std::unique_ptr<QMimeData> filesDragged(const QStringList &paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths) urls << (path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// Enters the drag on `target` and drops it there; whether the drag was taken.
bool dragAndDrop(QWidget *target, const QMimeData *mime)
{
    // The middle of the widget in its own coordinates, so the target must already have its
    // laid-out size.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so that an accepted event afterwards can only be the answer of a widget
    // that received it.
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    const bool taken = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    // As in a real drag, a target that refused the enter gets no drop.
    if (taken) QApplication::sendEvent(target, &drop);
    // Reports the answer to the enter only; what the drop did is for the caller to check in the
    // fields and dialogs.
    return taken;
}

// The real program with no display at all: a window system that needs one, and none to reach.
QProcessEnvironment withoutDisplay(const QString &config)
{
    // Starts from the test's own environment, so that library paths and the like still reach the
    // program, then takes the display away.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The xcb platform needs an X server, so a program that tries to open a window here cannot
    // succeed unnoticed.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // QSettings writes below XDG_CONFIG_HOME on Linux. Pointing it at a temporary folder keeps the
    // user's settings out of it and lets a test see whether anything was written.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    return env;
}

} // namespace

// Qt Test runs each slot with a matching _data slot once for each row, and QFETCH finds a column
// by the name given to addColumn, so the two must be renamed together. Windows are tested inside
// this process; the command line is tested by starting the real program.
class TestOpening : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failed one, so neither a program folder
    // nor a language chosen by one test reaches the next. The French text compared below relies on
    // this.
    void cleanup()
    {
        ElskoGUI::setProgramFolder(QString());
        i18n::setCurrentLanguage(QStringLiteral("fr"));
    }

    // ---- the bundled calculator ----

    void bundledWhenNothingBeside_data()
    {
        // The rows fix an order of preference: text already in the field, then a calculator beside
        // the PGN, then the bundled one, then nothing.
        QTest::addColumn<bool>("bundled");     // a calculator lies in the program's lib/kellmark
        QTest::addColumn<QString>("beside");   // a calculator name put beside the PGN, or none
        QTest::addColumn<QString>("typed");    // the Elsko field's text before the PGN is chosen
        QTest::addColumn<QString>("expected"); // "bundled", "beside", "typed" or "" (empty field)
        QTest::newRow("nothing beside: the bundled one") << true << ""
                                                         << ""
                                                         << "bundled";
        QTest::newRow("found beside the PGN wins") << true << "elsko"
                                                   << ""
                                                   << "beside";
        QTest::newRow("a typed path wins over one found beside") << true << "elsko.exe"
                                                                 << "/my/elsko"
                                                                 << "typed";
        QTest::newRow("a typed path is kept") << true << ""
                                              << "/my/elsko"
                                              << "typed";
        // Two spaces are not an empty field: even blanks keep the bundled path out.
        QTest::newRow("typed blanks are kept") << true << ""
                                               << "  "
                                               << "typed";
        QTest::newRow("none bundled: the field stays empty") << false << ""
                                                             << ""
                                                             << "";
    }
    void bundledWhenNothingBeside()
    {
        QFETCH(bool, bundled);
        QFETCH(QString, beside);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Installed installed(bundled);
        QTemporaryDir games;
        const QString pgn = samplePgn(games);
        // A stub is enough, as this test starts no calculation; only its name and place matter.
        if (!beside.isEmpty()) writeFile(games.filePath(beside), "#!/bin/sh\n");
        TestWindow w;
        // Set before the PGN is browsed, since choosing the PGN is what fills the calculator
        // field.
        w.field("elsko")->setText(typed);
        // Taken just before browsing, for the rows in which the status line must not change.
        const QString ready = w->status->currentMessage();

        // The answer waiting for the file dialog that _browse opens, so no real dialog appears.
        w.dialogs->fileAnswers = {pgn};
        w->_browse(QStringLiteral("pgn"), QStringLiteral("filt_pgn"), false);
        QCOMPARE(w.field("pgn")->text(), pgn);
        // The result path is proposed in every row, whichever calculator wins.
        QCOMPARE(w.field("out_txt")->text(), games.filePath(QStringLiteral("rating.txt")));
        const QString elsko = w.field("elsko")->text();
        if (expected == "bundled") {
            QCOMPARE(elsko, installed.calculator());
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_bundled"));
            // The literal text as well as the key: comparing tr() with tr() would pass even if the
            // translation were lost.
            QCOMPARE(w->status->currentMessage(), QStringLiteral("Utilisation du calculateur de référence fourni."));
        } else if (expected == "beside") {
            QCOMPARE(elsko, games.filePath(beside));
            // The message gives the bare file name, such as elsko, while the field holds the full
            // path.
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", beside}}));
        } else {
            // Two cases share this branch: "typed" expects the text untouched, "" expects an empty
            // field. Neither announces a calculator.
            QCOMPARE(elsko, expected == "typed" ? typed : QString());
            QCOMPARE(w->status->currentMessage(), ready);
        }
    }

    void bundledCalculatorCalculates()
    {
        // Out of the box: a PGN chosen, Calculate pressed, a ranking shown; no calculator was looked for.
        Installed installed;
        QTemporaryDir games;
        TestWindow w;
        w.field("pgn")->setText(samplePgn(games));
        // setText does not emit editingFinished, which Qt sends on Return or when the focus
        // leaves, so the test emits it to stand for a user who has finished typing.
        emit w.field("pgn")->editingFinished();
        QCOMPARE(w.field("elsko")->text(), installed.calculator());
        w->_run();
        // _run returns before the calculation has ended. The button enabled again marks the end,
        // and the waiting keeps the event loop running meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(w->btn_run->isEnabled(), RUN_TIMEOUT_MS);
        QCOMPARE(w.dialogs->messageCount(), 0);
        // The sample has ten engines, so ten rows mean that the whole ranking arrived.
        QCOMPARE(w->table->rowCount(), 10);
        // Nobody typed an output path: the file lies where it was proposed, beside the PGN.
        QVERIFY(QFile::exists(games.filePath(QStringLiteral("rating.txt"))));
    }

    // The same preferences when the window starts with a stored PGN. A stored path counts as the
    // user's own choice unless it is the bundled calculator's.
    void bundledAtStart_data()
    {
        QTest::addColumn<QString>("storedElsko");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("expected"); // "bundled", "stored" or "beside"
        QTest::newRow("nothing stored, nothing beside: the bundled one") << "" << false << "bundled";
        QTest::newRow("a stored path is kept, and not called bundled") << "/my/elsko" << false << "stored";
        QTest::newRow("found beside the stored PGN wins") << "" << true << "beside";
        // The bundled calculator stored last time was Kellmark's proposal, not the user's choice.
        QTest::newRow("found beside wins over a stored bundled one") << "@bundled" << true << "beside";
        // Expected "stored" and not "bundled": the path is the same, but it was not proposed anew,
        // so the status line stays at ready.
        QTest::newRow("a stored bundled one stays when nothing is beside") << "@bundled" << false << "stored";
    }
    void bundledAtStart()
    {
        QFETCH(QString, storedElsko);
        QFETCH(bool, beside);
        QFETCH(QString, expected);
        Installed installed;
        QTemporaryDir games;
        const QString pgn = samplePgn(games);
        if (beside) writeFile(games.filePath(QStringLiteral("elsko")), "#!/bin/sh\n");
        // Values left by an earlier row would otherwise mix with those stored here.
        clearTestSettings();
        {
            // The inner block ends this object before the window is made; its destructor writes
            // out the pending values.
            QSettings stored(QString::fromLatin1(ORG), QString::fromLatin1(APP));
            stored.setValue("file_pgn", pgn);
            // The path is only known once Installed has made its temporary folder, so the row
            // carries a marker. Replacing it in storedElsko itself makes the comparison below use
            // the real path.
            if (storedElsko == "@bundled") storedElsko = installed.calculator();
            stored.setValue("file_elsko", storedElsko);
        }
        TestWindow w(true);
        // Read straight after construction, with no event processed in between: the choice has to
        // be complete when the window exists.
        const QString elsko = w.field("elsko")->text();
        const QString status = w->status->currentMessage();
        if (expected == "bundled") {
            QCOMPARE(elsko, installed.calculator());
            QCOMPARE(status, i18n::tr("status_bundled"));
        } else if (expected == "stored") {
            QCOMPARE(elsko, storedElsko);
            QCOMPARE(status, i18n::tr("status_ready"));
        } else {
            QCOMPARE(elsko, games.filePath(QStringLiteral("elsko")));
            QCOMPARE(status, i18n::tr("status_elsko_det", {{"name", "elsko"}}));
        }
    }

    // A calculator is bundled here, so an empty field can only come from the lack of a PGN.
    void noPgnNoBundled()
    {
        // Clearing the PGN path, or a first start, proposes nothing.
        Installed installed;
        TestWindow w;
        QCOMPARE(w.field("elsko")->text(), QString());
        // Blanks first, then nothing: two changes of the text, neither of which names a PGN.
        w.field("pgn")->setText(QStringLiteral("   "));
        w.field("pgn")->setText(QString());
        QCOMPARE(w.field("elsko")->text(), QString());
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // ---- a PGN named on the command line ----

    void openNamedPgn_data()
    {
        // A leading @ stands for the temporary folder, whose path is unknown when the rows are
        // made.
        QTest::addColumn<QString>("name");    // as named, relative to the temporary folder when not absolute
        QTest::addColumn<QString>("warning"); // the warning's title key, or "" when taken
        QTest::newRow("an absolute PGN") << "@/games.pgn"
                                         << "";
        QTest::newRow("a relative PGN, made absolute") << "games.pgn"
                                                       << "";
        QTest::newRow("upper-case extension") << "GAMES.PGN"
                                              << "";
        // notes.txt does exist, so it is refused for its extension and not for being missing.
        QTest::newRow("not a PGN") << "@/notes.txt"
                                   << "dlg_not_pgn";
        QTest::newRow("a missing PGN") << "@/gone.pgn"
                                       << "dlg_pgn_notfound";
        // The path exists and ends in .pgn, so a check of existence alone would take it; it has to
        // be a file.
        QTest::newRow("a folder named like a PGN") << "@/folder.pgn"
                                                   << "dlg_pgn_notfound";
    }
    void openNamedPgn()
    {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QTemporaryDir games;
        samplePgn(games);
        samplePgn(games, QStringLiteral("GAMES.PGN"));
        writeFile(games.filePath(QStringLiteral("notes.txt")), "text\n");
        writeFile(games.filePath(QStringLiteral("elsko")), "#!/bin/sh\n");
        QDir().mkpath(games.filePath(QStringLiteral("folder.pgn")));
        // "@/games.pgn" loses its @ and becomes the folder's path followed by "/games.pgn";
        // "games.pgn" stays relative.
        const QString given = name.startsWith(u'@') ? games.path() + name.mid(1) : name;
        const QString previous = QDir::currentPath();
        // A relative name is resolved against the current folder, which belongs to the whole
        // process.
        QDir::setCurrent(games.path());

        TestWindow w;
        const QStringList before = shown(w);
        const bool taken = w->_open_pgn(given);
        // Put back before the first comparison, because a failing QCOMPARE returns at once and
        // would leave later tests in a deleted folder.
        QDir::setCurrent(previous);

        QCOMPARE(taken, warning.isEmpty());
        if (warning.isEmpty()) {
            // As if browsed: the detection beside it and the result proposed beside it.
            const QString absolute = games.filePath(given.startsWith(u'/') ? QFileInfo(given).fileName() : given);
            QCOMPARE(w.field("pgn")->text(), absolute);
            QCOMPARE(w.field("elsko")->text(), games.filePath(QStringLiteral("elsko")));
            QCOMPARE(w.field("out_txt")->text(), games.filePath(QStringLiteral("rating.txt")));
            QCOMPARE(w.dialogs->messageCount(), 0);
        } else {
            // A refused name changes neither a field nor the status line; the one warning is the
            // whole effect.
            QCOMPARE(shown(w), before);
            QCOMPARE(w.dialogs->messageCount(), 1);
            QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Warning);
            QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr(warning));
            // The explanation's key is the title's with _d added, as dlg_not_pgn and
            // dlg_not_pgn_d, and it shows the path as given, not made absolute.
            QCOMPARE(w.dialogs->lastMessage().text, i18n::tr(warning + "_d", {{"path", given}}));
        }
    }

    // ---- a PGN dropped on the window ----

    void dropOnTheWindow_data()
    {
        QTest::addColumn<QStringList>("dragged"); // names in the temporary folder, or URLs
        QTest::addColumn<QString>("on");          // "window" or a field key
        // Refusal at the enter is silent: rows with false here have no warning, and the test then
        // expects no dialog.
        QTest::addColumn<bool>("taken");          // the drag is accepted
        QTest::addColumn<QString>("warning");     // the warning at the drop, or ""
        QTest::newRow("a PGN") << QStringList{"games.pgn"} << "window" << true << "";
        QTest::newRow("a PGN on the calculator field") << QStringList{"games.pgn"} << "elsko" << true << "";
        QTest::newRow("a PGN on the PGN field replaces its text") << QStringList{"games.pgn"} << "pgn" << true << "";
        QTest::newRow("a text file is refused") << QStringList{"notes.txt"} << "window" << false << "";
        QTest::newRow("two PGNs are refused") << QStringList{"games.pgn", "other.pgn"} << "window" << false << "";
        QTest::newRow("a remote PGN is refused")
            << QStringList{"https://example.invalid/games.pgn"} << "window" << false << "";
        // gone.pgn is never created. The enter is accepted all the same, and the missing file is
        // reported only at the drop.
        QTest::newRow("a PGN gone before the drop")
            << QStringList{"gone.pgn"} << "window" << true << "dlg_pgn_notfound";
    }
    void dropOnTheWindow()
    {
        QFETCH(QStringList, dragged);
        QFETCH(QString, on);
        QFETCH(bool, taken);
        QFETCH(QString, warning);
        QTemporaryDir games;
        samplePgn(games);
        samplePgn(games, QStringLiteral("other.pgn"));
        writeFile(games.filePath(QStringLiteral("notes.txt")), "text\n");
        QStringList paths;
        for (const QString &name : dragged) paths << (name.contains(u':') ? name : games.filePath(name));

        TestWindow w;
        w->show();
        // Layout has given the fields their sizes by now, which dragAndDrop needs to aim at their
        // middle.
        QVERIFY(QTest::qWaitForWindowExposed(&*w));
        // An old path in the field shows whether a drop replaces the text, rather than adding to
        // it or leaving it.
        w.field("pgn")->setText(QStringLiteral("/before/old.pgn"));
        const QStringList before = shown(w);
        const auto mime = filesDragged(paths);
        // The cast gives both branches of the conditional one type, as the window and a field are
        // different classes.
        QWidget *target = on == "window" ? static_cast<QWidget *>(&*w) : w.field(on);
        QCOMPARE(dragAndDrop(target, mime.get()), taken);
        if (taken && warning.isEmpty()) {
            QCOMPARE(w.field("pgn")->text(), paths.first());
            // The dropped path goes to the PGN field even when the target was the calculator
            // field, which stays empty: nothing lies beside the PGN and no program folder is set.
            QCOMPARE(w.field("elsko")->text(), QString());
            QCOMPARE(w.dialogs->messageCount(), 0);
        } else {
            // Covers a refused drag and a failed drop alike: the old path is still there.
            QCOMPARE(shown(w), before);
            QCOMPARE(w.dialogs->messageCount(), warning.isEmpty() ? 0 : 1);
            if (!warning.isEmpty()) QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr(warning));
        }
    }

    // The window's own handling of drops must not take plain text away from the fields. Only the
    // enter is sent, so nothing is inserted.
    void refusedDropOnAFieldStaysTheFieldsOwn()
    {
        // Text dragged onto a field is the field's to insert, as before.
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*w));
        QMimeData mime;
        mime.setText(QStringLiteral("typed by drag"));
        QLineEdit *field = w.field("out_txt");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
    }

    // ---- the program's command line, without a display ----

    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("pattern"); // the whole standard output
        // Anchored at both ends, so stray output before or after the help fails too. The \S*
        // allows for a path before the program's name.
        QTest::newRow("--help")
            << QStringList{"--help"}
            << "^Usage: \\S*kellmark \\[options\\] \\[FILE\\.pgn\\]\\n(.*\\n)*.*--version.*\\n(.*\\n)*$";
        QTest::newRow("-h") << QStringList{"-h"} << "^Usage: \\S*kellmark \\[options\\] \\[FILE\\.pgn\\]\\n(.*\\n)*$";
        QTest::newRow("--version") << QStringList{"--version"} << "^kellmark \\d+\\.\\d+\\.\\d+\\n$";
        // The question is answered and the file beside it ignored.
        QTest::newRow("--version beside a PGN")
            << QStringList{"games.pgn", "--version"} << "^kellmark \\d+\\.\\d+\\.\\d+\\n$";
        // -platform and its value belong to Qt, which normally removes them itself. Here the
        // options are answered without a window, so they must not be taken for unknown options or
        // for a file.
        QTest::newRow("--help beside the toolkit's options")
            << QStringList{"-platform", "xcb", "--help"} << "^Usage: \\S*kellmark (.*\\n)*$";
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, pattern);
        QTemporaryDir config;
        QProcess program;
        program.setProcessEnvironment(withoutDisplay(config.path()));
        program.start(QStringLiteral(KELLMARK_APP), arguments);
        QVERIFY(program.waitForFinished(RUN_TIMEOUT_MS));
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(QRegularExpression(pattern).match(out).hasMatch(), qPrintable(out));
        // Even a warning from Qt about the platform would show here.
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(QDir(config.path()).isEmpty()); // no settings written: no window was made
    }

    // The same surroundings without --help cannot open a window: the answers above owe nothing to a
    // display that happened to be there. The program says so and ends, instead of aborting: with no
    // display named at all, and with one named whose server does not answer.
    void theWindowNeedsTheDisplayThoseAnswersDoNot_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("said");
        // An empty display leaves DISPLAY unset, as withoutDisplay made it.
        QTest::newRow("none named") << QString() << "kellmark: no display to open the window on";
        QTest::newRow("one that does not answer") << ":4093"
                                                  << "kellmark: the window system could not be reached.";
    }
    void theWindowNeedsTheDisplayThoseAnswersDoNot()
    {
        QFETCH(QString, display);
        QFETCH(QString, said);
        // A local X server for display :4093 would have its socket at this path; with one there,
        // the row would prove nothing.
        if (!display.isEmpty() && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4093")))
            QSKIP("an X server answers on display :4093 here");
        QTemporaryDir config;
        QProcess program;
        QProcessEnvironment env = withoutDisplay(config.path());
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KELLMARK_APP), {});
        QVERIFY(program.waitForFinished(RUN_TIMEOUT_MS));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // An ordinary exit with 1 after a message. Qt's own reaction to an unusable platform is to
        // abort, which would count as a crash above.
        QCOMPARE(program.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Only the beginning is fixed, so further detail may follow the message.
        QVERIFY2(err.startsWith(said), qPrintable(err));
        QVERIFY(QDir(config.path()).isEmpty());
    }

    void mistakesOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("two files") << QStringList{"a.pgn", "b.pgn"}
                                   << QByteArray("kellmark: Only one PGN file can be opened: a.pgn, b.pgn\n");
        QTest::newRow("an empty argument")
            << QStringList{""} << QByteArray("kellmark: An empty argument is not a file.\n");
        // The dash makes it an option even though it ends in .pgn, and the message names it
        // without the dash.
        QTest::newRow("a dashed name of no file")
            << QStringList{"-gone.pgn"} << QByteArray("kellmark: Unknown option 'gone.pgn'.\n");
    }
    void mistakesOnTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, said);
        QTemporaryDir config;
        QProcess program;
        QProcessEnvironment env = withoutDisplay(config.path());
        // Replaces xcb with a platform that needs no display, so an exit with 1 comes from the
        // arguments and not from the missing display. Were they accepted, the window would open
        // and the wait below would run out.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        // An empty folder: none of the names in the rows exists there as a file.
        program.setWorkingDirectory(config.path());
        program.start(QStringLiteral(KELLMARK_APP), arguments);
        QVERIFY(program.waitForFinished(RUN_TIMEOUT_MS));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        const QByteArray err = program.readAllStandardError();
        // The message has to be contained, not to be everything, so other lines may stand around
        // it.
        QVERIFY2(err.contains(said), err.constData());
    }

    // ---- the desktop entry ----

    void desktopEntryOpensPgns()
    {
        const QByteArray entry = readBytes(QStringLiteral(KELLMARK_PACKAGING "/invalid.kellmark.Kellmark.desktop"));
        const QList<QByteArray> lines = entry.split('\n');
        // Whole lines are compared. %f hands over a single file, which suits a program that
        // refuses two.
        QVERIFY(lines.contains("Exec=kellmark %f"));
        // The shared MIME database's name for PGN files and its older alias: some desktops look up only one.
        QVERIFY(lines.contains("MimeType=application/vnd.chess-pgn;application/x-chess-pgn;"));
        // The window's class on X11 is the application name that the command line sets.
        startoptions::read({QStringLiteral("kellmark")});
        // read() sets the name as a side effect; the desktop uses the match with StartupWMClass to
        // tie the window to this entry.
        QCOMPARE(QCoreApplication::applicationName(), QString::fromLatin1(startoptions::PROGRAM));
        QVERIFY(lines.contains("StartupWMClass=" + QByteArray(startoptions::PROGRAM)));
        const QByteArray metainfo =
            readBytes(QStringLiteral(KELLMARK_PACKAGING "/invalid.kellmark.Kellmark.metainfo.xml"));
        // Both names again, so that the metainfo and the desktop entry declare the same types.
        QVERIFY(metainfo.contains("<mediatype>application/vnd.chess-pgn</mediatype>"));
        QVERIFY(metainfo.contains("<mediatype>application/x-chess-pgn</mediatype>"));
    }
};

// Gives this process the QApplication that the windows and sendEvent need. For that reason the
// behaviour without a display can only be tested in separate processes.
QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
