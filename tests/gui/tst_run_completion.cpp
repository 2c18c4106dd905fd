// Runs whose completion goes through the results table, the engine list and the retranslation: the real
// window offscreen running the stand-in tools of tests/fixtures/tools.
#include "support/runfixture.h"

#include "i18n/catalogue.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace {

const QByteArray RATING = "   # PLAYER : RATING POINTS PLAYED (%)\n"
                          "   1 EngineB : 2950.0 7.5 10 75%\n"
                          "   2 EngineA : 2900.0 5.0 10 50%\n"
                          "   3 Engine C : 2800.0 2.5 10 25%\n";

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
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_done", {{"n", 3}}));
    }

    // No rating text: the note follows the output, the earlier table stays, the status counts it.
    void noRatingText()
    {
        Run run;
        run.w->_display(QString::fromUtf8(RATING));
        QCOMPARE(run.w->table->rowCount(), 3);
        run.useTool("elsko-norating");
        run.twoAnchors();
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(consoleLines(run.w), (QStringList{"nothing written", i18n::tr("console_no_result")}));
        QCOMPARE(run.w->table->rowCount(), 3);
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_done", {{"n", 3}}));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY(!QFile::exists(run.anchorsTmp()));
    }

    // Nothing written, but an earlier rating text lies at the result path: that text is shown.
    void earlierRatingShown()
    {
        Run run;
        writeFile(run.out, RATING);
        run.useTool("elsko-norating");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->table->rowCount(), 3);
    }

    // An empty engine list is filled from the rating text named by the result field at completion,
    // which the user may have changed during the run; a non-empty list is left alone.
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
        QCOMPARE(run.w->_engines, (QStringList{"Zed", "Yan"}));

        run.w->_set_engines({QStringLiteral("Kept")});
        run.field("out_txt")->setText(run.out);
        run.useTool("elsko-ok");
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->_engines, QStringList{"Kept"});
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
