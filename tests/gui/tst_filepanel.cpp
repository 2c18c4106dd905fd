// The file panel on the real window: its build, the browse dialogs, and the Elsko detection with real
// files and folders.
#include "app/theme.h"
#include "i18n/catalogue.h"
#include "inputs/pathfields.h"
#include "support/testwindow.h"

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

// Each test builds its own TestWindow, so no field text or status passes from one to the next. No
// language is set here: expected texts go through i18n::tr at the moment of the check and follow
// whichever language is current.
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

    void detection()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        TestWindow w;
        QTemporaryDir dir;
        for (const QString &name : files) writeFile(dir.filePath(name), "x");
        for (const QString &name : folders) QVERIFY(QDir(dir.path()).mkdir(name));
        // A marker in the field tells the two outcomes apart: a found candidate replaces even a
        // path chosen by hand, while finding none leaves it alone.
        field(w, "elsko")->setText(QStringLiteral("chosen by hand"));
        // The PGN file itself is never created, as only the folder part of its path matters to the
        // detection.
        field(w, "pgn")->setText(dir.filePath("games.pgn"));
        if (expected.isEmpty()) {
            QCOMPARE(field(w, "elsko")->text(), QStringLiteral("chosen by hand"));
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
        } else {
            QCOMPARE(field(w, "elsko")->text(), dir.filePath(expected));
            QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", expected}}));
        }
        // Checked for every row, because the result path is proposed even when no tool is found.
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));
    }

    void resultProposalOnlyIntoEmptyField()
    {
        TestWindow w;
        QTemporaryDir dir;
        // Two blanks count as filled: the field is tested for emptiness without trimming.
        field(w, "out_txt")->setText(QStringLiteral("  "));
        field(w, "pgn")->setText(dir.filePath("a.pgn"));
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("  "));

        field(w, "out_txt")->clear();
        // A different name from a.pgn is needed here, since setting the same text again would
        // signal no change and propose nothing.
        field(w, "pgn")->setText(dir.filePath("b.pgn"));
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));

        // A filled result field is never changed, not even by a PGN in another folder.
        field(w, "pgn")->setText(QStringLiteral("/elsewhere/c.pgn"));
        QCOMPARE(field(w, "out_txt")->text(), dir.filePath("rating.txt"));
    }

    // The detection takes the folder of the text as typed, blanks and all; the dialogs take it trimmed.
    void leadingBlanks()
    {
        TestWindow w;
        QTemporaryDir dir;
        writeFile(dir.filePath("elsko"), "x");
        // With the blanks kept, the path no longer starts with a slash and so names a relative
        // folder that does not exist. The elsko file is therefore missed, yet the result proposal
        // still carries the blanks.
        field(w, "pgn")->setText("  " + dir.filePath("games.pgn"));
        QVERIFY(field(w, "elsko")->text().isEmpty());
        QCOMPARE(field(w, "out_txt")->text(), "  " + dir.filePath("rating.txt"));
        browseButton(w, 1)->click();
        QCOMPARE(w.dialogs->requests.last().dir, dir.path());
    }

    // Without a folder part the candidates are looked for in the working directory.
    void bareNameAndTyping()
    {
        QTemporaryDir dir;
        // Declared after the temporary folder, so it is destroyed first and the process has left
        // the folder before that is removed.
        WorkingDir cwd(dir.path());
        writeFile(dir.filePath("elsko"), "x");
        // Relies on writeFile creating the folder a/, since mkpath runs only afterwards.
        writeFile(dir.filePath("a/elsko.exe"), "x");
        QVERIFY(QDir(dir.path()).mkpath("a/b"));

        TestWindow w;
        QLineEdit *pgn = field(w, "pgn");
        // A single letter is already a change and runs the detection. The paths it fills in stay
        // bare, with no "./" or absolute folder before them.
        QTest::keyClicks(pgn, QStringLiteral("g"));
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("rating.txt"));
        QCOMPARE(field(w, "elsko")->text(), QStringLiteral("elsko"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_elsko_det", {{"name", "elsko"}}));

        // Typing passes through a/, whose candidate stays when a/b/ holds none.
        pgn->clear();
        // Each key runs the detection again: "a" looks in the working directory, "a/" finds
        // a/elsko.exe, and "a/b/" finds nothing and leaves that. The result field was filled by
        // the first letter typed above, so it no longer follows.
        QTest::keyClicks(pgn, QStringLiteral("a/b/games.pgn"));
        QCOMPARE(pgn->text(), QStringLiteral("a/b/games.pgn"));
        QCOMPARE(field(w, "elsko")->text(), QStringLiteral("a/elsko.exe"));
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("rating.txt"));

        // Deleting the whole text looks in the working directory again.
        field(w, "elsko")->clear();
        field(w, "out_txt")->clear();
        pgn->selectAll();
        // With everything selected, one key empties the text in a single change, without passing
        // through shorter paths.
        QTest::keyClick(pgn, Qt::Key_Backspace);
        QVERIFY(pgn->text().isEmpty());
        QCOMPARE(field(w, "elsko")->text(), QStringLiteral("elsko"));
        QCOMPARE(field(w, "out_txt")->text(), QStringLiteral("rating.txt"));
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
