// A run's life from the outside: Stop (its button and Esc) and the close end the tool and every process it
// started; the end of a run waits for the console to show all of its output; the status bar's clock.
#include "support/runfixture.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "run/elapsedlabel.h"
#include "run/elskoworker.h"
#include "run/runsession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {

const QString STEPS_TOOL = QStringLiteral(KELLMARK_FIXTURES "/faults/elsko-steps");

const QByteArray RATING = "   1 EngineB : 2950.0 7.5 10 75%\n   2 EngineA : 2900.0 5.0 10 50%\n";

pid_t pidIn(const QString &path) { return pid_t(readBytes(path).trimmed().toLongLong()); }

// Gone, or only awaiting its reaping by whoever adopted it.
bool gone(pid_t pid)
{
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat == "<unreadable>" || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// Calls `look` whenever `watched` changes its enabled state.
class EnabledWatch : public QObject {
public:
    EnabledWatch(QWidget *watched, std::function<void()> look)
        : look(std::move(look))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) look();
        return false;
    }

private:
    std::function<void()> look;
};

// The run fixture with the wrapper stand-in, a ranking on show and two anchors: what a stop must leave.
struct WrapperRun : Run {
    explicit WrapperRun(bool stubborn)
    {
        useTool("elsko-wrapper");
        if (stubborn) writeFile(out + QStringLiteral(".stubborn"), "");
        w->_display(QString::fromUtf8(RATING));
        w->_set_engines({QStringLiteral("Alpha"), QStringLiteral("Beta One")});
        w->anchor_rows.at(0)->set_anchor(QStringLiteral("Alpha"), 3000);
        w->anchor_rows.at(1)->set_anchor(QStringLiteral("Beta One"), 2000);
    }
    pid_t wrapper() const { return pidIn(out + QStringLiteral(".pid")); }
    pid_t child() const { return pidIn(out + QStringLiteral(".child")); }
    bool waitForChild() const
    {
        return QTest::qWaitFor([this] { return child() > 0 && consoleLines(w).contains("child started"); },
                               RUN_TIMEOUT_MS);
    }
    // Neither process is left, and the child, told it may go on, writes nothing.
    void verifyNothingLeft() const
    {
        QVERIFY(gone(wrapper()));
        QVERIFY(gone(child()));
        writeFile(out + QStringLiteral(".go"), "");
        QTest::qWait(300);
        QVERIFY(!QFile::exists(out + QStringLiteral(".marker")));
    }
};

void addStubbornRows()
{
    QTest::addColumn<bool>("stubborn");
    QTest::newRow("the child ends on SIGTERM") << false;
    QTest::newRow("the child ignores SIGTERM") << true;
}

} // namespace

class TestRunLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    // ---- what the tool leaves behind ----

    // A tool that exits and leaves a child of its own running: the run's end ends the child too (asked
    // first, killed after the grace when it ignores that), so nothing of the run writes anything later.
    void childLeftRunningEndsWithTheRun_data() { addStubbornRows(); }
    void childLeftRunningEndsWithTheRun()
    {
        QFETCH(bool, stubborn);
        WrapperRun run(stubborn);
        writeFile(run.out + QStringLiteral(".leave"), "");
        run.w->_run();
        QVERIFY(QTest::qWaitFor([&] { return run.w->btn_run->isEnabled(); }, RUN_TIMEOUT_MS));
        QVERIFY(consoleLines(run.w).contains("wrapper left its child"));
        run.verifyNothingLeft();
    }

    // ---- the Stop button ----

    // Right after Calculate in the button row; enabled only while a run is active.
    void stopButtonFollowsTheRun()
    {
        Run run;
        auto *row = qobject_cast<QHBoxLayout *>(run.w->centralWidget()->layout()->itemAt(1)->layout());
        QVERIFY(row);
        QCOMPARE(row->indexOf(run.w->btn_run), 0);
        QCOMPARE(row->indexOf(run.w->stop_btn), 1);
        QCOMPARE(run.w->stop_btn->text(), i18n::tr("btn_stop"));
        QCOMPARE(run.w->stop_btn->toolTip(), i18n::tr("tip_stop"));
        QVERIFY(!run.w->stop_btn->isEnabled());
        // Tab goes from Calculate to Stop to Follow (a disabled one is passed over).
        QCOMPARE(run.w->btn_run->nextInFocusChain(), run.w->stop_btn);
        QCOMPARE(run.w->stop_btn->nextInFocusChain(), run.w->follow_btn);

        run.useTool("elsko-wait");
        run.w->_run();
        QVERIFY(run.w->stop_btn->isEnabled());
        run.release("0");
        QVERIFY(run.waitForEnd());
        QVERIFY(!run.w->stop_btn->isEnabled());
        QCOMPARE(run.w->table->rowCount(), 3);

        // A refused Calculate starts nothing, so there is nothing to stop.
        run.field("elsko")->clear();
        run.w->_run();
        QVERIFY(!run.w->stop_btn->isEnabled());
    }

    // Stop ends the wrapper and its child within the grace, says so on the console and in the status bar,
    // keeps the table and the engine list, deletes the anchors temporary file and shows no box.
    void stopEndsTheWholeRun_data() { addStubbornRows(); }
    void stopEndsTheWholeRun()
    {
        QFETCH(bool, stubborn);
        WrapperRun run(stubborn);
        run.w->_run();
        QVERIFY(QFile::exists(run.anchorsTmp()));
        QVERIFY(run.waitForChild());
        QPointer<ElskoWorker> worker = run.w->_worker;

        QTest::mouseClick(run.w->stop_btn, Qt::LeftButton);
        // The processes end on the worker's thread: the window goes on meanwhile, Stop pressed once.
        QVERIFY(!run.w->stop_btn->isEnabled());
        QVERIFY(!run.w->btn_run->isEnabled());
        QVERIFY(run.waitForEnd());
        QVERIFY(worker && worker->isFinished());

        run.verifyNothingLeft();
        QCOMPARE(consoleLines(run.w).last(), i18n::tr("console_stopped"));
        QVERIFY(!run.w->console->toPlainText().contains(QStringLiteral("wrapper done")));
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_stopped"));
        QCOMPARE(run.w->table->rowCount(), 2);
        QCOMPARE(run.w->table->item(0, 1)->text(), QStringLiteral("EngineB"));
        QCOMPARE(run.w->_engines, (QStringList{"Alpha", "Beta One"}));
        QVERIFY(!QFile::exists(run.anchorsTmp()));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        QVERIFY(!run.w->stop_btn->isEnabled());
        QVERIFY(run.w->lbl_elapsed->isHidden());

        // Nothing of the stopped run arrives later, and the next run goes as usual.
        const QString console = run.w->console->toPlainText();
        deliverPosted();
        QCOMPARE(run.w->console->toPlainText(), console);
        run.useTool("elsko-ok");
        // Its fixed ranking holds neither anchor: without them the run is a plain success.
        run.w->_clear_anchors();
        run.w->_run();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->table->rowCount(), 3);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 3}})),
                 qPrintable(run.w->status->currentMessage()));
    }

    // Stop with a backlog of output: the run ends at once and the console shows at once the last lines
    // printed, after the note of the earlier ones, then the stop; the backlog is not inserted first.
    void stopDropsTheBacklog()
    {
        Run run;
        writeFile(run.pgn + QStringLiteral(".steps"), "flood 30000\nsay flooded\nmark\nwait\n");
        run.field("elsko")->setText(STEPS_TOOL);
        run.w->_run();
        // The window is held until the worker has all of the output: it then arrives as one backlog.
        QElapsedTimer held;
        held.start();
        while (run.w->_runs().linesReceived() < 30001 && held.elapsed() < RUN_TIMEOUT_MS) QThread::msleep(5);
        QCOMPARE(run.w->_runs().linesReceived(), qint64(30001));
        run.w->stop_btn->click();
        QVERIFY(run.waitForEnd());
        QVERIFY(!run.w->console->hasQueued());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_stopped"));
        QCOMPARE(run.w->table->rowCount(), 0);

        QStringList lines = consoleLines(run.w);
        QCOMPARE(lines.takeLast(), i18n::tr("console_stopped"));
        QCOMPARE(lines.takeLast(), QStringLiteral("flooded"));
        // A note, then the numbers up to the last one printed, none missing.
        const int first = 30001 - int(lines.size() - 1);
        QVERIFY2(lines.size() > 1 && lines.size() < 2000, qPrintable(QString::number(lines.size())));
        QCOMPARE(lines.takeFirst(), i18n::tr("console_trimmed", {{"n", first - 1}}));
        for (int i = 0; i < lines.size(); ++i) QCOMPARE(lines.at(i), QString::number(first + i));
    }

    // Stop with a calculator that ignores SIGTERM and prints without end: killed after the grace, all of
    // which it spends printing (what it prints then is let go of), and the console ends on the stop.
    void stopEndsAFloodThatIgnoresTerm()
    {
        Run run;
        writeFile(run.pgn + QStringLiteral(".steps"), "stubbornflood\n");
        run.field("elsko")->setText(STEPS_TOOL);
        run.w->_run();
        QVERIFY(QTest::qWaitFor([&] { return !run.w->console->document()->isEmpty(); }, RUN_TIMEOUT_MS));
        run.w->stop_btn->click();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_stopped"));
        const QStringList lines = consoleLines(run.w);
        QCOMPARE(lines.last(), i18n::tr("console_stopped"));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("y"));
    }

    // Esc presses Stop while a run is active, from wherever the focus is; otherwise it is left alone, and an
    // open drop-down list takes it first, to close.
    void escapeStopsARun_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("ranking table") << "table";
        QTest::newRow("result field") << "field";
        QTest::newRow("console") << "console";
        QTest::newRow("engine choice") << "choice";
    }
    void escapeStopsARun()
    {
        QFETCH(QString, place);
        WrapperRun run(false);
        run.w->show();
        run.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*run.w));
        QLineEdit *away = run.field("out_txt");
        away->setFocus();
        QSignalSpy clicks(run.w->stop_btn, &QAbstractButton::clicked);
        QTest::keyClick(away, Qt::Key_Escape);
        QCOMPARE(clicks.count(), 0);

        run.w->_run();
        QVERIFY(run.waitForChild());
        // An engine choice's open list takes the first Esc, and closes; the run goes on.
        AnchorRow *row = run.w->anchor_rows.at(0);
        row->chk->setChecked(true);
        row->combo->setFocus();
        QTest::keyClick(row->combo, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(clicks.count(), 0);
        QVERIFY(run.w->_worker && run.w->_worker->isRunning());

        QWidget *from = place == "table"     ? static_cast<QWidget *>(run.w->table)
                        : place == "field"   ? static_cast<QWidget *>(away)
                        : place == "console" ? static_cast<QWidget *>(run.w->console)
                                             : static_cast<QWidget *>(row->combo);
        from->setFocus();
        QCOMPARE(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_Escape);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(run.waitForEnd());
        run.verifyNothingLeft();
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_stopped"));

        QTest::keyClick(away, Qt::Key_Escape);
        QCOMPARE(clicks.count(), 1);
    }

    // ---- the close ----

    // Closing during a run ends the wrapper and its child within the close's wait; no message.
    void closeEndsTheWholeRun_data() { addStubbornRows(); }
    void closeEndsTheWholeRun()
    {
        QFETCH(bool, stubborn);
        WrapperRun run(stubborn);
        run.w->show();
        run.w->_run();
        QVERIFY(run.waitForChild());
        QVERIFY(run.w->close());
        QVERIFY(run.w->_worker->isFinished());
        run.verifyNothingLeft();
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        // As before: a run cut short by the close leaves its anchors temporary file.
        QVERIFY(QFile::exists(run.anchorsTmp()));
    }

    // A process that Elsko leaves behind in a session of its own (setsid), which would rewrite the result
    // file two seconds later, is ended with the run, at its end as on Stop and on the window's close, and
    // its text never shows. A stop after Elsko wrote its result says that the file is incomplete.
    void leftBehindProcessEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the run's end") << "end";
        QTest::newRow("Stop") << "stop";
        QTest::newRow("close") << "close";
    }
    void leftBehindProcessEnds()
    {
        QFETCH(QString, how);
        Run run;
        run.useTool("elsko-setsid");
        if (how != "end") writeFile(run.out + QStringLiteral(".hold"), "");
        run.w->_run();
        if (how != "end")
            QTRY_VERIFY_WITH_TIMEOUT(consoleLines(run.w).contains("left a process behind"), RUN_TIMEOUT_MS);
        if (how == "stop") run.w->stop_btn->click();
        if (how == "close")
            QVERIFY(run.w->close());
        else
            QVERIFY(run.waitForEnd());
        const pid_t evil = pidIn(run.out + QStringLiteral(".evil"));
        QVERIFY(evil > 0);
        // Gone, and reaped here: not even a zombie is left.
        QVERIFY(::kill(evil, 0) != 0 && errno == ESRCH);
        const int rows = how == "end" ? 2 : 0;
        if (how == "stop") {
            const QString text = i18n::tr("err_result_stopped", {{"path", run.out}});
            QCOMPARE(run.w->status->currentMessage(), text);
            QCOMPARE(consoleLines(run.w).mid(consoleLines(run.w).size() - 2),
                     (QStringList{i18n::tr("console_stopped"), text}));
        } else if (how == "end") {
            QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 2}})),
                     qPrintable(run.w->status->currentMessage()));
        }
        QCOMPARE(run.w->table->rowCount(), rows);
        // Its one writer is gone: what it sent has arrived once the posted events are delivered.
        deliverPosted();
        QVERIFY(!readBytes(run.out).contains("EVIL"));
        QCOMPARE(run.w->table->rowCount(), rows);
        for (int row = 0; row < rows; ++row) QVERIFY(run.w->table->item(row, 1)->text() != QStringLiteral("EVIL"));
    }

    // ---- the end does not wait for the console ----

    // The run's end shows at once (Calculate enabled, the status, the ranking) while the output still
    // goes in pass by pass; the end's own console lines come after every output line all the same. The
    // worker has ended and every signal waits in the queue when the window first looks, so the order
    // does not depend on timing.
    void endComesBeforeTheBacklog_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("tail"); // the console's lines after the output
        QTest::newRow("a ranking") << QByteArray("flood 30000\nrating\nexit 0\n") << "status_done" << 2
                                   << QStringList();
        QTest::newRow("no result written") << QByteArray("flood 30000\nexit 0\n") << "status_no_result" << 0
                                           << QStringList{i18n::tr("console_no_result")};
        QTest::newRow("an error") << QByteArray("flood 30000\nexit 2\n") << "status_error" << 0
                                  << QStringList{"", "[ERREUR] " + i18n::tr("err_elsko_code", {{"code", 2}})};
    }
    void endComesBeforeTheBacklog()
    {
        QFETCH(QByteArray, steps);
        QFETCH(QString, status);
        QFETCH(QStringList, tail);
        Run run;
        writeFile(run.pgn + QStringLiteral(".steps"), steps);
        run.field("elsko")->setText(STEPS_TOOL);
        run.w->_run();
        QVERIFY(run.w->_worker->wait(RUN_TIMEOUT_MS));

        QVERIFY(QTest::qWaitFor([&] { return run.w->btn_run->isEnabled(); }, RUN_TIMEOUT_MS));
        QVERIFY(run.w->status->currentMessage().startsWith(i18n::tr(status).section(u'{', 0, 0)));
        QTEST(run.w->table->rowCount(), "rows");
        QVERIFY(run.w->console->hasQueued());

        QVERIFY(run.waitForEnd());
        const QStringList lines = consoleLines(run.w);
        QCOMPARE(lines.size(), 30000 + tail.size());
        QCOMPARE(lines.mid(29998), (QStringList{"29999", "30000"} + tail));
    }

    // ---- the elapsed time ----

    // Shown at the right of the status bar only while a run is active, counting whole seconds on the
    // clock it is given and changing on each second; no sleeping.
    void elapsedClock()
    {
        Run run;
        qint64 now = 5000;
        run.w->lbl_elapsed->setClock([&now] { return now; });
        run.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*run.w));
        QVERIFY(run.w->lbl_elapsed->isHidden());
        QCOMPARE(run.w->lbl_elapsed->parentWidget(), run.w->status);

        run.useTool("elsko-wait");
        run.w->_run();
        QVERIFY(run.w->lbl_elapsed->isVisible());
        QCOMPARE(run.w->lbl_elapsed->text(), QStringLiteral("0:00"));
        QCOMPARE(run.w->lbl_elapsed->timer()->interval(), 1000);
        QVERIFY(run.w->lbl_elapsed->isCounting());
        QTRY_VERIFY(run.w->lbl_elapsed->geometry().right() > run.w->status->width() - 40);
        QCOMPARE(run.w->lbl_elapsed->toolTip(), i18n::tr("tip_elapsed"));
        QCOMPARE(run.w->lbl_elapsed->accessibleName(), i18n::tr("tip_elapsed"));

        const struct {
            qint64 at;
            const char *text;
            int next;
        } ticks[] = {{5999, "0:00", 1},  {6000, "0:01", 1000},  {6250, "0:01", 750},
                     {64999, "0:59", 1}, {65000, "1:00", 1000}, {5000 + 754321, "12:34", 679}};
        for (const auto &t : ticks) {
            now = t.at;
            run.w->lbl_elapsed->tick();
            QCOMPARE(run.w->lbl_elapsed->text(), QString::fromLatin1(t.text));
            QCOMPARE(run.w->lbl_elapsed->timer()->interval(), t.next);
        }
        // The timer is what ticks: fired by hand, it shows the clock's time.
        now = 5000 + 3000;
        QMetaObject::invokeMethod(const_cast<QTimer *>(run.w->lbl_elapsed->timer()), "timeout");
        QCOMPARE(run.w->lbl_elapsed->text(), QStringLiteral("0:03"));

        // The status texts of the run stay where they were.
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_calc"));
        run.release("0");
        QVERIFY(run.waitForEnd());
        QVERIFY(run.w->lbl_elapsed->isHidden());
        QVERIFY(!run.w->lbl_elapsed->isCounting());

        // The next run counts from its own start.
        now = 100000;
        QFile::remove(run.out + QStringLiteral(".go"));
        run.w->_run();
        QCOMPARE(run.w->lbl_elapsed->text(), QStringLiteral("0:00"));
        QVERIFY(run.w->lbl_elapsed->isVisible());
        run.w->stop_btn->click();
        QVERIFY(run.waitForEnd());
        QVERIFY(run.w->lbl_elapsed->isHidden());
    }
};

QTEST_MAIN(TestRunLifecycle)
#include "tst_run_lifecycle.moc"
