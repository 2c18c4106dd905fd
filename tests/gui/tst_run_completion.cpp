// Runs whose completion goes through the results table, the engine list and the retranslation: the real
// window offscreen running the stand-in tools of tests/fixtures/tools.
#include "support/runfixture.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <csignal>
#include <sys/resource.h>

namespace {

const QByteArray RATING = "   # PLAYER : RATING POINTS PLAYED (%)\n"
                          "   1 EngineB : 2950.0 7.5 10 75%\n"
                          "   2 EngineA : 2900.0 5.0 10 50%\n"
                          "   3 Engine C : 2800.0 2.5 10 25%\n";

// What an earlier run left at the result path; the runs here must not show it.
const QByteArray OTHER_RATING = "   1 Stale One : 3100.0 9.0 10 90%\n   2 Stale Two : 2500.0 1.0 10 10%\n";

// Seven rated games between A, B and C, which the bundled calculator rates.
const QByteArray THREE_ENGINES = "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
                                 "[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1. e4 1/2-1/2\n\n"
                                 "[White \"B\"]\n[Black \"C\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
                                 "[White \"C\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n1. e4 0-1\n\n"
                                 "[White \"C\"]\n[Black \"B\"]\n[Result \"1/2-1/2\"]\n\n1. e4 1/2-1/2\n\n"
                                 "[White \"A\"]\n[Black \"C\"]\n[Result \"1/2-1/2\"]\n\n1. e4 1/2-1/2\n\n"
                                 "[White \"B\"]\n[Black \"A\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n";

} // namespace

class TestRunCompletion : public QObject {
    Q_OBJECT

private slots:
    // The ranking of the run is in the table and the status counts it.
    void rankingShown()
    {
        Run run;
        run.useTool("elsko-ok");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->table->rowCount(), 3);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 3}})),
                 qPrintable(run.w->status->currentMessage()));
    }

    // Anchors whose engines play no rated game take no effect: the bundled calculator rates without
    // them. The status and a warning name them (no success text), their rows are marked, Follow turns
    // off; a change of a marked row, or the next run, takes its mark away.
    void ignoredAnchorsReported_data()
    {
        QTest::addColumn<QStringList>("names"); // the anchors, 2800 and 2000 in rows 1 and 2
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("ignored");
        QTest::newRow("one of two") << QStringList{"A", "Ghost"} << "dlg_anc_ignored_some_d"
                                    << "Ghost";
        QTest::newRow("both") << QStringList{"Ghost", "Phantom"} << "dlg_anc_ignored_all_d"
                              << "Ghost, Phantom";
    }
    void ignoredAnchorsReported()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, body);
        QFETCH(QString, ignored);
        Run run;
        writeFile(run.pgn, THREE_ENGINES);
        run.field("elsko")->setText(QStringLiteral(KELLMARK_ELSKO_REF));
        run.w->_set_engines({"A", "B", "C", "Ghost", "Phantom"});
        run.w->anchor_rows.at(0)->set_anchor(names.at(0), 2800);
        run.w->anchor_rows.at(1)->set_anchor(names.at(1), 2000);
        run.w->follow_btn->setChecked(true);

        run.w->_run();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.w->table->rowCount(), 3);
        QVERIFY2(
            run.w->status->currentMessage().startsWith(i18n::tr("status_anc_ignored", {{"n", 3}, {"names", ignored}})),
            qPrintable(run.w->status->currentMessage()));
        QVERIFY(!run.w->status->currentMessage().contains(QStringLiteral("✅")));
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(run.w.dialogs->lastMessage().box, Dialogs::Box::Warning);
        QCOMPARE(run.w.dialogs->lastMessage().caption, i18n::tr("dlg_anc_ignored"));
        QCOMPARE(run.w.dialogs->lastMessage().text, i18n::tr(body, {{"names", ignored}}));
        QVERIFY(!run.w->follow_btn->isChecked());
        for (int row = 0; row < 2; ++row) {
            AnchorRow *r = run.w->anchor_rows.at(row);
            const bool marked = ignored.contains(names.at(row));
            QCOMPARE(r->is_marked_ignored(), marked);
            QCOMPARE(r->lbl_ignored->isVisibleTo(&*run.w), marked);
            QCOMPARE(r->lbl_ignored->toolTip(), marked ? i18n::tr("tip_anchor_ignored") : QString());
            QCOMPARE(r->accessibleDescription(), marked ? i18n::tr("tip_anchor_ignored") : QString());
        }
        QCOMPARE(run.w->anchor_rows.at(1)->lbl_ignored->styleSheet(), theme::anchorIgnoredStyle());
        QVERIFY(theme::anchorIgnoredStyle().contains(theme::WARN));

        // A change of language keeps the mark and says it in the new language.
        i18n::setCurrentLanguage(QStringLiteral("en"));
        run.w->_retranslate_ui();
        QCOMPARE(run.w->anchor_rows.at(1)->lbl_ignored->toolTip(), i18n::tr("tip_anchor_ignored"));
        i18n::setCurrentLanguage(QStringLiteral("fr"));
        run.w->_retranslate_ui();

        // A new Elo makes it another anchor: the mark goes.
        run.w->anchor_rows.at(1)->elo_edit->setText(QStringLiteral("2100"));
        QVERIFY(!run.w->anchor_rows.at(1)->is_marked_ignored());
        QVERIFY(run.w->anchor_rows.at(1)->lbl_ignored->isHidden());

        // The next run starts with no mark, and anchors that all take effect give the plain success.
        run.w->anchor_rows.at(0)->mark_ignored(true);
        run.w->anchor_rows.at(0)->set_anchor(QStringLiteral("A"), 2800);
        run.w->anchor_rows.at(0)->mark_ignored(true);
        run.w->anchor_rows.at(1)->set_anchor(QStringLiteral("C"), 2500);
        run.w->_run();
        QVERIFY(!run.w->anchor_rows.at(0)->is_marked_ignored());
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 3}})),
                 qPrintable(run.w->status->currentMessage()));
    }

    // The tool succeeds and leaves the result path as it was: nothing there, or the previous run's file.
    // The note follows the output, the status says nothing was written, and the earlier table, count and
    // engine list stay; the old file is never shown as the new ranking.
    void noRatingWritten_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("nothing at the path") << "elsko-norating" << false;
        QTest::newRow("the previous file left, exit 0") << "elsko-norating" << true;
        QTest::newRow("the previous file left, exit 1") << "@exit1" << true;
    }
    void noRatingWritten()
    {
        QFETCH(QString, toolName);
        QFETCH(bool, earlierFile);
        Run run;
        if (earlierFile) writeFile(run.out, OTHER_RATING);
        run.w->_display(QString::fromUtf8(RATING));
        QCOMPARE(run.w->table->rowCount(), 3);
        const QString count = run.w->lbl_count->text();
        run.w->_set_engines({QStringLiteral("Kept")});
        if (toolName == "@exit1") {
            const QString exe =
                writeFile(run.dir.filePath(QStringLiteral("elsko")), "#!/bin/sh\necho \"nothing written\"\nexit 1\n");
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            run.field("elsko")->setText(exe);
        } else {
            run.useTool(toolName.toLatin1().constData());
        }
        run.twoAnchors();
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(consoleLines(run.w), (QStringList{"nothing written", i18n::tr("console_no_result")}));
        QCOMPARE(run.w->table->rowCount(), 3);
        QCOMPARE(run.w->table->item(0, 1)->text(), QStringLiteral("EngineB"));
        QCOMPARE(run.w->lbl_count->text(), count);
        QCOMPARE(run.w->_last_n_results, 3);
        QCOMPARE(run.w->_engines, QStringList{"Kept"});
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_no_result"));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        if (earlierFile) QCOMPARE(readBytes(run.out), OTHER_RATING);
    }

    // Elsko succeeds, or looks as if it did, but what the result path holds is no ranking to show: it
    // ranks no engine, it was cut by the file-size limit, or it was rewritten after Elsko had ended (by
    // the process it left behind, as that is asked to end). No ✅; the earlier table stays as it was.
    void resultNotShown_data()
    {
        QTest::addColumn<QString>("toolName");
        QTest::addColumn<QString>("mode");    // a file beside the result path that sets the tool's mode
        QTest::addColumn<bool>("underLimit"); // the run starts under a file-size limit, SIGXFSZ ignored
        QTest::addColumn<QString>("message"); // the key of the text; an error shows it in a box
        QTest::addColumn<bool>("error");
        QTest::newRow("no engine ranked") << "elsko-unranked"
                                          << "" << false << "status_none_ranked" << false;
        QTest::newRow("ended by SIGXFSZ while writing") << "elsko-fsize"
                                                        << "ownlimit" << false << "err_result_fsize" << true;
        QTest::newRow("cut at the inherited limit, exit 0") << "elsko-fsize"
                                                            << "" << true << "err_result_fsize" << true;
        QTest::newRow("rewritten after Elsko ended") << "elsko-setsid"
                                                     << "onterm" << false << "err_result_changed" << true;
    }
    void resultNotShown()
    {
        QFETCH(QString, toolName);
        QFETCH(QString, mode);
        QFETCH(bool, underLimit);
        QFETCH(QString, message);
        QFETCH(bool, error);
        Run run;
        run.w->_display(QString::fromUtf8(RATING));
        const QString count = run.w->lbl_count->text();
        run.useTool(toolName.toLatin1().constData());
        if (!mode.isEmpty()) writeFile(run.out + u'.' + mode, "");
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        if (underLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit low = saved;
            low.rlim_cur = 4096;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &low) == 0);
        }
        run.w->_run();
        const bool ended = run.waitForEnd();
        if (underLimit) {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        QVERIFY(ended);
        const QString text = i18n::tr(message.toLatin1().constData(), {{"path", run.out}});
        QCOMPARE(run.w->status->currentMessage(), error ? i18n::tr("status_error", {{"msg", text}}) : text);
        QCOMPARE(run.w.dialogs->messageCount(), error ? 1 : 0);
        if (error) QCOMPARE(run.w.dialogs->lastMessage().text, text);
        QCOMPARE(run.w->table->rowCount(), 3);
        QCOMPARE(run.w->table->item(0, 1)->text(), QStringLiteral("EngineB"));
        QCOMPARE(run.w->lbl_count->text(), count);
        QVERIFY(!run.w->status->currentMessage().contains(QString::fromUtf8("✅")));
        if (!error) QCOMPARE(consoleLines(run.w).last(), i18n::tr("console_no_result"));
    }

    // A tool that writes the very bytes of the previous file writes a new file all the same: it is shown.
    void sameBytesWrittenAgainShown()
    {
        Run run;
        run.useTool("elsko-ok");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        const QByteArray first = readBytes(run.out);
        // The previous result is from an hour ago, as it would be in use.
        QFile file(run.out);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        run.w->_clear_results();
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(readBytes(run.out), first);
        QCOMPARE(run.w->table->rowCount(), 3);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 3}})),
                 qPrintable(run.w->status->currentMessage()));
    }

    // An empty engine list is filled from the rating text named by the result field at completion,
    // which the user may have changed during the run; a non-empty list is not replaced. Either way the
    // names of the ranking shown that the list lacks are then added, the whole list in code-point order.
    void engineListFromResult()
    {
        Run run;
        const QString other = writeFile(run.dir.filePath(QStringLiteral("other.txt")),
                                        "  1 Zed : 3000.0 1.0 2 50\n  2 Yan : 2000.0 1.0 2 50\n");
        run.useTool("elsko-wait");
        run.w->_run();
        QTRY_VERIFY_WITH_TIMEOUT(run.w->console->toPlainText().contains(QStringLiteral("waiting")), RUN_TIMEOUT_MS);
        run.field("out_txt")->setText(QStringLiteral(" ") + other + QStringLiteral(" "));
        run.release("0");
        QVERIFY(run.waitForEnd());
        QVERIFY(QFile::exists(run.out)); // the worker kept the path it was given
        QCOMPARE(run.w->_engines, (QStringList{"Engine C", "EngineA", "EngineB", "Yan", "Zed"}));

        run.w->_set_engines({QStringLiteral("Kept")});
        run.field("out_txt")->setText(run.out);
        run.useTool("elsko-ok");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->_engines, (QStringList{"Engine C", "EngineA", "EngineB", "Kept"}));
    }

    // While the result field still names the file the run wrote, the names come from the text the worker
    // read, not from a second read of the file: one gone by then still fills the list.
    void engineListFromRunText()
    {
        Run run;
        run.useTool("elsko-ok");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        run.w->_engines.clear();
        QVERIFY(QFile::remove(run.out));
        run.w->_on_finished(QString::fromLatin1(OTHER_RATING), QString());
        QCOMPARE(run.w->_engines, (QStringList{"Stale One", "Stale Two"}));
        // Set as the list, not only added from the ranking shown: the label counts them.
        QCOMPARE(run.w->lbl_engines->text(), i18n::tr("status_available", {{"n", 2}}));
    }

    // The retranslation replaces the calculating text by the ready text while the run goes on.
    void languageSwitchShowsReady()
    {
        Run run;
        run.useTool("elsko-wait");
        run.w->_run();
        run.w->_set_lang(QStringLiteral("en"));
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_ready"));
        run.release("2");
        QVERIFY(run.waitForEnd());
        i18n::setCurrentLanguage(QStringLiteral("fr"));
    }
};

QTEST_MAIN(TestRunCompletion)
#include "tst_run_completion.moc"
