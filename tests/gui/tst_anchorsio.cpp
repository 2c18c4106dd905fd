// Loading and saving the anchors file through the window: dialogs, rows, engine list, status and boxes.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using Kind = ScriptedDialogs::Kind;
using Box = Dialogs::Box;

namespace {

// What one row shows: tick, selected text and Elo text.
QString rowState(const AnchorRow *row)
{
    // A ticked row with Alpha at 2900 gives "on|Alpha|2900". The Elo part is the field's raw text,
    // so a value that is not a number still appears here exactly as typed.
    return QStringLiteral("%1|%2|%3")
        .arg(row->chk->isChecked() ? "on" : "off", row->combo->currentText(), row->elo_edit->text());
}
QStringList rowStates(TestWindow &w)
{
    QStringList out;
    for (const AnchorRow *row : w->anchor_rows) out << rowState(row);
    return out;
}
// The state of a cleared row: unticked, the placeholder entry chosen, no Elo. It is a function
// rather than a constant so that the placeholder is looked up in the language current at the call.
QString off() { return "off|" + i18n::tr("no_engine_item") + "|"; }

} // namespace

// Each test builds its own window and reads back what the user would see, with ScriptedDialogs
// standing in for real dialogs. A path queued in fileAnswers answers a file dialog, and a dialog
// with nothing queued counts as cancelled. Some tests go through the buttons or the dialog
// methods, others hand a path straight to _parse_load_anchors to test the reading alone.
class TestAnchorsIo : public QObject {
    Q_OBJECT

private slots:
    void saveThenLoadRoundTrip()
    {
        QTemporaryDir dir;
        TestWindow w;
        w.field("pgn")->setText(dir.path() + "/games.pgn");
        w->_set_engines({"Alpha", "Beta", "Gamma"});
        // set_anchor ticks the row as well as filling it, which is why these rows are saved
        // without touching chk.
        w->anchor_rows[0]->set_anchor("Alpha", 2900);
        w->anchor_rows[1]->set_anchor("Beta", 0);
        w->anchor_rows[1]->elo_edit->setText("abc"); // ticked but yields nothing
        w->anchor_rows[2]->set_anchor("Gamma", -12);
        // The old content is longer than the new (34 bytes against 27), so a save that wrote over
        // the start without cutting the rest would leave a tail behind and fail the byte
        // comparison.
        const QString path = writeFile(dir.filePath("mine.csv"), "an older and much longer file\n\n\n\n\n");

        w.dialogs->fileAnswers << path;
        w->_btn_save_csv->click();
        // The exact format: quoted name, comma, one blank, plain integer, a bare newline. Beta is
        // left out because its Elo text is not a number, so the status message counts 2, not 3.
        QCOMPARE(readBytes(path), QByteArray("\"Alpha\", 2900\n\"Gamma\", -12\n"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_saved", {{"n", 2}, {"file", "mine.csv"}}));
        QCOMPARE(w.dialogs->messageCount(), 0);

        // The rows are emptied first, so whatever they show afterwards must come from the file.
        w->_clear_anchors();
        w.dialogs->fileAnswers << path;
        w->_btn_csv->click();
        QCOMPARE(w.dialogs->messageCount(), 0);
        // Loaded anchors fill the rows from the top without gaps: Gamma was saved from the third
        // row and comes back in the second.
        QStringList expected{"on|Alpha|2900", "on|Gamma|-12"};
        while (expected.size() < MAX_ANCHORS) expected << off();
        QCOMPARE(rowStates(w), expected);
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_loaded", {{"n", 2}, {"file", "mine.csv"}}));
        // Beta is not in the file, so its presence shows that loading adds to the engine list
        // instead of replacing it.
        QCOMPARE(w->_engines, (QStringList{"Alpha", "Beta", "Gamma"}));
    }

    void loadTwelveAnchorsFromFixture()
    {
        TestWindow w;
        // Komodo is also in the fixture and Zed is not, so the merge has one duplicate to drop and
        // one name to keep.
        w->_set_engines({"Komodo", "Zed"});
        // A marker value: loading anchors extends the list but must leave this count and the label
        // beside it as they were.
        w->_last_n_engines = 2;
        const QString labelBefore = w->lbl_engines->text();

        w->_parse_load_anchors(KELLMARK_FIXTURES "/anchors/twelve.csv");

        QCOMPARE(w.dialogs->messageCount(), 0);
        // The names beyond the tenth join the list too; code-point order puts "arasan" after "Zed".
        const QStringList engines{"Berserk", "Caissa", "Ethereal",  "Igel",  "Koivisto", "Komodo",
                                  "Minic",   "Seer",   "Stockfish", "Zappa", "Zed",      "arasan"};
        // Twelve names: nine different ones in the ten rows, Zappa and arasan from the two anchors
        // that find no row, and Zed from before.
        QCOMPARE(w->_engines, engines);
        for (const AnchorRow *row : w->anchor_rows) QCOMPARE(engineChoices(row), engines);
        // Rows follow the file's order, not the sorted list. Stockfish appears twice with
        // different values because repeated names are not merged, and the eleventh and twelfth
        // anchors are dropped.
        QCOMPARE(rowStates(w), (QStringList{"on|Stockfish|3500", "on|Komodo|3400", "on|Stockfish|3450",
                                            "on|Berserk|3300", "on|Ethereal|3250", "on|Igel|3100", "on|Koivisto|3150",
                                            "on|Minic|2900", "on|Seer|3000", "on|Caissa|3200"}));
        // The message counts the anchors read from the file, 12, although only ten fit in the
        // rows.
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_loaded", {{"n", 12}, {"file", "twelve.csv"}}));
        QCOMPARE(w->_last_n_engines, 2);
        QCOMPARE(w->lbl_engines->text(), labelBefore);
    }

    void rowsWithoutAnchorAreClearedAndEmptyNameIsPlaced()
    {
        QTemporaryDir dir;
        TestWindow w;
        w->_set_engines({"Alpha", "Beta"});
        // One complete anchor and one bare tick, both below the two rows the file will fill.
        // Loading has to reset each of them, or old anchors would mix with the loaded ones.
        w->anchor_rows[4]->set_anchor("Beta", 2000);
        w->anchor_rows[7]->chk->setChecked(true);
        // The second line has nothing before its comma, which reads as an anchor with an empty
        // name and Elo 2900, not as an error.
        const QString path = writeFile(dir.filePath("a.csv"), "\"Alpha\", 1\n, 2900\n");

        w->_parse_load_anchors(path);

        // The empty name joins the list like any other and sorts first.
        QCOMPARE(w->_engines, (QStringList{"", "Alpha", "Beta"}));
        QStringList expected{"on|Alpha|1", "on||2900"};
        while (expected.size() < MAX_ANCHORS) expected << off();
        QCOMPARE(rowStates(w), expected);
        // The row is ticked and its Elo is valid, but an empty engine name makes it yield no
        // anchor. What is placed in the rows can therefore be more than what _get_anchors returns.
        QVERIFY(!w->anchor_rows[1]->get_anchor());
        QCOMPARE(w->_get_anchors(), (AnchorList{{"Alpha", 1}}));
    }

    void failingLoadChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // written to the file, unless the path is special
        QTest::addColumn<QString>("special");    // "dir": the path is a folder; "missing": no such file
        QTest::addColumn<QString>("error");      // the box's text when the content is at fault

        // Two valid lines come before the bad one, so a loader that applied lines as it read them
        // would leave Newbie behind. Line numbers in the message count from 1.
        QTest::newRow("bad Elo after good lines") << QByteArray("\"Newbie\", 2900\n\"Other\", 1\n\"X\", abc\n")
                                                  << QString() << "line 3: Elo \"abc\" is not a number";
        // Without a leading # the header is read as data, and its second field "elo" fails as a
        // number.
        QTest::newRow("header without #")
            << QByteArray("name, elo\n\"Newbie\", 1\n") << QString() << "line 1: Elo \"elo\" is not a number";
        // After the blank the quotes count as part of the value instead of enclosing it. The
        // message adds its own pair, hence the doubled quotes.
        QTest::newRow("quoted Elo after a blank")
            << QByteArray("\"Newbie\", \"2900\"\n") << QString() << "line 1: Elo \"\"2900\"\" is not a number";
        // A text that Qt's number conversion can read as a double may still be no usable Elo, so
        // infinity has to be refused explicitly.
        QTest::newRow("infinity") << QByteArray("\"Newbie\", inf\n") << QString()
                                  << "line 1: Elo \"inf\" is not a number";
        // For paths that cannot be read the error column stays empty, which tells the test to
        // check the message loosely.
        QTest::newRow("a directory") << QByteArray() << "dir" << QString();
        QTest::newRow("missing file") << QByteArray() << "missing" << QString();
    }
    void failingLoadChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, special);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QString path = dir.filePath("anchors.csv");
        // The folder is created under the very name of the CSV file. For "missing" neither branch
        // runs and the path stays unused.
        if (special == "dir")
            QVERIFY(QDir().mkpath(path));
        else if (special.isEmpty())
            writeFile(path, content);

        TestWindow w;
        w->_set_engines({"Alpha"});
        w->anchor_rows[0]->set_anchor("Alpha", 2900);
        // A tick without an engine is something a successful load would clear, so it reveals a
        // load that reset the rows before failing.
        w->anchor_rows[1]->chk->setChecked(true);
        w->status->showMessage("before");
        const QStringList rows = rowStates(w);

        w.dialogs->fileAnswers << path;
        w->_load_anchors_csv();

        QCOMPARE(w.dialogs->messageCount(), 1);
        const ScriptedDialogs::Request box = w.dialogs->lastMessage();
        QCOMPARE(box.box, Box::Critical);
        QCOMPARE(box.caption, i18n::tr("dlg_anchor_csv_err"));
        // The wording of a failed open is not fixed here. It must only say something, and must not
        // look like a complaint about a line of the content.
        if (error.isEmpty()) {
            QVERIFY(!box.text.isEmpty());
            QVERIFY2(!box.text.startsWith("line "), qPrintable(box.text));
        } else {
            QCOMPARE(box.text, error);
        }
        QCOMPARE(rowStates(w), rows);
        // Neither the list nor a row's choices may have gained Newbie or Other from the lines
        // before the fault.
        QCOMPARE(w->_engines, QStringList{"Alpha"});
        QCOMPARE(engineChoices(w->anchor_rows[3]), QStringList{"Alpha"});
        QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
    }

    void fileWithoutAnchors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        // Covers CRLF endings, a line of blanks only, and a comment indented by a tab. None of
        // them is an error.
        QTest::newRow("only blank and comment lines") << QByteArray("# name, elo\r\n\r\n   \n\t# more\n");
        // The comma in the second line lies inside quotes and does not separate, so both lines
        // have one field. Such lines are skipped, unlike a line whose Elo is wrong.
        QTest::newRow("only one-field lines") << QByteArray("Alpha\n\"Beta, 2900\"\n");
    }
    void fileWithoutAnchors()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("anchors.csv"), content);
        TestWindow w;
        w->_set_engines({"Alpha"});
        w->anchor_rows[2]->set_anchor("Alpha", 1);
        w->status->showMessage("before");
        const QStringList rows = rowStates(w);

        w->_parse_load_anchors(path);

        QCOMPARE(w.dialogs->messageCount(), 1);
        // Nothing to load is reported as information, not as a critical error, yet it leaves rows,
        // list and status as untouched as a failure does.
        QCOMPARE(w.dialogs->lastMessage().box, Box::Information);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_empty"));
        QCOMPARE(w.dialogs->lastMessage().text, i18n::tr("dlg_no_anchors"));
        QCOMPARE(rowStates(w), rows);
        QCOMPARE(w->_engines, QStringList{"Alpha"});
        QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
    }

    void saveWithoutAnchorShowsNoDialog_data()
    {
        QTest::addColumn<QString>("row"); // what row 1 holds: nothing ticked, or ticked but incomplete
        QTest::newRow("all unticked") << "unticked";
        QTest::newRow("ticked without engine") << "no engine";
        QTest::newRow("ticked without numeric Elo") << "no elo";
    }
    void saveWithoutAnchorShowsNoDialog()
    {
        QFETCH(QString, row);
        TestWindow w;
        w->_set_engines({"Alpha"});
        AnchorRow *first = w->anchor_rows[0];
        // The comma operator keeps both steps under the one if. The engine choice is left alone,
        // so the row has a tick and a number but no engine.
        if (row == "no engine") first->chk->setChecked(true), first->elo_edit->setText("2900");
        // set_anchor ticks the row and picks the engine, then its Elo is overwritten. "2,900" is
        // not accepted as a number, so the thousands separator makes the row incomplete.
        if (row == "no elo") first->set_anchor("Alpha", 0), first->elo_edit->setText("2,900");
        // Queued so that a save dialog, if one wrongly opened, would get a path and the write
        // would show in the last check.
        w.dialogs->fileAnswers << "/tmp/never-written.csv";

        w->_save_anchors();

        // requests holds file dialogs and boxes alike, so a count of 1 leaves room for the
        // information box and no file dialog.
        QCOMPARE(w.dialogs->requests.size(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Box::Information);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_no_anchor_save"));
        QCOMPARE(w.dialogs->lastMessage().text, i18n::tr("dlg_no_anchor_save_d"));
        QVERIFY(!QFileInfo::exists("/tmp/never-written.csv"));
    }

    void failedSaveKeepsWhatWasThere_data()
    {
        QTest::addColumn<QString>("target");
        // Here the target itself is an existing folder, while the next row has a parent folder
        // that does not exist.
        QTest::newRow("a directory") << "taken.csv";
        QTest::newRow("into a missing folder") << "missing/anchors.csv";
    }
    void failedSaveKeepsWhatWasThere()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        // The directory in the way holds a file, which must survive the attempt.
        const QString inside = writeFile(dir.filePath("taken.csv/keep.txt"), "kept\n");
        TestWindow w;
        w->_set_engines({"Alpha"});
        w->anchor_rows[0]->set_anchor("Alpha", 2900);
        w->status->showMessage("before");

        w.dialogs->fileAnswers << dir.filePath(target);
        w->_save_anchors();

        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Box::Critical);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_save_err"));
        QVERIFY(!w.dialogs->lastMessage().text.isEmpty());
        QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
        // These checks run for both targets: the folder is not replaced by a file, its content
        // survives, and the missing parent is not created on the way.
        QVERIFY(QFileInfo(dir.filePath("taken.csv")).isDir());
        QCOMPARE(readBytes(inside), QByteArray("kept\n"));
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    }

    void dialogsStartBesideThePgn_data()
    {
        QTest::addColumn<QString>("pgn");
        QTest::addColumn<QString>("loadDir");
        QTest::addColumn<QString>("saveProposal");
        // With no PGN path the load folder is empty and the proposal is a bare name, with no "."
        // or "/" put in front.
        QTest::newRow("empty PGN field") << ""
                                         << ""
                                         << "anchors.csv";
        // The blanks and the tab around the path are stripped before its folder is taken.
        QTest::newRow("blanks around the path") << "  /data/games/match.pgn \t"
                                                << "/data/games"
                                                << "/data/games/anchors.csv";
        QTest::newRow("bare file name") << "match.pgn"
                                        << ""
                                        << "anchors.csv";
        // At the root the folder is already "/", so joining must not produce "//anchors.csv".
        QTest::newRow("file at the root") << "/match.pgn"
                                          << "/"
                                          << "/anchors.csv";
    }
    void dialogsStartBesideThePgn()
    {
        QFETCH(QString, pgn);
        QFETCH(QString, loadDir);
        QFETCH(QString, saveProposal);
        TestWindow w;
        w.field("pgn")->setText(pgn);
        w->_set_engines({"Alpha"});
        w->anchor_rows[0]->set_anchor("Alpha", 2900);
        w->status->showMessage("before");
        const QStringList rows = rowStates(w);

        // Both dialogs are cancelled: nothing may follow.
        w->_btn_csv->click();
        w->_btn_save_csv->click();

        // Two requests and no more: a cancelled dialog is not followed by a box. They are recorded
        // in the order of the clicks, open first.
        QCOMPARE(w.dialogs->requests.size(), 2);
        const ScriptedDialogs::Request open = w.dialogs->requests.at(0);
        QCOMPARE(open.kind, Kind::Open);
        QCOMPARE(open.caption, i18n::tr("dlg_load_csv"));
        QCOMPARE(open.dir, loadDir);
        // Compared with a literal, unlike the captions, because the filter text does not go
        // through the catalogue.
        QCOMPARE(open.filter, QStringLiteral("CSV (*.csv);;Tous (*.*)"));
        const ScriptedDialogs::Request save = w.dialogs->requests.at(1);
        QCOMPARE(save.kind, Kind::Save);
        QCOMPARE(save.caption, i18n::tr("dlg_save_anchors"));
        QCOMPARE(save.dir, saveProposal);
        QCOMPARE(save.filter, QStringLiteral("CSV (*.csv)"));
        QCOMPARE(rowStates(w), rows);
        QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
    }

    void loadUsesTheListAsTheDialogLeftIt()
    {
        // A run may finish while the open dialog is up and replace the engine list.
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("anchors.csv"), "\"Alpha\", 2900\n\"Zeta\", 2800\n");
        TestWindow w;
        w->_set_engines({"Old"});
        // during runs while the dialog is open, so the engine list changes between the request and
        // its answer.
        w.dialogs->during = [&w](const ScriptedDialogs::Request &) { w->_set_engines({"Zeta", "Mid"}); };
        w.dialogs->fileAnswers << path;

        w->_load_anchors_csv();

        // Old is gone and Mid is present, so the merge used the list as it stood after the dialog.
        // A copy taken before opening it would give Alpha, Old, Zeta.
        QCOMPARE(w->_engines, (QStringList{"Alpha", "Mid", "Zeta"}));
        QCOMPARE(engineChoices(w->anchor_rows[9]), (QStringList{"Alpha", "Mid", "Zeta"}));
        QCOMPARE(rowState(w->anchor_rows[1]), QStringLiteral("on|Zeta|2800"));
    }
};

// QTEST_MAIN creates the application object that widgets need before any test runs. The moc
// include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAnchorsIo)
#include "tst_anchorsio.moc"
