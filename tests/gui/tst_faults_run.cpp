// Runs that meet a hostile file system: the tool changed after Calculate checked it, the result folder
// gone during the run, a rating text that cannot be read, an anchors temporary file that cannot be written.
#include "support/runfixture.h"
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "common/textfile.h"
#include "i18n/catalogue.h"
#include "run/consolesplit.h"
#include "run/elskoworker.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <sys/stat.h>

using Box = Dialogs::Box;

namespace {

const QString STEPS_TOOL = QStringLiteral(KELLMARK_FIXTURES "/faults/elsko-steps");

QString script(const QString &path, const QByteArray &body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The shared run fixture, with the stand-in that follows written steps, and the result text in a folder of
// its own so that it can vanish alone: the control files (the PGN and the steps) stay in the run's folder.
struct FaultRun : Run {
    QTemporaryDir &control = dir;
    QTemporaryDir results;
    QString resultDir;

    FaultRun()
    {
        writeFile(pgn, "[White \"Alpha\"]\n[Black \"Beta\"]\n");
        resultDir = results.filePath(QStringLiteral("out"));
        QDir().mkpath(resultDir);
        out = resultDir + QStringLiteral("/rating.txt");
        field("out_txt")->setText(out);
        field("elsko")->setText(STEPS_TOOL);
    }

    void steps(const QByteArray &lines) const { writeFile(pgn + QStringLiteral(".steps"), lines); }
    void go() const { writeFile(pgn + QStringLiteral(".go"), ""); }
    bool waitForStart() const
    {
        return QTest::qWaitFor([this] { return QFile::exists(pgn + QStringLiteral(".started")); }, RUN_TIMEOUT_MS);
    }

    // The two engines of the stand-in's rating text, as the engine list and the first two rows.
    void twoRatedAnchors()
    {
        w->_set_engines({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        w->anchor_rows.at(0)->set_anchor(QStringLiteral("Alpha"), 2900);
        w->anchor_rows.at(1)->set_anchor(QStringLiteral("Beta"), 2800);
    }

    // The run ended through the error handler with `msg`: console, status bar and critical box.
    void verifyErrorShown(const QString &msg) const
    {
        QVERIFY(!msg.isEmpty());
        const QStringList lines = w->console->toPlainText().split(u'\n');
        QVERIFY2(lines.size() >= 2, qPrintable(w->console->toPlainText()));
        const QString expected = QStringLiteral("[ERREUR] ") + msg;
        QCOMPARE(lines.mid(lines.size() - 1 - msg.count(u'\n')).join(u'\n'), expected);
        QCOMPARE(lines.at(lines.size() - 2 - msg.count(u'\n')), QString());
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_error", {{"msg", msg}}));
        QCOMPARE(w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Critical);
        QCOMPARE(box.caption, i18n::tr("dlg_elsko_err"));
        QCOMPARE(box.text, msg);
        QVERIFY(w->btn_run->isEnabled());
    }
};

} // namespace

class TestFaultsRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    // The tool passes the check in _run and is changed before the worker starts it. The window shows
    // "Elsko calculating…" after the checks and right before it creates and starts the worker, so a
    // handler on that status message changes the tool at exactly that point, every time.
    void toolChangedAfterCheck_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("missing"); // the user is told that the tool is not found
        QTest::newRow("deleted") << "delete" << true;
        QTest::newRow("replaced by a dangling link") << "dangling" << true;
        QTest::newRow("replaced by a folder") << "folder" << false;
        QTest::newRow("execute permission removed") << "noexec" << false;
        QTest::newRow("replaced by a link to a folder") << "dirlink" << false;
    }
    void toolChangedAfterCheck()
    {
        QFETCH(QString, change);
        QFETCH(bool, missing);
        FaultRun run;
        const QString exe = script(run.control.filePath(QStringLiteral("elsko")), "echo should not run\nexit 0\n");
        run.field("elsko")->setText(exe);
        run.twoRatedAnchors();
        bool changed = false;
        QObject::connect(run.w->status, &QStatusBar::messageChanged, run.w.window.get(), [&](const QString &m) {
            if (changed || m != i18n::tr("status_calc")) return;
            changed = true;
            QFile::remove(exe);
            if (change == "dangling") QFile::link(run.control.filePath(QStringLiteral("gone")), exe);
            if (change == "folder") QDir().mkpath(exe);
            if (change == "noexec") {
                script(exe, "echo should not run\n");
                QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner);
            }
            if (change == "dirlink") QFile::link(run.control.path(), exe);
        });

        run.w->_run();
        QVERIFY(changed);
        QVERIFY(run.waitForEnd());

        const QString msg = run.w.dialogs->messageCount() ? run.w.dialogs->lastMessage().text : QString();
        run.verifyErrorShown(msg);
        if (missing)
            QCOMPARE(msg, i18n::tr("err_elsko_missing", {{"path", exe}}));
        else
            QVERIFY2(msg != i18n::tr("err_elsko_missing", {{"path", exe}}), qPrintable(msg));
        QVERIFY(!run.w->console->toPlainText().contains(QStringLiteral("should not run")));
        QCOMPARE(run.w->table->rowCount(), 0);
        QVERIFY(QFile::exists(run.anchorsTmp()));
    }

    // The result folder is gone when the tool ends: no rating text, so the run ends with the console
    // line for no results and the status that nothing was written; nothing is shown as an error and
    // nothing breaks on the missing anchors temporary file.
    void resultFolderGone_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<bool>("testRemoves");
        QTest::newRow("the tool removes it") << QByteArray("say before\nrmdir\nrating\nexit 0\n") << false;
        QTest::newRow("removed while the tool waits") << QByteArray("say waiting\nwait\nrating\nexit 1\n") << true;
    }
    void resultFolderGone()
    {
        QFETCH(QByteArray, steps);
        QFETCH(bool, testRemoves);
        FaultRun run;
        run.steps(steps);
        run.twoRatedAnchors();
        run.w->_run();
        QVERIFY(run.w->_worker);
        if (testRemoves) {
            QVERIFY(run.waitForStart());
            QVERIFY(QFile::exists(run.anchorsTmp()));
            QVERIFY(QDir(run.resultDir).removeRecursively());
            run.go();
        }
        QVERIFY(run.waitForEnd());

        QVERIFY(!QFile::exists(run.resultDir));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QCOMPARE(run.w->console->toPlainText().split(u'\n').last(), i18n::tr("console_no_result"));
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_no_result"));
        QCOMPARE(run.w->table->rowCount(), 0);
        QCOMPARE(run.field("out_txt")->text(), run.out);
    }

    // Something is at the result path after a successful exit, but not a text that can be read:
    // the run ends through the error handler with the system's words, never a hang or a flood of memory.
    // A link that leads nowhere is no rating text at all.
    void ratingTextUnreadable_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<bool>("error");
        QTest::newRow("a folder") << QByteArray("say hi\nfolder\nexit 0\n") << true;
        QTest::newRow("a FIFO without a writer") << QByteArray("say hi\nfifo\nexit 0\n") << true;
        QTest::newRow("a link to an endless device") << QByteArray("say hi\nlink /dev/zero\nexit 0\n") << true;
        QTest::newRow("a link to a folder") << QByteArray("say hi\nlink /\nexit 1\n") << true;
        QTest::newRow("a dangling link") << QByteArray("say hi\nlink /no/such/rating.txt\nexit 0\n") << false;
    }
    void ratingTextUnreadable()
    {
        QFETCH(QByteArray, steps);
        QFETCH(bool, error);
        FaultRun run;
        run.steps(steps);
        run.w->_run();
        QVERIFY(run.waitForEnd());
        if (error) {
            QCOMPARE(run.w.dialogs->messageCount(), 1);
            run.verifyErrorShown(run.w.dialogs->lastMessage().text);
            QVERIFY(run.w.dialogs->lastMessage().text.contains(run.out));
        } else {
            QCOMPARE(run.w.dialogs->messageCount(), 0);
            QCOMPARE(run.w->console->toPlainText().split(u'\n').last(), i18n::tr("console_no_result"));
            QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_no_result"));
        }
        QCOMPARE(run.w->table->rowCount(), 0);
    }

    // A rating text far beyond any real one is not read: the run ends with the error that names its size
    // and the limit. The text begins as a good one; its tail is sparse.
    void ratingTextAboveTheLimit()
    {
        FaultRun run;
        run.steps("say hi\nrating\ngrow " + QByteArray::number(textfile::READ_LIMIT + 1) + "\nexit 0\n");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        run.verifyErrorShown(i18n::tr("dlg_too_large_d", {{"file", "rating.txt"}, {"size", "65"}, {"limit", "64"}}));
        QCOMPARE(run.w->table->rowCount(), 0);
    }

    // One enormous output line without a break opportunity: the console takes its start in pieces (laid
    // out whole it froze the window for minutes), no surrogate pair cut, and says how much it left out.
    void enormousOutputLine_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QString>("line");
        QTest::newRow("300,000 letters") << QByteArray("longline 300000") << QString(300000, u'x');
        QTest::newRow("a million letters") << QByteArray("longline 1048576") << QString(1 << 20, u'x');
        QTest::newRow("3,000,000 letters") << QByteArray("longline 3000000") << QString(3000000, u'x');
        QTest::newRow("white space at its end") << QByteArray("longspaced 300000") << QString(300000, u'x');
        QString emoji = QStringLiteral("a");
        for (int i = 0; i < 100000; ++i) emoji += QString::fromUtf8("\xf0\x9f\x98\x80");
        QTest::newRow("emoji after an odd start") << QByteArray("longemoji 100000") << emoji;
    }
    void enormousOutputLine()
    {
        QFETCH(QByteArray, step);
        QFETCH(QString, line);
        FaultRun run;
        run.steps(step + "\nsay after\nrating\nexit 0\n");
        // Shown, so that the console lays its text out as it does for the user.
        run.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.w.window.get()));
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QCOMPARE(run.w->table->rowCount(), 2);
        QStringList paragraphs = run.w->console->toPlainText().split(u'\n');
        QCOMPARE(paragraphs.takeLast(), QStringLiteral("after"));
        const qsizetype shown = consolesplit::shownLength(line, consolesplit::Limits().lineCharacters);
        QVERIFY(shown < line.size());
        QCOMPARE(paragraphs.takeLast(), i18n::tr("console_cut", {{"n", line.size() - shown}}));
        for (const QString &p : paragraphs) QVERIFY(p.size() <= 4096);
        QCOMPARE(paragraphs.join(QString()), line.left(shown));
    }

    // Something planted at the anchors temporary path (it is derived, and may lie in a shared folder) is
    // replaced by the run's own file, never written through: a link's target keeps its bytes, a dangling
    // link creates nothing where it points. The completion then deletes the run's file.
    void anchorsTmpPlanted_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("an earlier file") << "file";
    }
    void anchorsTmpPlanted()
    {
        QFETCH(QString, planted);
        FaultRun run;
        run.steps("wait\nrating\nexit 0\n");
        const QString target = run.control.filePath(QStringLiteral("precious.txt"));
        if (planted == "link") writeFile(target, "precious\n");
        if (planted == "link" || planted == "dangling") QVERIFY(QFile::link(target, run.anchorsTmp()));
        if (planted == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(run.anchorsTmp()).constData(), 0600), 0);
        if (planted == "file") writeFile(run.anchorsTmp(), "\"Old\",1\n\"Older\",2\n\"Oldest\",3\n");
        run.twoRatedAnchors();

        run.w->_run();
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY(run.waitForStart());
        const QFileInfo during(run.anchorsTmp());
        QVERIFY(!during.isSymLink());
        QVERIFY(during.isFile());
        QCOMPARE(readBytes(run.anchorsTmp()), QByteArray("\"Alpha\",2900\n\"Beta\",2800\n"));
        run.go();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.w->table->rowCount(), 2);
        QVERIFY(!QFileInfo::exists(run.anchorsTmp()) && !QFileInfo(run.anchorsTmp()).isSymLink());
        if (planted == "link")
            QCOMPARE(readBytes(target), QByteArray("precious\n"));
        else
            QVERIFY(!QFileInfo::exists(target));
        // Only the file itself: no temporary name is left in the folder.
        QCOMPARE(QDir(run.resultDir).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"rating.txt"});
    }

    // A link put in the file's place while the run goes on is not the run's file: the completion deletes
    // only a regular file, so the link stays and its target keeps its bytes.
    void anchorsTmpSwappedForLinkDuringRun()
    {
        FaultRun run;
        run.steps("wait\nrating\nexit 0\n");
        run.twoRatedAnchors();
        run.w->_run();
        QVERIFY(run.waitForStart());
        const QString target = run.control.filePath(QStringLiteral("precious.txt"));
        writeFile(target, "precious\n");
        QVERIFY(QFile::remove(run.anchorsTmp()));
        QVERIFY(QFile::link(target, run.anchorsTmp()));
        run.go();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.w->table->rowCount(), 2);
        QVERIFY(QFileInfo(run.anchorsTmp()).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("precious\n"));
    }

    // The anchors temporary file cannot be written: the critical box with the system's words, nothing
    // started, and whatever stands in the file's place is left alone.
    void anchorsTmpUnwritable_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a folder where the file goes") << "folder";
        QTest::newRow("a folder holding files where the file goes") << "full folder";
        QTest::newRow("its folder is missing") << "no folder";
    }
    void anchorsTmpUnwritable()
    {
        QFETCH(QString, obstacle);
        FaultRun run;
        run.steps("say ran\nexit 0\n");
        if (obstacle == "folder") QDir().mkpath(run.anchorsTmp());
        if (obstacle == "full folder") writeFile(run.anchorsTmp() + QStringLiteral("/keep.txt"), "kept");
        if (obstacle == "no folder") QVERIFY(QDir(run.resultDir).removeRecursively());
        run.twoRatedAnchors();
        run.w->console->setPlainText(QStringLiteral("earlier"));

        run.w->_run();

        QCOMPARE(run.w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = run.w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Critical);
        QCOMPARE(box.caption, i18n::tr("dlg_anchor_err"));
        QVERIFY(!box.text.isEmpty());
        QVERIFY(run.w->_worker == nullptr);
        QVERIFY(run.w->btn_run->isEnabled());
        QCOMPARE(run.w->console->toPlainText(), QStringLiteral("earlier"));
        QVERIFY(!QFile::exists(run.pgn + QStringLiteral(".started")));
        if (obstacle != "no folder") QVERIFY(QFileInfo(run.anchorsTmp()).isDir());
        if (obstacle == "full folder") QVERIFY(QFile::exists(run.anchorsTmp() + QStringLiteral("/keep.txt")));
    }
};

QTEST_MAIN(TestFaultsRun)
#include "tst_faults_run.moc"
