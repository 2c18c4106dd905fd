// The file panel on the real window: its build, the browse dialogs, and the Elsko detection with real
// files and folders.
#include "i18n/catalogue.h"
#include "inputs/pathfields.h"
#include "support/testwindow.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Reads the window's own map of path fields by key: "pgn", "elsko" or "out_txt". An unknown key
// gives a null pointer, and the callers dereference the result unchecked, so a misspelt key
// crashes the test instead of failing a comparison.
QLineEdit *field(TestWindow &w, const char *key) { return w->_fle.value(QString::fromLatin1(key)); }

// Finds the button by its place, column 2 of the files grid, so the rows must stay 0 for the PGN,
// 1 for Elsko and 2 for the result. Neither the casts nor the grid item are checked for null here;
// build() is the test that pins this layout.
QPushButton *browseButton(TestWindow &w, int row)
{
    auto *grid = qobject_cast<QGridLayout *>(w->_grp_files->layout());
    return qobject_cast<QPushButton *>(grid->itemAtPosition(row, 2)->widget());
}

// Restores the working directory when a test that moved it ends, also on failure.
struct WorkingDir {
    // The old directory is saved in the initialiser, before the body moves away from it.
    explicit WorkingDir(const QString &dir)
        : saved(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    // A failing QCOMPARE or QVERIFY returns from the test function, so a destructor still runs
    // where a plain call at the function's end would be skipped.
    ~WorkingDir() { QDir::setCurrent(saved); }
    QString saved;
};
} // namespace

class TestFilePanel : public QObject {
    Q_OBJECT

private slots:
    void build()
    {
        TestWindow w;
        QCOMPARE(w->_grp_files->title(), i18n::tr("grp_files"));
        QCOMPARE(w->_fle.keys(), (QStringList{"elsko", "out_txt", "pgn"})); // QMap order; rows checked below
        // The three arrays are read in parallel by grid row, so their entries must keep the same
        // order: index 1, for example, pairs "lbl_elsko" with "ph_open" and "elsko".
        const char *labels[] = {"lbl_pgn", "lbl_elsko", "lbl_result"};
        const char *words[] = {"ph_open", "ph_open", "ph_save"};
        const char *keys[] = {"pgn", "elsko", "out_txt"};
        auto *grid = qobject_cast<QGridLayout *>(w->_grp_files->layout());
        QVERIFY(grid);
        QCOMPARE(grid->horizontalSpacing(), 4);
        QCOMPARE(grid->verticalSpacing(), 4);
        QCOMPARE(grid->contentsMargins(), QMargins(8, 12, 8, 6));
        QCOMPARE(w->_file_labels.size(), 3);
        for (int row = 0; row < 3; ++row) {
            QLabel *label = w->_file_labels.at(row);
            QCOMPARE(label->text(), i18n::tr(labels[row]));
            QCOMPARE(grid->itemAtPosition(row, 0)->widget(), label);
            // Tests the one flag only, so a vertical alignment combined with it does not fail the
            // check.
            QVERIFY(grid->itemAtPosition(row, 0)->alignment() & Qt::AlignRight);
            QLineEdit *edit = field(w, keys[row]);
            QCOMPARE(grid->itemAtPosition(row, 1)->widget(), edit);
            QVERIFY(edit->text().isEmpty());
            // Uses the production rule to form the expected text, so this shows only that the
            // right word and label are joined; placeholderRule() checks the rule itself against
            // literal strings.
            QCOMPARE(edit->placeholderText(), pathfields::placeholderText(i18n::tr(words[row]), i18n::tr(labels[row])));
            // One ellipsis character, not three full stops.
            QCOMPARE(browseButton(w, row)->text(), QString(QChar(0x2026)));
            QCOMPARE(browseButton(w, row)->width(), 28);
        }
        QCOMPARE(grid->columnStretch(0), 0);
        // Only the middle column stretches, so a wider window gives its extra width to the text
        // fields.
        QCOMPARE(grid->columnStretch(1), 1);
        QCOMPARE(grid->columnStretch(2), 0);
        QVERIFY(w->chk_white->isChecked());
        QCOMPARE(w->chk_white->text(), i18n::tr("chk_white"));
        QCOMPARE(w->lbl_engines->text(), i18n::tr("lbl_no_engine"));
        QCOMPARE(w->lbl_engines->styleSheet(), theme::dimEnginesLabelStyle());
        // Building ran no detection.
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // The rule the rows trace: strip colons from both ends of the label, lower its case, and put
    // it after the word and one space. Blanks are kept, so "PGN :" becomes "pgn " and the result
    // "Open pgn " ends in a blank.
    void placeholderRule_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pgn, English") << "Open"
                                      << "PGN :"
                                      << "Open pgn ";
        QTest::newRow("elsko, English") << "Open"
                                        << "Elsko exe :"
                                        << "Open elsko exe ";
        QTest::newRow("result, English") << "Save"
                                         << "Result .txt :"
                                         << "Save result .txt ";
        QTest::newRow("pgn, French") << "Ouvrir"
                                     << "PGN :"
                                     << "Ouvrir pgn ";
        // The capital is two bytes in UTF-8, so lowering only ASCII letters would leave it as it
        // is and fail this row.
        QTest::newRow("result, French, accented capital")
            << "Sauvegarder" << QString::fromUtf8("R\xc3\x89sultat .txt :")
            << QString::fromUtf8("Sauvegarder r\xc3\xa9sultat .txt ");
        // The blank after the leading colons survives beside the joining one, hence two blanks
        // after "Open"; the colon inside the label stays.
        QTest::newRow("colons at both ends only") << "Open"
                                                  << ":: A: b ::"
                                                  << "Open  a: b ";
        QTest::newRow("only colons") << "Open"
                                     << ":::"
                                     << "Open ";
    }

    void placeholderRule()
    {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(pathfields::placeholderText(word, label), expected);
    }

    // The caption and filter columns hold catalogue keys, translated in the test. Row and key must
    // name the same field, as the button is found by the first and its text checked by the second.
    void browseDialogs_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::newRow("pgn") << 0 << "pgn" << false << "lbl_pgn"
                             << "filt_pgn";
        QTest::newRow("elsko, captioned like the pgn row") << 1 << "elsko" << false << "lbl_pgn"
                                                           << "filt_exe";
        QTest::newRow("result, a save dialog") << 2 << "out_txt" << true << "lbl_result"
                                               << "filt_txt";
    }

    void browseDialogs()
    {
        QFETCH(int, row);
        QFETCH(QString, key);
        QFETCH(bool, save);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        TestWindow w;
        const auto kind = save ? ScriptedDialogs::Kind::Save : ScriptedDialogs::Kind::Open;

        // Empty PGN field: empty start directory. A cancelled dialog changes nothing.
        browseButton(w, row)->click();
        QCOMPARE(w.dialogs->requests.size(), 1);
        ScriptedDialogs::Request r = w.dialogs->requests.last();
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.caption, i18n::tr(caption));
        QCOMPARE(r.filter, i18n::tr(filter));
        QCOMPARE(r.dir, QString());
        QVERIFY(w->_fle.value(key)->text().isEmpty());

        // The start directory is the folder of the trimmed PGN text, for every row.
        QTemporaryDir dir;
        field(w, "pgn")->setText("  " + dir.path() + "/games.pgn \t");
        // Setting the PGN text has just proposed a result path, blanks included. This known text
        // replaces it, so the result row must show the dialog's answer overwriting a filled field.
        field(w, "out_txt")->setText(QStringLiteral("kept"));
        // No file of this name is created: the field takes the answer whether or not it exists.
        w.dialogs->fileAnswers << dir.path() + "/chosen.file";
        browseButton(w, row)->click();
        r = w.dialogs->requests.last();
        QCOMPARE(r.dir, dir.path());
        QCOMPARE(w->_fle.value(key)->text(), dir.path() + "/chosen.file");
    }

    // Follows the whole chain from one click: the dialog's answer becomes the PGN text, that
    // change runs the detection, and the detection fills the Elsko field, the status and the empty
    // result field.
    void browsingToPgnDetectsElsko()
    {
        TestWindow w;
        QTemporaryDir dir;
        writeFile(dir.filePath("elsko.exe"), "x");
        writeFile(dir.filePath("elsko-win32.exe"), "x");
        const QString pgn = writeFile(dir.filePath("games.pgn"), "");
        w.dialogs->fileAnswers << pgn;
        browseButton(w, 0)->click();
        QCOMPARE(field(w, "pgn")->text(), pgn);
        QCOMPARE(field(w, "elsko")->text(), dir.filePath("elsko-win32.exe"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", "elsko-win32.exe"}}));
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));

        // Choosing the file the field already shows is no change: no detection runs.
        field(w, "elsko")->setText(QStringLiteral("by hand"));
        // QLineEdit emits textChanged only when the text differs, so the same answer again must
        // leave "by hand" standing; a detection would put elsko-win32.exe back.
        w.dialogs->fileAnswers << pgn;
        browseButton(w, 0)->click();
        QCOMPARE(field(w, "elsko")->text(), QStringLiteral("by hand"));
    }

    // An empty expected name means that no candidate is found. The rows fix the order of
    // preference: win64, win32, elsko.exe, then the bare name.
    void detection_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("win64 first") << QStringList{"elsko", "elsko.exe", "elsko-win64.exe", "elsko-win32.exe"}
                                     << QStringList{} << "elsko-win64.exe";
        QTest::newRow("win32 before exe")
            << QStringList{"elsko.exe", "elsko-win32.exe"} << QStringList{} << "elsko-win32.exe";
        QTest::newRow("bare name last") << QStringList{"elsko", "other.exe"} << QStringList{} << "elsko";
        QTest::newRow("a folder named like a candidate is passed over")
            << QStringList{"elsko.exe"} << QStringList{"elsko-win64.exe", "elsko-win32.exe"} << "elsko.exe";
        QTest::newRow("only folders") << QStringList{} << QStringList{"elsko-win64.exe", "elsko"} << QString();
        // Needs a file system that tells case apart; on one that does not, looking up elsko.exe
        // could find Elsko.exe.
        QTest::newRow("names are case-sensitive") << QStringList{"Elsko.exe", "ELSKO"} << QStringList{} << QString();
    }

    // The PGN's path is complete once its editing finishes (Enter here): the candidates beside it fill
    // an empty Elsko field.
    void detection()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        TestWindow w;
        QTemporaryDir dir;
        for (const QString &name : files) writeFile(dir.filePath(name), "x");
        for (const QString &name : folders) QVERIFY(QDir(dir.path()).mkdir(name));
        field(w, "pgn")->setText(writeFile(dir.filePath("games.pgn"), ""));
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        if (expected.isEmpty()) {
            QVERIFY(field(w, "elsko")->text().isEmpty());
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
        } else {
            QCOMPARE(field(w, "elsko")->text(), dir.filePath(expected));
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", expected}}));
        }
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));
    }

    // A detection replaces only what Kellmark put there itself: an empty field, the path it detected
    // last, the bundled calculator. A calculator the user typed or browsed stays, and so does the status.
    void detectionKeepsTheUsersCalculator_data()
    {
        QTest::addColumn<QString>("before"); // the Elsko field's text before the second PGN: "detected",
                                             // "bundled", "typed", "browsed", "blanks" or "" (empty)
        QTest::addColumn<bool>("replaced");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("detected beside the first PGN") << "detected" << true;
        QTest::newRow("the bundled calculator") << "bundled" << true;
        QTest::newRow("typed by the user") << "typed" << false;
        QTest::newRow("browsed by the user") << "browsed" << false;
        QTest::newRow("blanks typed") << "blanks" << false;
    }
    void detectionKeepsTheUsersCalculator()
    {
        QFETCH(QString, before);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString first = writeFile(dir.filePath("first/games.pgn"), "");
        writeFile(dir.filePath("first/elsko"), "x");
        const QString second = writeFile(dir.filePath("second/games.pgn"), "");
        const QString planted = writeFile(dir.filePath("second/elsko.exe"), "x");
        const QString bundled = writeFile(dir.filePath("bin/tools/elsko-ref/elsko-ref"), "x");
        ElskoGUI::setProgramFolder(dir.filePath("bin"));
        TestWindow w;
        QLineEdit *elsko = field(w, "elsko");
        if (before == "detected") {
            w.dialogs->fileAnswers << first;
            browseButton(w, 0)->click();
            QCOMPARE(elsko->text(), dir.filePath("first/elsko"));
        } else if (before == "bundled") {
            elsko->setText(bundled);
        } else if (before == "typed") {
            QTest::keyClicks(elsko, QStringLiteral("/my/elsko"));
        } else if (before == "browsed") {
            w.dialogs->fileAnswers << dir.filePath("first/elsko");
            browseButton(w, 1)->click();
        } else if (before == "blanks") {
            QTest::keyClicks(elsko, QStringLiteral("  "));
        }
        const QString kept = elsko->text();
        w->status->showMessage(QStringLiteral("before"));

        w.dialogs->fileAnswers << second;
        browseButton(w, 0)->click();
        ElskoGUI::setProgramFolder(QString());
        if (replaced) {
            QCOMPARE(elsko->text(), planted);
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", "elsko.exe"}}));
        } else {
            QCOMPARE(elsko->text(), kept);
            QCOMPARE(w->status->currentMessage(), QStringLiteral("before"));
        }
    }

    // A result path proposed for one PGN follows the PGN to another folder; one the user gave stays.
    void resultProposalOnlyIntoEmptyField()
    {
        TestWindow w;
        QTemporaryDir dir;
        const QString a = writeFile(dir.filePath("a.pgn"), "");
        field(w, "out_txt")->setText(QStringLiteral("  "));
        field(w, "pgn")->setText(a);
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("  "));

        field(w, "out_txt")->clear();
        field(w, "pgn")->setText(writeFile(dir.filePath("b.pgn"), ""));
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));

        // The proposal moves with the PGN, so that the previous tournament's rating text is not overwritten.
        QTemporaryDir elsewhere;
        field(w, "pgn")->setText(writeFile(elsewhere.filePath("c.pgn"), ""));
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        QCOMPARE(field(w, "out_txt")->text(), elsewhere.filePath("rating.txt"));

        // A result path the user gave is never changed, not even by a PGN in another folder.
        field(w, "out_txt")->setText(dir.filePath("mine.txt"));
        field(w, "pgn")->setText(a);
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("mine.txt"));
        // And so is one that happens to equal an earlier proposal but not the last one.
        field(w, "out_txt")->setText(dir.filePath("rating.txt"));
        field(w, "pgn")->setText(elsewhere.filePath("c.pgn"));
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));
    }

    // The detection and the dialogs take the folder of the trimmed text, as the run reads the PGN.
    void leadingBlanks()
    {
        TestWindow w;
        QTemporaryDir dir;
        writeFile(dir.filePath("elsko"), "x");
        field(w, "pgn")->setText("  " + writeFile(dir.filePath("games.pgn"), ""));
        QTest::keyClick(field(w, "pgn"), Qt::Key_Return);
        QCOMPARE(field(w, "elsko")->text(), dir.filePath("elsko"));
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));
        browseButton(w, 1)->click();
        QCOMPARE(w.dialogs->requests.last().dir, dir.path());
    }

    // Typing searches nothing: not the working folder at the first keystroke, not the folders a path
    // passes through (a program planted in one of them is never taken). Enter on a path that names no
    // file searches nothing either; Enter on the PGN looks beside it.
    void typingSearchesNothing()
    {
        QTemporaryDir dir;
        WorkingDir cwd(dir.path());
        writeFile(dir.filePath("elsko"), "x");
        writeFile(dir.filePath("a/elsko.exe"), "x");
        QVERIFY(QDir(dir.path()).mkpath("a/b"));

        TestWindow w;
        QLineEdit *pgn = field(w, "pgn");
        QTest::keyClicks(pgn, QStringLiteral("a/b/games.pgn"));
        QCOMPARE(pgn->text(), QStringLiteral("a/b/games.pgn"));
        QVERIFY(field(w, "elsko")->text().isEmpty());
        QVERIFY(field(w, "out_txt")->text().isEmpty());
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));

        // Finished, but there is no such file: still nothing.
        QTest::keyClick(pgn, Qt::Key_Return);
        QVERIFY(field(w, "elsko")->text().isEmpty());
        QVERIFY(field(w, "out_txt")->text().isEmpty());

        // The file there: the folder a/b holds no candidate, and a/ is never looked at.
        writeFile(dir.filePath("a/b/games.pgn"), "");
        pgn->setText(QStringLiteral("a/b/games.pgn "));
        QTest::keyClick(pgn, Qt::Key_Return);
        QVERIFY(field(w, "elsko")->text().isEmpty());
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("a/b/rating.txt"));

        // A bare name of a file in the working folder looks there, as the run reads it there.
        writeFile(dir.filePath("games.pgn"), "");
        pgn->clear();
        QTest::keyClicks(pgn, QStringLiteral("games.pgn"));
        QVERIFY(field(w, "elsko")->text().isEmpty());
        QTest::keyClick(pgn, Qt::Key_Return);
        QCOMPARE(field(w, "elsko")->text(), QStringLiteral("elsko"));
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("rating.txt"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", "elsko"}}));

        // Deleting the whole text proposes nothing.
        field(w, "elsko")->clear();
        field(w, "out_txt")->clear();
        pgn->selectAll();
        QTest::keyClick(pgn, Qt::Key_Backspace);
        QTest::keyClick(pgn, Qt::Key_Return);
        QVERIFY(field(w, "elsko")->text().isEmpty());
        QVERIFY(field(w, "out_txt")->text().isEmpty());
    }

    // The focus leaving the PGN field finishes its editing too; leaving it unchanged detects nothing again.
    void focusLeavingDetects()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("elsko"), "x");
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(&*w));
        QLineEdit *pgn = field(w, "pgn");
        pgn->setFocus();
        pgn->setText(writeFile(dir.filePath("games.pgn"), ""));
        QVERIFY(field(w, "elsko")->text().isEmpty());
        field(w, "out_txt")->setFocus();
        QTRY_COMPARE(field(w, "elsko")->text(), dir.filePath("elsko"));
        w->status->showMessage(QStringLiteral("later"));
        pgn->setFocus();
        field(w, "out_txt")->setFocus();
        QCOMPARE(w->status->currentMessage(), QStringLiteral("later"));
    }

    // Writing the Elsko or result field runs nothing.
    void onlyThePgnFieldIsWatched()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("elsko.exe"), "x");
        TestWindow w;
        // This path lies in a folder that holds a candidate, so a watched field would be
        // overwritten with elsko.exe.
        field(w, "elsko")->setText(dir.filePath("games.pgn"));
        field(w, "out_txt")->setText(dir.filePath("games.pgn"));
        // Emptying the result field does not bring the proposal back; that waits for the next
        // change of the PGN text.
        field(w, "out_txt")->clear();
        QCOMPARE(field(w, "elsko")->text(), dir.filePath("games.pgn"));
        QVERIFY(field(w, "out_txt")->text().isEmpty());
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }
};

QTEST_MAIN(TestFilePanel)
#include "tst_filepanel.moc"
