// Follow with real runs of a stand-in calculator and a clock the test turns: a PGN appended in steps is
// rated without a click, one run at a time and five seconds apart, and one written without rest within
// the longest wait; new engines join the lists; a refused, failed or stopped run, or a PGN replaced by a
// folder or a pipe, turns Follow off with its message shown once and a status that says so; a missing
// PGN keeps it on.
#include "support/runfixture.h"

#include "anchors/anchorrow.h"
#include "history/historystore.h"
#include "i18n/catalogue.h"
#include "run/pgnfollower.h"
#include "run/runsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

using Box = Dialogs::Box;

namespace {

// The run fixture with the stand-in that ranks the PGN's engines, and the follower on the test's clock.
struct FollowRun : Run {
    qint64 now = 0;

    FollowRun()
    {
        useTool("elsko-follow");
        w->_following().setClock([this] { return now; });
    }
    void appendGame(const char *white, const char *black) const
    {
        QFile file(pgn);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray("\n[White \"") + white + "\"]\n[Black \"" + black + "\"]\n[Result \"1-0\"]\n\n1-0\n");
    }
    // The clock at `t`, then a look at the PGN as the watcher or the poll would make it.
    void tickAt(qint64 t)
    {
        now = t;
        w->_following().tick();
    }
    // How many runs the stand-in has started.
    int runs() const
    {
        const QByteArray lines = readBytes(pgn + QStringLiteral(".runs"));
        return lines == "<unreadable>" ? 0 : int(lines.count('\n'));
    }
    void hold() const { writeFile(pgn + QStringLiteral(".hold"), ""); }
    void letGo() const
    {
        QFile::remove(pgn + QStringLiteral(".hold"));
        writeFile(pgn + QStringLiteral(".go"), "");
    }
    // Follow on, then a game appended and the follower's first looks at the PGN: a run is asked for.
    void followOneGame()
    {
        w->follow_btn->click();
        appendGame("Carl", "A");
        tickAt(0);
        tickAt(1000);
    }
    // While a box is open: another game and two more looks, which must not show the box again.
    void gameWhileBoxesOpen()
    {
        appendGame("Late", "A");
        tickAt(now + 1000);
        tickAt(now + 10000);
    }
    bool active() const { return w->_runs().isActive(); }
    QString followingStatus(const char *key) const { return i18n::tr(key, {{"file", QStringLiteral("games.pgn")}}); }
};

} // namespace

class TestFollow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("fr")); }

    // After Stop in the button row, checkable, in the current language; off at every start, even after
    // a window closed while following.
    void followButton()
    {
        {
            FollowRun run;
            auto *row = qobject_cast<QHBoxLayout *>(run.w->centralWidget()->layout()->itemAt(1)->layout());
            QVERIFY(row);
            QCOMPARE(row->indexOf(run.w->follow_btn), row->indexOf(run.w->stop_btn) + 1);
            QVERIFY(run.w->follow_btn->isCheckable());
            QVERIFY(!run.w->follow_btn->isChecked());
            QVERIFY(!run.w->_following().isOn());
            QCOMPARE(run.w->follow_btn->text(), i18n::tr("btn_follow"));
            QCOMPARE(run.w->follow_btn->toolTip(), i18n::tr("tip_follow"));
            run.w->_set_lang(QStringLiteral("en"));
            QCOMPARE(run.w->follow_btn->text(), QStringLiteral("⟳  Follow"));
            run.w->_set_lang(QStringLiteral("fr"));

            // Pressed in, it looks so.
            const QImage off = run.w->follow_btn->grab().toImage();
            run.w->follow_btn->click();
            QVERIFY(run.w->_following().isOn());
            QVERIFY(run.w->follow_btn->grab().toImage() != off);
            QCOMPARE(run.w->status->currentMessage(), run.followingStatus("status_follow_on"));
            // Turning it on rates nothing: only a change of the PGN does.
            run.tickAt(10000);
            QVERIFY(!run.active());
            QVERIFY(run.w->close());
        }
        TestWindow again(true);
        QVERIFY(!again->follow_btn->isChecked());
        QVERIFY(!again->_following().isOn());
    }

    // A run that Follow starts adds one snapshot to the PGN's history, and a look that finds nothing new
    // adds none.
    void followedRunAddsOneSnapshot()
    {
        FollowRun run;
        history::Store *store = history::Store::of(&*run.w);
        const auto snapshots = [&] {
            const auto h = store->history(run.pgn);
            return h ? int(h->snapshots.size()) : 0;
        };
        run.followOneGame();
        run.tickAt(1100);
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.runs(), 1);
        QTRY_COMPARE(snapshots(), 1);
        QCOMPARE(store->history(run.pgn)->snapshots.front()->entries.size(), size_t(run.w->table->rowCount()));
        run.tickAt(8000);
        run.tickAt(20000);
        QVERIFY(!run.active());
        QCOMPARE(run.runs(), 1);
        deliverPosted();
        QCOMPARE(snapshots(), 1);
        run.w->follow_btn->click();
    }

    // Appends are rated without a click, a quiet second after they are seen; the next run waits five
    // seconds from the previous start, and none starts while one is active. New engines join every
    // row's list in code-point order and the rows keep their selections.
    void ratesAppendsWithoutAClick()
    {
        FollowRun run;
        run.w->_set_engines({QStringLiteral("B"), QStringLiteral("A")});
        AnchorRow *row = run.w->anchor_rows.at(2);
        row->combo->setCurrentText(QStringLiteral("B"));
        run.w->follow_btn->click();

        run.appendGame("Carl", "A");
        run.tickAt(100);
        run.tickAt(1099);
        QVERIFY(!run.active());
        run.tickAt(1100);
        QVERIFY(run.active());
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.runs(), 1);
        QCOMPARE(run.w->table->rowCount(), 3);
        QVERIFY2(run.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", 3}})),
                 qPrintable(run.w->status->currentMessage()));
        // Appended, then the whole list sorted: "B" "A" was the order a rating text gave.
        QCOMPARE(run.w->_engines, (QStringList{"A", "B", "Carl"}));
        QCOMPARE(engineChoices(row), (QStringList{"A", "B", "Carl"}));
        QCOMPARE(row->combo->currentText(), QStringLiteral("B"));
        QVERIFY(run.w->follow_btn->isChecked());

        // Seen at 1500, quiet by 2500, but the previous run started at 1100.
        run.appendGame("Dora", "B");
        run.tickAt(1500);
        run.tickAt(2500);
        run.tickAt(6099);
        QVERIFY(!run.active());
        run.hold();
        run.tickAt(6100);
        QVERIFY(run.active());
        QTRY_COMPARE_WITH_TIMEOUT(run.runs(), 2, RUN_TIMEOUT_MS);

        // A change during the run waits for its end, however long it lasts.
        run.appendGame("Eve", "Carl");
        run.tickAt(6200);
        run.tickAt(60000);
        QCOMPARE(run.runs(), 2);
        // Its end brings the next run at once: the change is quiet and the spacing over.
        run.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(run.runs() == 3 && !run.active(), RUN_TIMEOUT_MS);
        QCOMPARE(run.w->_engines, (QStringList{"A", "B", "Carl", "Dora", "Eve"}));
        QCOMPARE(row->combo->currentText(), QStringLiteral("B"));
        QCOMPARE(run.w.dialogs->messageCount(), 0);
        // Nothing changed since: nothing more.
        run.tickAt(90000);
        QVERIFY(!run.active());
        QCOMPARE(run.runs(), 3);
    }

    // A tournament that writes a game every 50 ms never leaves the file a quiet second: the run starts
    // 30 s after the first change all the same, while the writes go on, and ranks the engines of the
    // games written by then.
    void ratesAFileWrittenWithoutRest()
    {
        FollowRun run;
        run.w->follow_btn->click();
        qint64 t = 0;
        int games = 0;
        while (!run.active() && t <= follow::LONGEST_WAIT_MS + 1000) {
            t += 50;
            const QByteArray white = "E" + QByteArray::number(++games);
            run.appendGame(white.constData(), "A");
            run.tickAt(t);
        }
        QVERIFY(run.active());
        QCOMPARE(t, 50 + follow::LONGEST_WAIT_MS);
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.runs(), 1);
        // The two engines the PGN began with, and one for each game appended.
        QCOMPARE(run.w->table->rowCount(), 2 + games);
        QVERIFY(run.w->follow_btn->isChecked());
    }

    // A run the checks refuse turns Follow off; its warning shows once, even when the watcher or the
    // poll looks again while the box is open.
    void refusedRunTurnsFollowOff_data()
    {
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("title");
        QTest::newRow("no calculator") << "no calculator"
                                       << "dlg_elsko_missing";
        QTest::newRow("single anchor") << "single anchor"
                                       << "dlg_anchor_min";
        QTest::newRow("incomplete anchors") << "incomplete anchors"
                                            << "dlg_anchor_unset";
    }
    void refusedRunTurnsFollowOff()
    {
        QFETCH(QString, inputs);
        QFETCH(QString, title);
        FollowRun run;
        if (inputs == QStringLiteral("no calculator")) run.field("elsko")->clear();
        if (inputs != QStringLiteral("no calculator")) run.setAnchor(0, QStringLiteral("Alpha"), 3000);
        if (inputs == QStringLiteral("incomplete anchors")) {
            run.setAnchor(1, QStringLiteral("Beta One"), 2000);
            run.setAnchor(2, QStringLiteral("Gamma"), 2500);
            run.w->anchor_rows.at(2)->elo_edit->clear();
        }
        run.w.dialogs->during = [&run](const ScriptedDialogs::Request &) { run.gameWhileBoxesOpen(); };
        run.followOneGame();

        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(run.w.dialogs->lastMessage().caption, i18n::tr(title.toLatin1().constData()));
        QCOMPARE(run.w.dialogs->lastMessage().box, Box::Warning);
        QVERIFY(!run.w->follow_btn->isChecked());
        QVERIFY(!run.w->_following().isOn());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_follow_refused"));
        run.appendGame("Dora", "A");
        run.tickAt(30000);
        run.tickAt(40000);
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QVERIFY(!run.active());
        QCOMPARE(run.runs(), 0);
    }

    // A PGN replaced by something that is no file turns Follow off: the box says what stands at the path,
    // once, and the status no longer says that the file is followed. Follow cannot be turned on over it.
    void pgnReplacedByNoFileTurnsFollowOff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::newRow("a folder") << "folder"
                                  << "dlg_pgn_folder_d";
        QTest::newRow("a FIFO") << "fifo"
                                << "dlg_pgn_fifo_d";
        QTest::newRow("a link to a device") << "device"
                                            << "dlg_pgn_special_d";
    }
    void pgnReplacedByNoFileTurnsFollowOff()
    {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        FollowRun run;
        run.w->follow_btn->click();
        QVERIFY(QFile::remove(run.pgn));
        if (kind == "folder") QVERIFY(QDir().mkdir(run.pgn));
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(run.pgn).constData(), 0600), 0);
        if (kind == "device") QVERIFY(QFile::link(QStringLiteral("/dev/null"), run.pgn));
        run.w.dialogs->during = [&run](const ScriptedDialogs::Request &) {
            run.tickAt(run.now + 1000);
            run.tickAt(run.now + 10000);
        };
        run.tickAt(1000);
        run.tickAt(2000);

        QCOMPARE(run.w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = run.w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Warning);
        QCOMPARE(box.caption, i18n::tr("dlg_not_pgn"));
        const QByteArray key = body.toLatin1();
        QCOMPARE(box.text, i18n::tr(key.constData(), {{"path", run.pgn}}));
        QVERIFY(!run.w->follow_btn->isChecked());
        QVERIFY(!run.w->_following().isOn());
        const QString off = i18n::tr("status_follow_off",
                                     {{"msg", i18n::tr(key.constData(), {{"path", QStringLiteral("games.pgn")}})}});
        QCOMPARE(run.w->status->currentMessage(), off);
        run.tickAt(30000);
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(run.runs(), 0);

        // Turned on again over it: off at once, the status saying why, no box.
        run.w->status->clearMessage();
        run.w->follow_btn->click();
        QVERIFY(!run.w->follow_btn->isChecked());
        QVERIFY(!run.w->_following().isOn());
        QCOMPARE(run.w->status->currentMessage(), off);
        QCOMPARE(run.w.dialogs->messageCount(), 1);
    }

    // A run that fails turns Follow off before its error shows, once; the ranking on show stays.
    void failedRunTurnsFollowOff()
    {
        FollowRun run;
        run.w->_display(QStringLiteral("   1 Kept : 2900.0 1.0 2 50%\n"));
        run.useTool("elsko-exit2");
        run.w.dialogs->during = [&run](const ScriptedDialogs::Request &) {
            QVERIFY(!run.w->follow_btn->isChecked());
            run.gameWhileBoxesOpen();
        };
        run.followOneGame();
        QVERIFY(run.active());
        QPointer<ElskoWorker> worker = run.w->_worker;
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w.dialogs->messageCount(), 1);
        QCOMPARE(run.w.dialogs->lastMessage().caption, i18n::tr("dlg_elsko_err"));
        QVERIFY(!run.w->follow_btn->isChecked());
        QCOMPARE(run.w->_worker, worker.data());
        QCOMPARE(run.w->table->rowCount(), 1);
        QCOMPARE(run.w->table->item(0, 1)->text(), QStringLiteral("Kept"));
    }

    // Stop while following ends the run and Follow; later appends start nothing.
    void stopEndsFollowing()
    {
        FollowRun run;
        run.hold();
        run.followOneGame();
        QVERIFY(run.active());
        QTRY_COMPARE_WITH_TIMEOUT(run.runs(), 1, RUN_TIMEOUT_MS);
        run.w->stop_btn->click();
        QVERIFY(!run.w->follow_btn->isChecked());
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("status_stopped"));
        run.appendGame("Dora", "A");
        run.tickAt(10000);
        run.tickAt(20000);
        QVERIFY(!run.active());
        QCOMPARE(run.runs(), 1);
        QCOMPARE(run.w.dialogs->messageCount(), 0);
    }

    // A PGN that disappears keeps Follow on and the status says so; when it is back, following resumes.
    void missingPgnKeepsFollowing()
    {
        FollowRun run;
        run.w->follow_btn->click();
        const QString away = run.pgn + QStringLiteral(".away");
        QVERIFY(QFile::rename(run.pgn, away));
        run.tickAt(2000);
        run.tickAt(4000);
        QCOMPARE(run.w->status->currentMessage(), run.followingStatus("status_follow_missing"));
        QVERIFY(run.w->follow_btn->isChecked());
        QVERIFY(!run.active());
        QCOMPARE(run.w.dialogs->messageCount(), 0);

        QVERIFY(QFile::rename(away, run.pgn));
        run.appendGame("Carl", "A");
        run.tickAt(6000);
        QCOMPARE(run.w->status->currentMessage(), run.followingStatus("status_follow_on"));
        QVERIFY(!run.active());
        run.tickAt(7000);
        QVERIFY(run.active());
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.runs(), 1);
        QCOMPARE(run.w->table->rowCount(), 3);
        QVERIFY(run.w->follow_btn->isChecked());

        // An empty PGN field: nothing to wait for by name.
        run.field("pgn")->clear();
        run.tickAt(20000);
        QCOMPARE(run.w->status->currentMessage(), i18n::tr("dlg_pgn_missing_d"));
        QVERIFY(run.w->follow_btn->isChecked());
        QVERIFY(!run.active());
    }
};

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
