// Calculate end to end: the real window offscreen running real child processes (the stand-in tools of
// tests/fixtures/tools), through the checks, the anchors temporary file, the worker and both handlers.
#include "support/runfixture.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "run/commandline.h"
#include "run/elskoworker.h"
#include "run/runsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <cerrno>
#include <csignal>

using Box = Dialogs::Box;

namespace {

bool processGone(const QString &pidFile)
{
    const pid_t pid = pid_t(readBytes(pidFile).trimmed().toLongLong());
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

class TestRun : public QObject {
    Q_OBJECT

private slots:
    // ---- the checks of Calculate, in their order ----

    void refusedBeforeStarting_data()
    {
        QTest::addColumn<QString>("elsko"); // "@ok" stands for the successful stand-in
        QTest::addColumn<QString>("pgn");   // "@pgn" stands for the fixture's PGN, "@dir" for its folder
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty tool path") << ""
                                         << "@pgn"
                                         << "dlg_elsko_missing"
                                         << "";
        QTest::newRow("blank tool path") << "   "
                                         << ""
                                         << "dlg_elsko_missing"
                                         << "";
        QTest::newRow("tool missing") << "/no/such/elsko"
                                      << "@pgn"
                                      << "dlg_elsko_notfound"
                                      << "/no/such/elsko";
        QTest::newRow("tool is a folder") << "@dir"
                                          << "@pgn"
                                          << "dlg_elsko_notfound"
                                          << "@dir";
        QTest::newRow("empty PGN") << "@ok"
                                   << ""
                                   << "dlg_pgn_missing"
                                   << "";
        QTest::newRow("PGN missing") << "@ok"
                                     << "/no/such.pgn"
                                     << "dlg_pgn_missing"
                                     << "";
        // Named for what it is: no missing PGN.
        QTest::newRow("PGN is a folder") << "@ok"
                                         << "@dir"
                                         << "dlg_not_pgn"
                                         << "@dir";
    }
    void refusedBeforeStarting()
    {
        QFETCH(QString, elsko);
        QFETCH(QString, pgn);
        QFETCH(QString, title);
        QFETCH(QString, body);
        Run run;
        const auto expand = [&](QString s) {
            return s.replace(QStringLiteral("@ok"), tool("elsko-ok"))
                .replace(QStringLiteral("@pgn"), run.pgn)
                .replace(QStringLiteral("@dir"), run.dir.path());
        };
        run.field("elsko")->setText(expand(elsko));
        run.field("pgn")->setText(expand(pgn));
        run.field("out_txt")->clear();
        run.w->console->setPlainText(QStringLiteral("earlier"));
        run.w->status->showMessage(QStringLiteral("before"));

        run.w->_run();

        QCOMPARE(run.w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = run.w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Warning);
        QCOMPARE(box.caption, i18n::tr(title));
        // The body's key is the title's with "_d", but for what stands at the PGN path.
        const QString bodyKey =
            title == u"dlg_not_pgn" ? QStringLiteral("dlg_pgn_folder_d") : title + QStringLiteral("_d");
        const QString expectedBody = body.isEmpty() ? i18n::tr(bodyKey) : i18n::tr(bodyKey, {{"path", expand(body)}});
        QCOMPARE(box.text, expectedBody);
        QVERIFY(run.w->_worker == nullptr);
        QVERIFY(run.w->btn_run->isEnabled());
        QCOMPARE(run.w->console->toPlainText(), QStringLiteral("earlier"));
        QCOMPARE(run.w->status->currentMessage(), QStringLiteral("before"));
        // These checks come before the result path's default.
        QCOMPARE(run.field("out_txt")->text(), QString());
    }

    // One active anchor is refused, after the empty result field got its default; nothing is written.
    void oneAnchorRefused()
    {
        Run run;
        run.useTool("elsko-ok");
        run.field("out_txt")->setText(QStringLiteral("   "));
        run.setAnchor(2, QStringLiteral("Alpha"), 2900);
        run.w->console->setPlainText(QStringLiteral("earlier"));

        run.w->_run();

        const ScriptedDialogs::Request box = run.w.dialogs->lastMessage();
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(box.box, Box::Warning);
        QCOMPARE(box.caption, i18n::tr("dlg_anchor_min"));
        QCOMPARE(box.text, i18n::tr("dlg_anchor_min_d"));
        QCOMPARE(run.field("out_txt")->text(), run.dir.filePath(QStringLiteral("rating.txt")));
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        QVERIFY(run.w->_worker == nullptr);
        QVERIFY(run.w->btn_run->isEnabled());
        QCOMPARE(run.w->console->toPlainText(), QStringLiteral("earlier"));
    }

    // Ticked rows that yield no anchor (no engine, an empty Elo, an Elo that is not a number) are named
    // in a warning, in every language, and nothing runs; the check follows the single-anchor one.
    void tickedRowsWithoutAnchorRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<int>>("broken"); // rows (from 0) ticked without an anchor
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("rows");
        QTest::newRow("en: two rows") << "en" << QList<int>{1, 9} << "dlg_anchor_unset_d"
                                      << "02, 10";
        QTest::newRow("en: one row") << "en" << QList<int>{4} << "dlg_anchor_unset_one_d"
                                     << "05";
        for (const QString &code : i18n::languages())
            QTest::newRow(qPrintable(code + ": three rows")) << code << QList<int>{1, 4, 6} << "dlg_anchor_unset_d"
                                                             << "02, 05, 07";
    }
    void tickedRowsWithoutAnchorRefused()
    {
        QFETCH(QString, code);
        QFETCH(QList<int>, broken);
        QFETCH(QString, key);
        QFETCH(QString, rows);
        Run run;
        run.w->_set_lang(code);
        run.useTool("elsko-ok");
        run.twoAnchors(); // rows 1 and 4
        // Each way a ticked row yields nothing: no engine chosen, an empty Elo, an Elo that is no number.
        for (int i = 0; i < int(broken.size()); ++i) {
            AnchorRow *row = run.w->anchor_rows.at(broken.at(i));
            row->set_engines({QStringLiteral("Alpha")});
            row->set_anchor(QStringLiteral("Alpha"), 2800);
            if (i % 3 == 0) row->combo->setCurrentIndex(0);
            if (i % 3 == 1) row->elo_edit->clear();
            if (i % 3 == 2) row->elo_edit->setText(QStringLiteral("2,900"));
        }
        run.w->status->showMessage(QStringLiteral("before"));

        run.w->_run();

        QCOMPARE(run.w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = run.w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Warning);
        QCOMPARE(box.caption, i18n::rawText(code, "dlg_anchor_unset"));
        QCOMPARE(box.text, i18n::rawText(code, key).replace(QStringLiteral("{rows}"), rows));
        QVERIFY(run.w->_worker == nullptr);
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        QVERIFY(run.w->btn_run->isEnabled());
        QCOMPARE(run.w->status->currentMessage(), QStringLiteral("before"));
    }

    // A ticked row whose Elo field shows only its placeholder has no Elo: that row is named, before the
    // single anchor left is counted.
    void brokenRowsToldBeforeSingleAnchor()
    {
        Run run;
        run.useTool("elsko-ok");
        run.setAnchor(0, QStringLiteral("Alpha"), 3000);
        run.setAnchor(1, QStringLiteral("Beta One"), 2900);
        run.w->anchor_rows.at(1)->elo_edit->clear();
        QCOMPARE(run.w->anchor_rows.at(1)->elo_edit->placeholderText(), QStringLiteral("2900"));
        run.w->_run();
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(run.w.dialogs->lastMessage().caption, i18n::tr("dlg_anchor_unset"));
        QCOMPARE(run.w.dialogs->lastMessage().text, i18n::tr("dlg_anchor_unset_one_d", {{"rows", "02"}}));
        QVERIFY(run.w->_worker == nullptr);
    }

    // The result path, or its CSV companion, names a file the run reads or runs: refused with a warning
    // naming both, before anything is written; the PGN, the calculator and the anchors file are intact.
    void outputOverInputRefused_data()
    {
        QTest::addColumn<QString>("result"); // "@" stands for the fixture's folder
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("other"); // "@pgn", "@tool" or a path
        QTest::newRow("the PGN itself") << "@/games.pgn"
                                        << "dlg_out_clash_pgn_d"
                                        << "@/games.pgn"
                                        << "@pgn";
        QTest::newRow("a link to the PGN") << "@/link.txt"
                                           << "dlg_out_clash_pgn_d"
                                           << "@/link.txt"
                                           << "@pgn";
        QTest::newRow("the PGN through ..") << "@/sub/../games.pgn"
                                            << "dlg_out_clash_pgn_d"
                                            << "@/sub/../games.pgn"
                                            << "@pgn";
        QTest::newRow("the calculator") << "@/tool"
                                        << "dlg_out_clash_elsko_d"
                                        << "@/tool"
                                        << "@tool";
        // r.csv is a link to r_anchors_tmp.csv, which the run would write just before.
        QTest::newRow("the CSV companion leads to the anchors file") << "@/r.txt"
                                                                     << "dlg_out_clash_anchors_d"
                                                                     << "@/r.csv"
                                                                     << "@/r_anchors_tmp.csv";
    }
    void outputOverInputRefused()
    {
        QFETCH(QString, result);
        QFETCH(QString, body);
        QFETCH(QString, output);
        QFETCH(QString, other);
        Run run;
        const QString tool = run.dir.filePath(QStringLiteral("tool"));
        QVERIFY(QFile::copy(::tool("elsko-ok"), tool));
        run.field("elsko")->setText(tool);
        QVERIFY(QFile::link(run.pgn, run.dir.filePath(QStringLiteral("link.txt"))));
        QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(QStringLiteral("r_anchors_tmp.csv"), run.dir.filePath(QStringLiteral("r.csv"))));
        const auto at = [&](QString s) {
            if (s == "@pgn") return run.pgn;
            if (s == "@tool") return tool;
            return s.replace(QStringLiteral("@"), run.dir.path());
        };
        run.field("out_txt")->setText(at(result));
        run.twoAnchors();
        const QByteArray games = readBytes(run.pgn);
        const QByteArray program = readBytes(tool);

        run.w->_run();

        QCOMPARE(run.w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = run.w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Warning);
        QCOMPARE(box.caption, i18n::tr("dlg_out_clash"));
        QCOMPARE(box.text, i18n::tr(body, {{"path", at(output)}, {"other", at(other)}}));
        QVERIFY(run.w->_worker == nullptr);
        QVERIFY(run.w->btn_run->isEnabled());
        QCOMPARE(readBytes(run.pgn), games);
        QCOMPARE(readBytes(tool), program);
        QVERIFY(!QFile::exists(commandline::companionPaths(at(result)).anchorsTmp));
    }

    // ---- successful runs ----

    // Two anchors: the temporary file holds them while the tool runs and is gone afterwards; the tool
    // got the argument list; its output is on the console as plain text.
    void successWithTwoAnchors()
    {
        Run run;
        run.field("elsko")->setText(QStringLiteral("  ") + tool("elsko-ok") + QStringLiteral(" "));
        run.twoAnchors();
        run.w->console->setPlainText(QStringLiteral("from before"));

        run.w->_run();

        QVERIFY(!run.w->btn_run->isEnabled());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_calc"));
        QCOMPARE(readBytes(run.anchorsTmp()), QByteArray("\"EngineA\",3000\n\"Engine C\",-5\n"));
        QVERIFY(run.waitForEnd());

        QCOMPARE(readBytes(run.out + QStringLiteral(".anchors_seen")),
                 QByteArray("\"EngineA\",3000\n\"Engine C\",-5\n"));
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        QCOMPARE(run.recordedArgs(), (QStringList{"-W", "-m", run.anchorsTmp(), "-p", run.pgn, "-o", run.out, "-c",
                                                  run.dir.filePath(QStringLiteral("rating.csv"))}));
        const QStringList lines = consoleLines(run.w);
        QCOMPARE(lines.mid(0, 2), (QStringList{"Stand-in Elsko", "<engine> loaded"}));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", run.w->table->rowCount()}})),
                 qPrintable(run.w->status->currentMessage()));
    }

    // Without an active anchor there is no "-m" and no temporary file; an empty result field is filled.
    void successWithoutAnchors()
    {
        Run run;
        run.useTool("elsko-ok");
        run.field("out_txt")->clear();
        run.w->chk_white->setChecked(false);
        run.w->_run();
        QCOMPARE(run.field("out_txt")->text(), run.out);
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.recordedArgs(),
                 (QStringList{"-p", run.pgn, "-o", run.out, "-c", run.dir.filePath(QStringLiteral("rating.csv"))}));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
    }

    // Exit code 1 is a success exactly as 0.
    void exitCodeOneIsSuccess()
    {
        Run run;
        run.useTool("elsko-exit1");
        run.twoAnchors();
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", run.w->table->rowCount()}})),
                 qPrintable(run.w->status->currentMessage()));
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        QVERIFY(QFile::exists(run.out + QStringLiteral(".anchors_seen")));
    }

    // Output with a character cut across two writes, an invalid byte, lone CRs, blanks and markup.
    void awkwardOutput()
    {
        Run run;
        run.useTool("elsko-garbled");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        const QStringList lines = consoleLines(run.w);
        QCOMPARE(lines.mid(0, 9),
                 (QStringList{QString::fromUtf8("café ok"), QString::fromUtf8("bad \xef\xbf\xbd byte"), "10%", "20%",
                              "30%", "", "trail", "<b>bold</b> & <engine> loaded", "no end"}));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
    }

    // A flood of output reaches the console whole and in order.
    void floodKeepsEveryLine()
    {
        Run run;
        run.useTool("elsko-flood");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        const QStringList lines = consoleLines(run.w);
        QVERIFY(lines.size() >= 20000);
        for (int i = 0; i < 20000; ++i) {
            if (lines.at(i) != QString::number(i + 1))
                QFAIL(qPrintable(QStringLiteral("line %1: %2").arg(i).arg(lines.at(i))));
        }
    }

    // Clearing during a run (as the Clear button does) empties the console while later lines keep coming.
    void clearDuringRun()
    {
        Run run;
        run.useTool("elsko-wait");
        run.w->_run();
        QTRY_VERIFY_WITH_TIMEOUT(run.w->console->toPlainText().contains(QStringLiteral("waiting")), RUN_TIMEOUT_MS);
        run.w->console->dropQueued();
        run.w->console->clear();
        run.release("0");
        QVERIFY(run.waitForEnd());
        QCOMPARE(consoleLines(run.w).mid(0, 2), (QStringList{"Stand-in Elsko", "<engine> loaded"}));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
    }

    // Clearing while the console is still taking in the output of a run that has ended drops the rest.
    void clearAfterTheEndDropsTheBacklog()
    {
        Run run;
        writeFile(run.pgn + QStringLiteral(".steps"), "flood 30000\nrating\nexit 0\n");
        run.field("elsko")->setText(QStringLiteral(KELLMARK_FIXTURES "/faults/elsko-steps"));
        run.w->_run();
        // Held here, the window finds the whole output and the run's end waiting together.
        QVERIFY(run.w->_worker->wait(RUN_TIMEOUT_MS));
        QVERIFY(QTest::qWaitFor([&] { return run.w->btn_run->isEnabled(); }, RUN_TIMEOUT_MS));
        QVERIFY(run.w->console->hasQueued());
        run.w->console->dropQueued();
        run.w->console->clear();
        deliverPosted();
        QCOMPARE(run.w->console->toPlainText(), QString());
        QCOMPARE(run.w->table->rowCount(), 2);
    }

    // Closing during a run drops the backlog of output, which is never inserted: the close never waits
    // for the console.
    void closeDropsTheBacklog()
    {
        Run run;
        writeFile(run.pgn + QStringLiteral(".steps"), "flood 30000\nmark\nwait\n");
        run.field("elsko")->setText(QStringLiteral(KELLMARK_FIXTURES "/faults/elsko-steps"));
        run.twoAnchors();
        run.w->_run();
        // The window is held until the worker has all of the output; then the output arrives as one
        // backlog and one pass inserts the start of it.
        QElapsedTimer held;
        held.start();
        while (run.w->_runs().linesReceived() < 30000 && held.elapsed() < RUN_TIMEOUT_MS) QThread::msleep(5);
        QCOMPARE(run.w->_runs().linesReceived(), qint64(30000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(run.w->console->hasQueued());
        QVERIFY(!run.w->console->toPlainText().isEmpty());
        run.w->_stop_worker();
        QVERIFY(!run.w->console->hasQueued());
        const qsizetype shown = consoleLines(run.w).size();
        QVERIFY(shown < 30000);
        deliverPosted();
        QCOMPARE(consoleLines(run.w).size(), shown);
        QVERIFY(!run.w->btn_run->isEnabled());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_calc"));
        QVERIFY(QFile::exists(run.anchorsTmp()));
    }

    // ---- failures ----

    void failures_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("code");
        QTest::newRow("exit code 2") << "elsko-exit2"
                                     << "Elsko stand-in: cannot read the games" << 2;
        // Killed by a signal: never a success; reported with the negated signal number.
        QTest::newRow("killed by SIGKILL") << "elsko-crash"
                                           << "about to crash" << -9;
    }
    void failures()
    {
        QFETCH(QString, toolName);
        QFETCH(QString, firstLine);
        QFETCH(int, code);
        Run run;
        run.useTool(toolName.toLatin1().constData());
        run.twoAnchors();
        run.w->table->setRowCount(2);
        run.w->console->setPlainText(QStringLiteral("from before"));

        run.w->_run();
        QVERIFY(run.waitForEnd());

        const QString msg = i18n::tr("err_elsko_code", {{"code", code}});
        QCOMPARE(consoleLines(run.w), (QStringList{firstLine, "", QStringLiteral("[ERREUR] ") + msg}));
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_error", {{"msg", msg}}));
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(run.w.dialogs->lastMessage().box, Box::Critical);
        QCOMPARE(run.w.dialogs->lastMessage().caption, i18n::tr("dlg_elsko_err"));
        QCOMPARE(run.w.dialogs->lastMessage().text, msg);
        QCOMPARE(run.w->table->rowCount(), 2);
        QCOMPARE(readBytes(run.anchorsTmp()), QByteArray("\"EngineA\",3000\n\"Engine C\",-5\n"));
    }

    // A start failure other than a missing file: the system's description, shown as text.
    void badInterpreter()
    {
        Run run;
        const QString script = writeFile(run.dir.filePath(QStringLiteral("bad-elsko")), "#!/no/such/interpreter\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        run.field("elsko")->setText(script);
        run.w->_run();
        QVERIFY(run.waitForEnd());
        const QString msg = run.w.dialogs->lastMessage().text;
        QVERIFY(!msg.isEmpty());
        QVERIFY(msg != i18n::tr("err_elsko_missing", {{"path", script}}));
        QCOMPARE(consoleLines(run.w), (QStringList{"", QStringLiteral("[ERREUR] ") + msg}));
    }

    // ---- the language, the stop, the release of a finished worker ----

    // A switch during a run leaves Calculate disabled; the worker's message comes in the new language.
    void languageSwitchDuringRun()
    {
        Run run;
        run.useTool("elsko-wait");
        run.w->_run();
        QTRY_VERIFY_WITH_TIMEOUT(run.w->console->toPlainText().contains(QStringLiteral("waiting")), RUN_TIMEOUT_MS);
        run.w->_set_lang(QStringLiteral("en"));
        QVERIFY(!run.w->btn_run->isEnabled());
        run.release("2");
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w.dialogs->lastMessage().text, i18n::tr("err_elsko_code", {{"code", 2}}));
        QCOMPARE(i18n::currentLanguage(), QStringLiteral("en"));
        i18n::setCurrentLanguage(QStringLiteral("fr"));
    }

    // Stopping a run that never ends: the child is killed, the call returns within a second and nothing
    // reaches the window afterwards, not even what was already queued.
    void stopNeverEndingRun_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("silent") << "elsko-hang"
                                << "started";
        QTest::newRow("writing without end") << "elsko-endless"
                                             << "tick";
    }
    void stopNeverEndingRun()
    {
        QFETCH(QString, toolName);
        QFETCH(QString, firstLine);
        Run run;
        run.useTool(toolName.toLatin1().constData());
        run.twoAnchors();
        run.w->_run();
        QTRY_VERIFY_WITH_TIMEOUT(run.w->console->toPlainText().contains(firstLine), RUN_TIMEOUT_MS);
        QPointer<ElskoWorker> worker = run.w->_worker;

        QElapsedTimer clock;
        clock.start();
        run.w->_stop_worker();
        // The tool never ends by itself, so any bound shows the stop does not wait for it; the worker
        // looks for the request every 50 ms, and the margin is for a loaded, sanitized build.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(worker && worker->isFinished());
        QVERIFY(processGone(run.out + QStringLiteral(".pid")));

        const QString consoleAtStop = run.w->console->toPlainText();
        deliverPosted(); // lets anything still queued arrive; none of it may show
        QCOMPARE(run.w->console->toPlainText(), consoleAtStop);
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_calc"));
        QVERIFY(QFile::exists(run.anchorsTmp()));
    }

    // Closing during a run stops it without a message and leaves the anchors temporary file.
    void closeDuringRun()
    {
        Run run;
        run.useTool("elsko-hang");
        run.twoAnchors();
        run.w->show();
        run.w->_run();
        QTRY_VERIFY_WITH_TIMEOUT(run.w->console->toPlainText().contains(QStringLiteral("started")), RUN_TIMEOUT_MS);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run.w->close());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(run.w->_worker->isFinished());
        QVERIFY(processGone(run.out + QStringLiteral(".pid")));
        deliverPosted();
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY(QFile::exists(run.anchorsTmp()));
    }

    // The run's completion is already queued when the run is stopped: its handler must not run.
    void stopWithCompletionQueued()
    {
        Run run;
        run.useTool("elsko-ok");
        run.twoAnchors();
        run.w->_run();
        QVERIFY(run.w->_worker->wait(RUN_TIMEOUT_MS)); // blocks without delivering the queued signals
        run.w->_stop_worker();
        deliverPosted();
        QVERIFY(!run.w->btn_run->isEnabled());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_calc"));
        QVERIFY(QFile::exists(run.anchorsTmp()));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
    }

    // The worker of a finished run is released once the next run replaces it, the newest one is kept.
    void previousWorkerReleased()
    {
        Run run;
        run.useTool("elsko-ok");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QPointer<ElskoWorker> first = run.w->_worker;
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(first->isFinished(), RUN_TIMEOUT_MS);
        deliverPosted();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first); // kept while it is the latest
        run.w->_run();
        QVERIFY(run.w->_worker != first.data());
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), RUN_TIMEOUT_MS);
        QVERIFY(run.waitForEnd());
        QVERIFY(run.w->_worker);
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"
