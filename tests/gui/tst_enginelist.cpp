// The engine list on the real window: the PGN load with its warning and error boxes, the silent
// rating-text harvest, and what the label and the anchor rows show afterwards.
#include "anchors/anchorrow.h"
#include "common/fileidentity.h"
#include "i18n/catalogue.h"
#include "inputs/enginenames.h"
#include "support/testwindow.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <unistd.h>

namespace {

// Types the path, presses the button and runs the event loop until the window reports no load in
// progress, so callers can check the outcome at once. The wait works only because the press has
// already marked the load as running by the time click returns. QVERIFY leaves just this helper:
// after a timeout the caller still carries on with its own checks and clean-up.
void loadPgn(TestWindow &w, const QString &path)
{
    w->_fle.value(QStringLiteral("pgn"))->setText(path);
    w->_btn_pgn->click();
    // The names are read on a worker.
    QVERIFY(QTest::qWaitFor([&w] { return !w->_loading_engines(); }, 60000));
}

// What a failed or refused load must leave as it was.
struct Snapshot {
    // Copies the values out, so later changes to the window do not reach the snapshot. The rows
    // are sampled through the first one only.
    explicit Snapshot(TestWindow &w)
        : engines(w->_engines)
        , label(w->lbl_engines->text())
        , style(w->lbl_engines->styleSheet())
        , status(w->status->currentMessage())
        , count(w->_last_n_engines)
        , rowChoices(engineChoices(w->anchor_rows[0]))
    {
    }
    // A field added to the struct has to be compared here as well, or a change in it would go
    // unnoticed by the tests that rely on Snapshot.
    bool operator==(const Snapshot &o) const
    {
        return engines == o.engines && label == o.label && style == o.style && status == o.status && count == o.count &&
               rowChoices == o.rowChoices;
    }
    QStringList engines;
    QString label, style, status;
    // The window keeps this number beside the list itself, so the two are compared separately.
    int count;
    QStringList rowChoices;
};
} // namespace

// Each test builds its own TestWindow, whose scripted dialogs record message boxes instead of
// waiting for a user. The pass hook and the current language are shared by the whole process, so a
// test that changes one has to put it back before the next test runs.
class TestEngineList : public QObject {
    Q_OBJECT

private slots:
    // The names are read on a worker, held here between its passes (the identity hook runs there): the
    // window goes on answering, the button offers to stop, the status names the file, and the list is
    // never half built. A second press or closing the window stops the read and leaves the list as it
    // was; a read let through sets it whole.
    void loadOffTheGuiThread_data()
    {
        QTest::addColumn<QString>("then"); // "let through", "press again", "close", "switch language"
        QTest::newRow("let through") << "let through";
        QTest::newRow("a second press stops it") << "press again";
        QTest::newRow("closing the window stops it") << "close";
        QTest::newRow("a language switch keeps it going") << "switch language";
    }
    void loadOffTheGuiThread()
    {
        QFETCH(QString, then);
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"), "[White \"New A\"]\n[Black \"New B\"]\n");
        TestWindow w;
        w->show();
        // A known earlier list makes "left alone" distinguishable from both "emptied" and
        // "replaced".
        w->_set_engines({"Before"});
        w->_fle.value(QStringLiteral("pgn"))->setText(pgn);
        // One semaphore for each direction: the worker reports through the first that it has
        // arrived, then blocks on the second until the test lets it go.
        QSemaphore reached;
        QSemaphore release;
        // Runs on the worker's thread and captures the semaphores by reference, so it must not
        // outlive this function.
        fileidentity::setPassHook([&](const QString &, int) {
            reached.release();
            release.acquire();
        });
        // However the test ends, the worker is let go and the hook taken away.
        const auto letGo = qScopeGuard([&] {
            // The order matters: waiting for the pool before handing out permits would deadlock on
            // a worker still blocked in the hook. A hundred permits also cover further passes. The
            // guard is declared after the window and the semaphores and so is destroyed before
            // them, while the worker may still be using them.
            release.release(100);
            QThreadPool::globalInstance()->waitForDone();
            fileidentity::setPassHook(nullptr);
        });
        w->_btn_pgn->click();
        // Only looks at the permit count without taking one; qWaitFor keeps processing events
        // meanwhile.
        QVERIFY(QTest::qWaitFor([&] { return reached.available() > 0; }, 60000));
        QVERIFY(w->_loading_engines());
        QCOMPARE(w->_btn_pgn->text(), i18n::tr("btn_pgn_engines_stop"));
        // The whole file has been read by the time the worker is held; the status catches up.
        QTRY_COMPARE(w->status->currentMessage(),
                     i18n::tr("status_engines_reading", {{"file", "games.pgn"}, {"pct", 99}}));
        QCOMPARE(w->_engines, QStringList{"Before"});
        // The loop runs meanwhile: a timer fires.
        bool fired = false;
        // A zero timer fires only once control is back in the event loop, so this would fail if
        // the GUI thread were waiting for the held worker.
        QTimer::singleShot(0, &*w, [&fired] { fired = true; });
        QTRY_VERIFY(fired);

        if (then == "press again") w->_btn_pgn->click();
        if (then == "close") w->close();
        if (then == "switch language") {
            // The button is showing the stop text at this moment, and retranslating must render
            // that same state in the new language rather than fall back to the idle text.
            i18n::setCurrentLanguage(QStringLiteral("en"));
            w->_retranslate_ui();
            QCOMPARE(w->_btn_pgn->text(), i18n::tr("btn_pgn_engines_stop"));
        }
        const bool stopped = then == "press again" || then == "close";
        if (stopped) {
            // The worker is still blocked in the hook here, so these checks also show that
            // stopping takes effect at once and does not wait for the read to finish.
            QVERIFY(!w->_loading_engines());
            QCOMPARE(w->_btn_pgn->text(), i18n::tr("btn_pgn_engines"));
        }
        // One permit frees the single pass being held. An uninterrupted load can then finish; a
        // stopped one gets its chance to deliver names it should not.
        release.release();
        QTRY_VERIFY(!w->_loading_engines());
        // Anything a stopped read would still hand over has had its chance to arrive.
        QThreadPool::globalInstance()->waitForDone();
        // Comes after the pool is idle, so that anything the worker posted on its way out is
        // already queued and is handled before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(w.dialogs->messageCount(), 0);
        QCOMPARE(w->_btn_pgn->text(), i18n::tr("btn_pgn_engines"));
        if (stopped) {
            QCOMPARE(w->_engines, QStringList{"Before"});
            QCOMPARE(engineChoices(w->anchor_rows.at(0)), QStringList{"Before"});
            // The status is checked for the second press only; closing has no expected message
            // here.
            if (then == "press again") QCOMPARE(w->status->currentMessage(), i18n::tr("status_engines_stopped"));
        } else {
            QCOMPARE(w->_engines, (QStringList{"New A", "New B"}));
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_engines", {{"n", 2}}));
        }
        // The language outlives this window, so the row that switched it must not pass it on to
        // later tests.
        i18n::setCurrentLanguage(QStringLiteral("fr"));
    }

    void loadFromPgn()
    {
        TestWindow w;
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"),
                                      "[Event \"t\"]\n[White \"EngineB\"]\n[Black \"EngineA\"]\n\n1. e4 1-0\n\n"
                                      "[White \"EngineB\"]\n[Black \"engineA\"]\n[WhiteElo \"3000\"]\n");
        QCOMPARE(w->lbl_engines->styleSheet(), theme::dimEnginesLabelStyle());
        loadPgn(w, "  " + pgn + " "); // the path is trimmed
        QCOMPARE(w.dialogs->messageCount(), 0);
        // Four player tags give three names: EngineB occurs twice and is kept once, while EngineA
        // and engineA differ by case and both stay. The order is by character code, capitals
        // first. The 3000 of WhiteElo must not turn up as a name.
        const QStringList expected = {"EngineA", "EngineB", "engineA"};
        QCOMPARE(w->_engines, expected);
        QCOMPARE(w->_last_n_engines, 3);
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_engines", {{"n", 3}}));
        QCOMPARE(w->lbl_engines->text(), i18n::tr("status_available", {{"n", 3}}));
        QCOMPARE(w->lbl_engines->styleSheet(), theme::goldEnginesLabelStyle());
        for (const AnchorRow *row : w->anchor_rows) {
            // Item 0 of each combo is the "no engine" entry, so engine number i of the list sits
            // at index i + 1.
            QCOMPARE(row->combo->itemText(0), i18n::tr("no_engine_item"));
            QCOMPARE(engineChoices(row), expected);
        }
    }

    void rewrittenWhileReadSaysSo_data()
    {
        QTest::addColumn<QList<int>>("rewriteAfter");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("status");
        // The first read sees First, and the rewrite after pass 0 forces another read, which finds
        // Second. Nothing changes after that one, so the ordinary status is shown.
        QTest::newRow("rewritten once: read again") << QList<int>{0} << QStringList{"Second"} << "status_engines";
        // Here the file changes again after pass 1. The names of that second read are kept and
        // Third is not picked up; the status says the file is changing instead.
        QTest::newRow("rewritten twice: changing")
            << QList<int>{0, 1} << QStringList{"Second"} << "status_engines_changing";
    }

    void rewrittenWhileReadSaysSo()
    {
        // The core's pass hook rewrites the PGN (each version of another size) between the passes.
        QFETCH(QList<int>, rewriteAfter);
        QFETCH(QStringList, expected);
        QFETCH(QString, status);
        TestWindow w;
        QTemporaryDir dir;
        const QString pgn = writeFile(dir.filePath("games.pgn"), "[White \"First\"]\n");
        // The pass number is the index into this list, so rewriteAfter may hold only 0 and 1. With
        // the original, the files are 16, 17 and 18 bytes long, which is what the extra newlines
        // are for.
        const QList<QByteArray> versions = {"[White \"Second\"]\n", "[Black \"Third\"]\n\n\n"};
        fileidentity::setPassHook([&](const QString &, int pass) {
            if (rewriteAfter.contains(pass)) writeFile(pgn, versions.at(pass));
        });
        loadPgn(w, pgn);
        // The hook refers to locals of this test, so it is removed before any check can return
        // early.
        fileidentity::setPassHook(nullptr);
        QCOMPARE(w->_engines, expected);
        QCOMPARE(w->status->currentMessage(), i18n::tr(status.toLatin1().constData(), {{"n", 1}}));
    }

    void longLinesAreCounted()
    {
        TestWindow w;
        QTemporaryDir dir;
        // The first line has about two million NUL bytes after its opening quote and no closing
        // quote. It must give no name and be counted once, and the reader must find its place
        // again so that the next line still yields B.
        const QString pgn =
            writeFile(dir.filePath("games.pgn"), "[White \"" + QByteArray(2 << 20, '\0') + "\n[Black \"B\"]\n");
        loadPgn(w, pgn);
        QCOMPARE(w->_engines, QStringList{"B"});
        QCOMPARE(w->status->currentMessage(),
                 i18n::tr("status_engines", {{"n", 1}}) + u' ' + i18n::tr("status_long_lines", {{"n", 1}}));
    }

    void fixtureThroughTheWindow()
    {
        TestWindow w;
        const QString pgn = QStringLiteral(KELLMARK_FIXTURES "/pgn/edge-cases.pgn");
        loadPgn(w, pgn);
        // The expected names come from a separate reference routine given the whole file as bytes,
        // so the window's result is not compared with itself.
        QCOMPARE(w->_engines, enginenames::pgnNamesReference([&] {
                     QFile f(pgn);
                     f.open(QIODevice::ReadOnly);
                     return f.readAll();
                 }()));
        // Pins the size too, so that both routines failing alike, for instance with empty lists,
        // would not pass.
        QCOMPARE(w->_engines.size(), 13);
        // The empty name counts and is offered, but never yields an anchor.
        QVERIFY(w->_engines.contains(QString()));
        AnchorRow *row = w->anchor_rows[0];
        // The tick, the selection and the Elo are all filled in, which leaves the empty name as
        // the only reason for the row to be dropped.
        row->chk->setChecked(true);
        // The added 1 skips the "no engine" entry: an empty name at position 0 of the list is item
        // 1 of the combo.
        row->combo->setCurrentIndex(1 + int(w->_engines.indexOf(QString())));
        row->elo_edit->setText(QStringLiteral("2900"));
        QVERIFY(w->_get_anchors().isEmpty());
    }

    // A PGN without White or Black tags, or an empty one, empties the list; rows keep tick and Elo text,
    // and a row whose engine stays keeps its selection.
    void reloadReplacesTheList()
    {
        TestWindow w;
        QTemporaryDir dir;
        loadPgn(w, writeFile(dir.filePath("one.pgn"), "[White \"Keep\"]\n[Black \"Gone\"]\n"));
        AnchorRow *keep = w->anchor_rows[0];
        AnchorRow *gone = w->anchor_rows[1];
        // Set after the first load, when both names are among the choices of the combos.
        keep->set_anchor(QStringLiteral("Keep"), 3000);
        gone->set_anchor(QStringLiteral("Gone"), 2900);

        // The lines end in a bare carriage return, which has to count as a line end for the second
        // tag to be found.
        loadPgn(w, writeFile(dir.filePath("two.pgn"), "[White \"Keep\"]\r[Black \"New\"]\r"));
        QCOMPARE(w->_engines, (QStringList{"Keep", "New"}));
        QCOMPARE(keep->combo->currentText(), QStringLiteral("Keep"));
        // Gone is no longer offered, so its row falls back to the "no engine" entry.
        QCOMPARE(gone->combo->currentIndex(), 0);
        QVERIFY(gone->chk->isChecked());
        QCOMPARE(gone->elo_edit->text(), QStringLiteral("2900"));

        // The second round loads an empty file into a list that is already empty and must end in
        // the same state.
        for (const QByteArray &bytes : {QByteArray("[Event \"no players\"]\n1. e4 *\n"), QByteArray()}) {
            loadPgn(w, writeFile(dir.filePath("none.pgn"), bytes));
            QCOMPARE(w.dialogs->messageCount(), 0);
            QVERIFY(w->_engines.isEmpty());
            QCOMPARE(w->_last_n_engines, 0);
            // Only the "no engine" entry is left, so even the row that survived the previous
            // reload loses its selection here.
            QCOMPARE(keep->combo->count(), 1);
            QVERIFY(keep->chk->isChecked());
            QCOMPARE(keep->elo_edit->text(), QStringLiteral("3000"));
            QCOMPARE(w->lbl_engines->text(), i18n::tr("status_available", {{"n", 0}}));
            // Gold marks that a load has finished, not that it found something: it is shown for
            // zero names too.
            QCOMPARE(w->lbl_engines->styleSheet(), theme::goldEnginesLabelStyle());
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_engines", {{"n", 0}}));
        }
    }

    void missingPgnWarns_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty field") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/games.pgn");
        QTest::newRow("a directory") << QStringLiteral("<dir>");
    }

    void missingPgnWarns()
    {
        QFETCH(QString, path);
        TestWindow w;
        QTemporaryDir dir;
        w->_set_engines({"Before"});
        // The data rows are built before the temporary directory exists, so a marker stands in for
        // its path until now.
        if (path == QStringLiteral("<dir>")) path = dir.path();
        w->_fle.value(QStringLiteral("pgn"))->setText(path);
        const Snapshot before(w);
        // Nothing is waited for: the refusal happens within the click, before any worker is
        // involved, and the box is already recorded on the next line.
        w->_btn_pgn->click();
        QCOMPARE(w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = w.dialogs->lastMessage();
        QCOMPARE(box.box, Dialogs::Box::Warning);
        QCOMPARE(box.caption, i18n::tr("dlg_pgn_missing"));
        QCOMPARE(box.text, i18n::tr("dlg_pgn_missing_d"));
        QVERIFY(Snapshot(w) == before);
    }

    // A file that passes the check but cannot be read: the critical box with the system's description.
    void unreadablePgnIsCritical_data()
    {
        QTest::addColumn<QString>("path");
        // On Linux this file can be opened, but reading from its start fails because nothing is
        // mapped at address zero. The error therefore appears during the read, not at the open.
        QTest::newRow("input/output error") << QStringLiteral("/proc/self/mem");
        QTest::newRow("no read permission") << QStringLiteral("<unreadable>");
    }

    void unreadablePgnIsCritical()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (path == QStringLiteral("<unreadable>")) {
            if (geteuid() == 0) QSKIP("permission bits do not stop reads by root");
            path = writeFile(dir.filePath("locked.pgn"), "[White \"X\"]\n");
            // With write permission alone the file still exists and is a regular file, so it gets
            // past the check for a missing one and fails when it is opened for reading.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        TestWindow w;
        w->_set_engines({"Before"});
        w->_fle.value(QStringLiteral("pgn"))->setText(path);
        const Snapshot before(w);
        w->_btn_pgn->click();
        // Unlike a refused path, this failure comes from the worker, so the event loop has to run
        // before the box can be expected.
        QTRY_VERIFY(!w->_loading_engines());
        QCOMPARE(w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = w.dialogs->lastMessage();
        QCOMPARE(box.box, Dialogs::Box::Critical);
        QCOMPARE(box.caption, i18n::tr("dlg_pgn_err"));
        QVERIFY(!box.text.isEmpty());
        // Reading the same path directly gives the expected text, so the test does not depend on
        // the system's wording. The check before it rules out two empty strings agreeing.
        QCOMPARE(box.text, enginenames::pgnNamesFromFile(path).error);
        QVERIFY(Snapshot(w) == before);
    }

    void ratingTextFillsInFileOrder()
    {
        TestWindow w;
        const QString status = w->status->currentMessage();
        w->_load_from_rating_file(QStringLiteral(KELLMARK_FIXTURES "/ratings-names/ranking.txt"));
        // Unlike the PGN load, the harvest neither sorts nor merges: Engine Alpha is listed twice,
        // and the empty name at the end counts towards the 11.
        const QStringList expected = {"Engine Alpha", "Beta",          "Gamma 1.0", "Engine Alpha",
                                      "Delta",        "Arabic Digits", "Tabbed",    "Crlf Name",
                                      "Lone CR",      "After Lone CR", ""};
        QCOMPARE(w->_engines, expected);
        QCOMPARE(w->_last_n_engines, 11);
        QCOMPARE(engineChoices(w->anchor_rows[9]), expected);
        QCOMPARE(w->lbl_engines->text(), i18n::tr("status_available", {{"n", 11}}));
        QCOMPARE(w->lbl_engines->styleSheet(), theme::goldEnginesLabelStyle());
        QCOMPARE(w->status->currentMessage(), status); // this harvest reports nothing
        QCOMPARE(w.dialogs->messageCount(), 0);
    }

    void ratingTextWithoutNamesChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no ranking line") << QStringLiteral("<plain>");
        QTest::newRow("empty file") << QStringLiteral("<empty>");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/rating.txt");
        QTest::newRow("a directory") << QStringLiteral("<dir>");
        QTest::newRow("input/output error") << QStringLiteral("/proc/self/mem");
    }

    void ratingTextWithoutNamesChangesNothing()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (path == QStringLiteral("<plain>")) path = writeFile(dir.filePath("r.txt"), "no ranks here\n# 1 : x\n");
        if (path == QStringLiteral("<empty>")) path = writeFile(dir.filePath("e.txt"), "");
        if (path == QStringLiteral("<dir>")) path = dir.path();
        TestWindow w;
        // The first half uses a window that has loaded nothing, where a fruitless harvest must not
        // turn the label gold or set a count.
        const Snapshot fresh(w);
        w->_load_from_rating_file(path);
        QVERIFY(Snapshot(w) == fresh);
        QCOMPARE(w->lbl_engines->styleSheet(), theme::dimEnginesLabelStyle());

        // The second half repeats it over a filled list, which must survive. A PGN without names
        // empties the list; a rating text without names does not.
        w->_set_engines({"Kept"});
        const Snapshot filled(w);
        w->_load_from_rating_file(path);
        QVERIFY(Snapshot(w) == filled);
        // Covers both harvests, since the dialogs count messages over the life of the window.
        QCOMPARE(w.dialogs->messageCount(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end.
QTEST_MAIN(TestEngineList)
#include "tst_enginelist.moc"
