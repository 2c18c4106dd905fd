// Actions on the ranking: the context menu, adopting an engine as an anchor, and the results export.
#include "support/testwindow.h"

#include "anchors/anchorrow.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Reads a file from the results fixture folder. KELLMARK_FIXTURES has to be a string literal set
// by the build, because it is joined to "/results/" at compile time.
QByteArray fixture(const char *name)
{
    return readBytes(QStringLiteral(KELLMARK_FIXTURES "/results/") + QLatin1String(name));
}

// The rating text whose display gives exactly the rows of the export fixtures, in that order.
const QString fixtureText = QString::fromUtf8("   1 Alpha, the engine : 2850.7 10 20 50\n"
                                              "   2 Quote \"Q\" Engine : 2790 0.5 1 50\n"
                                              "   3 Forty-Character-Engine-Name-0123456789AB : 2700 0 0 0\n"
                                              "  10 𝔄lpha : 0 0 0 0\n");

// Collects the header texts by logical column, the order in which the expected exports are built.
// A column without a header item would be a null dereference here.
QStringList headerTexts(const QTableWidget *table)
{
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c) headers << table->horizontalHeaderItem(c)->text();
    return headers;
}

// The point at the centre of a cell, in viewport coordinates.
QPoint cellCentre(const QTableWidget *table, int row, int column)
{
    return table->visualItemRect(table->item(row, column)).center();
}

// Saves the results with writes limited to `bytes`, the signal of a write past the limit caught as the
// application catches it; the limit and the handler are put back afterwards.
extern "C" void ignoreFileSizeSignal(int) {}
// The result says only whether the limit was in force during the save, not whether the save
// worked; callers check that through the dialogs and the file. The limit is process-wide, so any
// other file this process writes meanwhile is held to it too.
bool saveUnderFileSizeLimit(ElskoGUI &window, rlim_t bytes)
{
    rlimit saved{};
    // Nothing has been changed yet, so there is nothing to put back on this way out.
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
    // The handler goes in before the limit. With the signal caught, a write past the limit fails
    // with EFBIG; at the default action it would end the whole test process.
    const auto previousHandler = std::signal(SIGXFSZ, ignoreFileSizeSignal);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays where it was, so that an unprivileged
    // process may raise the soft one again afterwards.
    small.rlim_cur = bytes;
    const bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (limited) window._save_results();
    // The limit is lifted before the old handler returns, so at no moment does the small limit
    // meet the signal's default action.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return limited;
}

} // namespace

// Drives the window through its own calls while scripted dialogs stand in for the real ones. A
// test queues its answers in popupAnswers or fileAnswers before the action that asks, then checks
// the recorded requests, the status bar, the anchor rows and the files written. A popup answer is
// the index of the entry chosen, and -1 dismisses the menu; a save dialog with no answer queued
// counts as cancelled. Each test makes its own TestWindow, so no ranking or anchor carries over.
class TestResultsActions : public QObject {
    Q_OBJECT

private slots:
    // The table holds a single row, so a point 40 pixels below that row's bottom edge lies over no
    // cell, and no popup may be requested.
    void menuOnlyOverACell()
    {
        TestWindow w;
        w->show();
        // The cell rectangles used below depend on the table's layout, so the window is shown
        // before any position is taken.
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_display("1 A : 2900 5 10 50\n");
        const QRect last = w->table->visualItemRect(w->table->item(0, col(ranking::Column::Engine)));
        w->_table_context_menu(QPoint(last.center().x(), last.bottom() + 40));
        QVERIFY(w.dialogs->requests.isEmpty());
    }

    // After a sort by another column the menu names the engine of the row under the cursor, whichever
    // of its cells was clicked.
    void menuOnASortedTable_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("rank cell") << 0;
        QTest::newRow("name cell") << 1;
        QTest::newRow("percent cell") << 6;
    }

    // Takes the menu from a click position to the adopted anchor: the entries offered, the global
    // position, the row filled and the status text.
    void menuOnASortedTable()
    {
        QFETCH(int, column);
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_display("1 Alpha : 2900.4 5 10 50\n2 Beta : 2850.7 5 10 50\n3 Gamma : 2800 5 10 50\n");
        w->table->sortItems(col(ranking::Column::Elo), Qt::AscendingOrder); // Gamma, Beta, Alpha
        // Taken after the sort, since the position belongs to whatever row now stands second.
        const QPoint pos = cellCentre(w->table, 1, column);
        // Entry 0 adopts the engine as an anchor; entry 1 copies its name.
        w.dialogs->popupAnswers << 0;
        w->_table_context_menu(pos);

        QCOMPARE(w.dialogs->requests.size(), 1);
        const ScriptedDialogs::Request r = w.dialogs->requests.first();
        QCOMPARE(r.kind, ScriptedDialogs::Kind::Popup);
        QCOMPARE(r.entries, (QStringList{i18n::tr("ctx_add_anchor", {{"name", "Beta"}}), i18n::tr("ctx_copy_name")}));
        QCOMPARE(r.styleSheet, theme::contextMenuStyle());
        // The handler is given viewport coordinates, while the popup has to open at global ones.
        QCOMPARE(r.pos, w->table->viewport()->mapToGlobal(pos));

        AnchorRow *row = w->anchor_rows.first();
        QVERIFY(row->chk->isChecked());
        QCOMPARE(row->combo->currentText(), QStringLiteral("Beta"));
        // The rating 2850.7 loses its fraction and is not rounded: rounding would give 2851.
        QCOMPARE(row->elo_edit->text(), QStringLiteral("2850"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_added", {{"name", "Beta"}, {"elo", 2850}}));
    }

    void copyNameAndDismiss()
    {
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_display("1 Alpha, v2 : 2900 5 10 50\n");
        // A known clipboard text makes it visible that the dismissed menu copies nothing.
        QApplication::clipboard()->setText("before");
        // The first opening is dismissed, the second picks the copy entry.
        w.dialogs->popupAnswers << -1 << 1;
        w->_table_context_menu(cellCentre(w->table, 0, 2));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        w->_table_context_menu(cellCentre(w->table, 0, 2));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Alpha, v2"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
        // Neither dismissing nor copying may adopt the engine: no row gets ticked, and the engine
        // list stays empty even though a ranking is displayed.
        for (const AnchorRow *row : w->anchor_rows) QVERIFY(!row->chk->isChecked());
        QVERIFY(w->_engines.isEmpty());
    }

    // A menu entry reads '&' as a shortcut mark: the entry doubles it so that the name shows whole, while
    // the adopted anchor, the status and the copied name keep the name as it is.
    void ampersandInName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inMenu");
        QTest::newRow("inside") << "Tom&Jerry"
                                << "Tom&&Jerry";
        // Each '&' is doubled by itself, whatever stands beside it, so two become four. Treating
        // the pair as already escaped would show only one of them.
        QTest::newRow("doubled already") << "A && B"
                                         << "A &&&& B";
        QTest::newRow("leading") << "&Lead"
                                 << "&&Lead";
        QTest::newRow("trailing") << "Trail&"
                                  << "Trail&&";
    }

    void ampersandInName()
    {
        QFETCH(QString, name);
        QFETCH(QString, inMenu);
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_display(QStringLiteral("1 %1 : 2900 5 10 50\n").arg(name));
        QCOMPARE(w->table->item(0, col(ranking::Column::Engine))->text(), name);
        // The first opening adopts the engine and the second copies its name, so one window covers
        // both uses of the unescaped name.
        w.dialogs->popupAnswers << 0 << 1;
        w->_table_context_menu(cellCentre(w->table, 0, 1));
        w->_table_context_menu(cellCentre(w->table, 0, 1));

        QCOMPARE(w.dialogs->requests.size(), 2);
        // value(0) gives an empty string when there are no entries, so the comparison fails
        // cleanly where first() would assert.
        const QString entry = w.dialogs->requests.first().entries.value(0);
        QCOMPARE(entry, i18n::tr("ctx_add_anchor", {{"name", inMenu}}));
        // A doubled '&' is literal text and yields no shortcut. Left single, "Tom&Jerry" would
        // give Alt+J.
        QVERIFY(QKeySequence::mnemonic(entry).isEmpty());
        QCOMPARE(w->anchor_rows.first()->combo->currentText(), name);
        QCOMPARE(w->_get_anchors().value(0).name, name);
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_added", {{"name", name}, {"elo", 2900}}));
        QCOMPARE(QApplication::clipboard()->text(), name);
    }

    // A run completing while the menu is open refills the table; the menu acts on what it showed.
    void menuUsesWhatItShowed()
    {
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_display("1 Alpha : 2900 5 10 50\n");
        // Stands for the run that completes while the menu is open: Alpha at 2900 is replaced by
        // Other at 2100 in the same row.
        w.dialogs->during = [&](const ScriptedDialogs::Request &) { w->_display("1 Other : 2100 5 10 50\n"); };
        w.dialogs->popupAnswers << 0;
        w->_table_context_menu(cellCentre(w->table, 0, 1));
        // Confirms that the refill really happened; without it the two checks below would pass on
        // an unchanged table.
        QCOMPARE(w->table->item(0, col(ranking::Column::Engine))->text(), QStringLiteral("Other"));
        QCOMPARE(w->anchor_rows.first()->combo->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(w->anchor_rows.first()->elo_edit->text(), QStringLiteral("2900"));
    }

    // A finite number is cut toward zero, and text that gives no finite number falls back to 2700.
    // The case -0.5 tells cutting from rounding down, which would give -1, and "2,850" must not be
    // read as 2850 or as 2.
    void adoptedElo_data()
    {
        QTest::addColumn<QString>("elo_s");
        QTest::addColumn<qint64>("elo");
        QTest::newRow("one decimal truncated") << "2850.7" << qint64(2850);
        QTest::newRow("whole") << "2900.0" << qint64(2900);
        QTest::newRow("negative fraction") << "-0.5" << qint64(0);
        QTest::newRow("not a number") << "abc" << qint64(2700);
        QTest::newRow("empty") << "" << qint64(2700);
        QTest::newRow("infinity") << "inf" << qint64(2700);
        QTest::newRow("beyond doubles") << "1e999" << qint64(2700);
        QTest::newRow("comma") << "2,850" << qint64(2700);
    }

    void adoptedElo()
    {
        QFETCH(QString, elo_s);
        QFETCH(qint64, elo);
        TestWindow w;
        // Called directly, with no ranking displayed and Alpha in no engine list: adopting depends
        // on its two arguments, not on the table.
        w->_add_as_anchor("Alpha", elo_s);
        QCOMPARE(w->anchor_rows.first()->get_anchor(), std::optional<Anchor>(Anchor{"Alpha", elo}));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_added", {{"name", "Alpha"}, {"elo", elo}}));
    }

    // An adopted engine that is not yet listed joins the window's list and the choices of every
    // row.
    void adoptingExtendsTheEngineList()
    {
        TestWindow w;
        w->_engines = QStringList{"beta", "Delta"};
        for (AnchorRow *row : w->anchor_rows) row->set_engines(w->_engines);
        const int lastCount = w->_last_n_engines;
        const QString label = w->lbl_engines->text();
        w->_add_as_anchor("Alpha", "2800.0");
        // The order is case-sensitive, capitals before small letters, which puts "beta" last. The
        // starting list was out of order, so the whole list is sorted and the new name is not just
        // inserted.
        const QStringList sorted = {"Alpha", "Delta", "beta"};
        QCOMPARE(w->_engines, sorted);
        for (const AnchorRow *row : w->anchor_rows) QCOMPARE(engineChoices(row), sorted);
        // The count and the label keep what they showed before: adopting an engine does not change
        // them, although the list has grown by one.
        QCOMPARE(w->_last_n_engines, lastCount);
        QCOMPARE(w->lbl_engines->text(), label);

        w->_add_as_anchor("Delta", "2700.0"); // already listed: not added again
        QCOMPARE(w->_engines, sorted);
    }

    // What makes a row free is its tick alone, not its contents: a ticked row without an engine is
    // passed over, and an unticked one with old contents is overwritten.
    void adoptingFillsTheFirstUntickedRow()
    {
        TestWindow w;
        w->_engines = QStringList{"Alpha", "Beta", "Old"};
        for (AnchorRow *row : w->anchor_rows) row->set_engines(w->_engines);
        w->anchor_rows[0]->set_anchor("Alpha", 2900);
        w->anchor_rows[1]->chk->setChecked(true); // ticked without an engine: still taken
        w->anchor_rows[2]->set_anchor("Old", 1234);
        w->anchor_rows[2]->chk->setChecked(false); // unticked, still showing Old and 1234

        w->_add_as_anchor("Alpha", "2950.2"); // already an anchor in row 1: placed again
        // Rows 0 and 1 are ticked, so index 2 is the first free one. Both Old and 1234 are
        // replaced, and 2950.2 becomes 2950.
        QCOMPARE(w->anchor_rows[2]->get_anchor(), std::optional<Anchor>(Anchor{"Alpha", 2950}));
        QCOMPARE(w->anchor_rows[0]->get_anchor(), std::optional<Anchor>(Anchor{"Alpha", 2900}));
        // One adoption fills one row; the next unticked row stays as it was.
        QVERIFY(!w->anchor_rows[3]->chk->isChecked());
    }

    void adoptingWithAllRowsTicked()
    {
        TestWindow w;
        for (AnchorRow *row : w->anchor_rows) row->chk->setChecked(true);
        w->_add_as_anchor("Newcomer", "2800.0");
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_anc_full"));
        // The engine joins the list even though no row could take it.
        QCOMPARE(w->_engines, QStringList{"Newcomer"});
        for (const AnchorRow *row : w->anchor_rows) {
            // Adding a choice to the rows must not select it: each row stays on its first entry
            // with an empty rating.
            QCOMPARE(row->combo->currentIndex(), 0);
            QVERIFY(row->elo_edit->text().isEmpty());
        }
    }

    void saveWithEmptyTable()
    {
        TestWindow w;
        w->_save_results();
        // A single request, the message box, also means that no save dialog was opened.
        QCOMPARE(w.dialogs->requests.size(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Information);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_empty"));
        QCOMPARE(w.dialogs->lastMessage().text, i18n::tr("dlg_no_results"));
    }

    // The proposed path is the folder of the result path, once surrounding spaces are trimmed,
    // followed by "results_elsko". " /data/run/rating.txt  " gives /data/run/results_elsko; a path
    // without a folder gives the bare name, just as an empty one does.
    void saveDialog_data()
    {
        QTest::addColumn<QString>("outTxt");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("result path") << " /data/run/rating.txt  "
                                     << "/data/run/results_elsko";
        QTest::newRow("no result path") << ""
                                        << "results_elsko";
        QTest::newRow("bare file name") << "rating.txt"
                                        << "results_elsko";
    }

    void saveDialog()
    {
        QFETCH(QString, outTxt);
        QFETCH(QString, proposed);
        TestWindow w;
        w.field("out_txt")->setText(outTxt);
        w->_display(fixtureText);
        // No file answer is queued, so the save stops after its dialog and the status keeps its
        // text.
        w->_save_results(); // cancelled
        QCOMPARE(w.dialogs->requests.size(), 1);
        const ScriptedDialogs::Request r = w.dialogs->requests.first();
        QCOMPARE(r.kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(r.caption, i18n::tr("dlg_save_results"));
        QCOMPARE(r.dir, proposed);
        QCOMPARE(r.filter, QStringLiteral("CSV (*.csv);;Texte (*.txt)"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // The rows are the fixture's; the header line is whatever the header shows in the current language.
    void exportsByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("csv");
        // Only a name ending in lower-case ".csv" is written as CSV; the other names get aligned
        // text. The file is read back under exactly the name given, so no extension may be added.
        QTest::newRow("lower-case .csv") << "out.csv" << true;
        QTest::newRow(".txt") << "out.txt" << false;
        QTest::newRow("upper-case .CSV") << "out.CSV" << false;
        QTest::newRow("no extension") << "results_elsko" << false;
    }

    void exportsByteForByte()
    {
        QFETCH(QString, name);
        QFETCH(bool, csv);
        QTemporaryDir dir;
        TestWindow w;
        w->_display(fixtureText);
        const QString path = dir.filePath(name);
        w.dialogs->fileAnswers << path;
        w->_save_results();
        QCOMPARE(w.dialogs->messageCount(), 0);

        const QStringList headers = headerTexts(w->table);
        QByteArray expected;
        if (csv) {
            // The fixture's own header line is cut off up to and including its first "\r\n", hence
            // the 2, and replaced by one built from the headers on screen. Exporting with no rows
            // yields just that header.
            const QByteArray body = fixture("export.csv");
            expected = resultsexport::csv(headers, {}) + body.mid(body.indexOf("\r\n") + 2);
        } else {
            const QByteArray body = fixture("export.txt");
            // Aligned text has two lines above its rows, so the cut falls after the second
            // newline. The replacement is built without rows, so the comparison also requires that
            // the rows do not influence those two lines.
            const qsizetype second = body.indexOf('\n', body.indexOf('\n') + 1);
            expected = resultsexport::alignedText(headers, {}) + body.mid(second + 1);
        }
        QCOMPARE(readBytes(path), expected);
        // The status names the file alone, without its folder.
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_res_saved", {{"file", name}}));
    }

    // The export reads the table after its dialog has closed, in the order the user sorted it.
    void exportFollowsTheCurrentTable()
    {
        QTemporaryDir dir;
        TestWindow w;
        w->_display(fixtureText);
        // Descending when the save starts, ascending once the dialog has been answered: the order
        // in the file tells when the table was read.
        w->table->sortItems(col(ranking::Column::Rank), Qt::DescendingOrder);
        w.dialogs->during = [&](const ScriptedDialogs::Request &) {
            w->table->sortItems(col(ranking::Column::Rank), Qt::AscendingOrder);
        };
        w.dialogs->fileAnswers << dir.filePath("out.csv");
        w->_save_results();
        const QList<QByteArray> lines = readBytes(dir.filePath("out.csv")).split('\n');
        // One header, four rows, and the empty piece that split leaves after the final newline.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.at(1).startsWith("1,"));
        // Rank 10 comes last only if ranks sort as numbers; as text, 10 would come before 2 and
        // rank 3 would end the list.
        QVERIFY(lines.at(4).startsWith("10,"));
    }

    // Two targets that cannot be written: a file in a folder that does not exist, and a path that
    // is itself a folder.
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing/out.csv";
        QTest::newRow("a folder") << "folder";
    }

    void failedSaveChangesNothing()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder");
        TestWindow w;
        w->_display(fixtureText);
        w.dialogs->fileAnswers << dir.filePath(name);
        w->_save_results();
        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_save_err"));
        QVERIFY(!w.dialogs->lastMessage().text.isEmpty());
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
        // The save must not create the missing folder for itself.
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        // The existing folder also stays empty, so no half-made file is left inside it.
        QCOMPARE(QDir(dir.filePath("folder")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A write that fails half way (here: the file-size limit) leaves the earlier file as it was.
    void failedWriteKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("results.txt"), "earlier export\n");
        TestWindow w;
        w->_display(fixtureText);
        w.dialogs->fileAnswers << path;

        // The export is longer than 64 bytes, as one engine name alone takes 40, so the write
        // starts and then fails.
        QVERIFY(saveUnderFileSizeLimit(*w, 64));

        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        // The box gives the path and the system's reason. EFBIG can be reported only because the
        // signal is caught during the save.
        QCOMPARE(w.dialogs->lastMessage().text, path + QStringLiteral(": ") + qt_error_string(EFBIG));
        QCOMPARE(readBytes(path), QByteArray("earlier export\n"));
        // No other file stays beside the earlier one, so whatever the save wrote on its way has
        // been removed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"results.txt"});
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // A folder that takes no new file: the export is written over the file itself. When that write fails
    // half way, the earlier bytes are put back and the box says so after the system's reason. As root, whom
    // no permission stops, the folder is made immutable instead of read-only.
    void failedInPlaceWriteKeepsTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("out");
        const QString path = writeFile(folder + "/results.txt", "OLD RESULTS - keep me\n");
        // Closes the folder on request and opens it again when it goes out of scope, also when a
        // failed check or a skip returns early. It is declared after the temporary folder and so
        // destroyed before it, which lets that folder be removed.
        struct Closed {
            QString folder;
            bool immutable = geteuid() == 0;
            bool close()
            {
                // Without write permission on the folder no entry can be added or renamed, yet
                // results.txt can still be opened for writing. That leaves writing in place as the
                // only way.
                if (!immutable) return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                // The immutable flag on a folder likewise blocks new entries but not writes to the
                // files already in it. A missing chattr or a file system that refuses the flag
                // gives a non-zero result, and the test is skipped.
                return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
            }
            ~Closed()
            {
                // The flag has to go first: while it is set, not even root can change the folder's
                // permissions.
                if (immutable) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
        } closed{folder};
        if (!closed.close()) QSKIP("cannot close the folder to new files here");
        // Tries the closure out, since calls that succeed do not prove that the folder refuses new
        // files.
        if (QFile f(folder + "/probe"); f.open(QIODevice::WriteOnly)) QSKIP("the folder still takes new files");

        TestWindow w;
        w->_display(fixtureText);
        w.dialogs->fileAnswers << path;
        QVERIFY(saveUnderFileSizeLimit(*w, 64));

        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_save_err"));
        // The second line, which says that the old contents were kept, belongs to the in-place
        // write; the failed save in an open folder shows the reason alone.
        QCOMPARE(w.dialogs->lastMessage().text,
                 path + QStringLiteral(": ") + qt_error_string(EFBIG) + u'\n' + i18n::tr("save_old_kept"));
        QCOMPARE(readBytes(path), QByteArray("OLD RESULTS - keep me\n"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    void readOnlyFileIsKept()
    {
        if (geteuid() == 0) QSKIP("permissions do not bind the superuser");
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("results.csv"), "earlier\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        // With both the file and its folder read-only, the save can neither replace the file nor
        // write over it.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        TestWindow w;
        w->_display(fixtureText);
        w.dialogs->fileAnswers << path;
        w->_save_results();
        // Restored before the checks, because a failing check returns at once and would leave a
        // folder that cannot be cleaned up.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(readBytes(path), QByteArray("earlier\n"));
    }
};

// The tests use widgets and the clipboard, so they need the QApplication that this macro creates.
QTEST_MAIN(TestResultsActions)
#include "tst_resultsactions.moc"
