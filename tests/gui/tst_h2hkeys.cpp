// The head-to-head window by keyboard: Tab walks from the tabs through the current page to the export
// buttons and leaves the tables (whose cells move with the arrows), the keys that turn the tabs, save
// the current table and close the window, and what a screen reader is told of the tables and the chart.
#include "support/testwindow.h"

#include "headtohead/h2hchart.h"
#include "headtohead/h2hfrozenview.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

// Every engine meets both of the others once: Alpha wins both its games, and Beta and Gamma draw.
// The three names are also those of kRanking, so a ranked fixture has an Elo for each row of its
// tables.
const QByteArray kGames = "[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
                          "[White \"Beta\"]\n[Black \"Gamma\"]\n[Result \"1/2-1/2\"]\n\n1. d4 1/2-1/2\n\n"
                          "[White \"Gamma\"]\n[Black \"Alpha\"]\n[Result \"0-1\"]\n\n1. c4 0-1\n";
// Gamma leads the file's order but not the Elo.
const QString kRanking = QStringLiteral("1 Gamma : 2650.5 10 12 40\n2 Alpha : 2712.25 10 12 75\n"
                                        "3 Beta : 2600 10 12 35\n");

// The main window on a PGN of three engines, and its head-to-head window opened, shown and active.
struct Fixture {
    // Declared before the main window, so it is destroyed after it: the folder with the PGN and
    // the saved files outlives the windows that use it.
    QTemporaryDir dir;
    TestWindow w;
    // Found by open() among the children of the main window and not owned here. It stays null
    // until then, so a test must not touch it unless open() returned true.
    HeadToHeadWindow *h = nullptr;

    // Returns false at the first step that fails, since a QVERIFY in a helper would leave only the
    // helper; the tests wrap the call in QVERIFY and so stop before they use `h`. On success the
    // tables are made, the head-to-head window is the active one and a widget inside it has the
    // focus, which press() relies on. With `ranked` false no ranking is displayed.
    bool open(bool ranked = true, const QByteArray &games = kGames)
    {
        w.field("pgn")->setText(writeFile(dir.filePath(QStringLiteral("games.pgn")), games));
        if (ranked) w->_display(kRanking);
        w->show();
        if (!QTest::qWaitForWindowActive(&*w)) return false;
        QTest::mouseClick(w->_btn_h2h, Qt::LeftButton);
        h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
        // The tables are made on a worker.
        if (!h || !QTest::qWaitFor([this] { return !h->busy(); }, 30000)) return false;
        // The platform reports the window active before the application has made it its active one.
        return h && QTest::qWaitFor([this] { return QApplication::activeWindow() == h; }) &&
               QApplication::focusWidget() && QApplication::focusWidget()->window() == h;
    }

    // Looked up by object name on each call; `h` must be set.
    QTabWidget *tabs() const { return h->findChild<QTabWidget *>(QStringLiteral("h2h_tabs")); }
};

// Presses `key` where the focus is, as a user would.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus widget is asked for anew at each press, so a run of presses follows the focus as
    // it moves. There must be one: open() makes sure of it at the start, and a test that closes
    // the window has to reopen it before the next press.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

// Drives the real window through key events and reads back the focus, the current cell, the
// dialogs asked for and the accessibility interfaces. Each test builds its own Fixture and opens
// it first, so windows and files are not shared; the language is, and cleanup() resets it. A slot
// ending in _data gives the rows for the test of the same name, which Qt Test runs once per row.
class TestH2HKeys : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each row, failed ones included. The current language belongs to the
    // process and not to a Fixture, so a test that ends in German would otherwise hand it on to
    // the next.
    void cleanup() { i18n::setCurrentLanguage("fr"); }

    // The two tables lead to the CSV button and the chart to the image button. "chart area" is a
    // marker the test compares with, not an object name to look up.
    void tabWalksTabsPageButtons_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page"); // the one stop of the page
        QTest::addColumn<QString>("button");
        QTest::newRow("crosstable") << 0 << "h2h_crosstable"
                                    << "h2h_csv_btn";
        QTest::newRow("likelihood of superiority") << 1 << "h2h_los"
                                                   << "h2h_csv_btn";
        QTest::newRow("chart") << 2 << "chart area"
                               << "h2h_image_btn";
    }
    void tabWalksTabsPageButtons()
    {
        QFETCH(int, tab);
        QFETCH(QString, page);
        QFETCH(QString, button);
        Fixture f;
        QVERIFY(f.open());
        QTabWidget *tabs = f.tabs();
        QVERIFY(tabs);
        // The walk below is counted from the tab bar, so the focus has to be there as soon as the
        // window is open.
        QCOMPARE(QApplication::focusWidget(), tabs->tabBar());
        tabs->setCurrentIndex(tab);
        // The cast gives both branches of the conditional one pointer type.
        QWidget *stop =
            page == "chart area" ? static_cast<QWidget *>(f.h->chartArea) : f.h->findChild<QTableView *>(page);
        QVERIFY(stop);
        auto *exportButton = f.h->findChild<QPushButton *>(button);
        QVERIFY(exportButton && exportButton->isEnabled());
        // The other export button is disabled on this page, and no stop.
        const QList<QWidget *> forward{tabs->tabBar(), stop, exportButton, tabs->tabBar()};

        // The starting place is the first entry, so the loops begin at 1: four entries need three
        // presses. The third press must come back to the tab bar, which shows that the round has
        // no further stop.
        QList<QWidget *> walked{QApplication::focusWidget()};
        for (int i = 1; i < forward.size(); ++i) {
            press(Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        QCOMPARE(walked, forward);
        // Starts where the forward walk ended, on the tab bar again.
        walked = {QApplication::focusWidget()};
        for (int i = 1; i < forward.size(); ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            walked << QApplication::focusWidget();
        }
        // The forward round is the same at both ends, so reversed it also starts at the tab bar:
        // tabs, export button, page, tabs.
        QList<QWidget *> backward(forward.crbegin(), forward.crend());
        QCOMPARE(walked, backward);
        // Tab and Shift+Tab moved the focus only; the page must not have turned.
        QCOMPARE(tabs->currentIndex(), tab);
    }

    void arrowsMoveCellsTabLeaves_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("tab");
        QTest::newRow("crosstable") << "h2h_crosstable" << 0;
        QTest::newRow("likelihood of superiority") << "h2h_los" << 1;
    }
    void arrowsMoveCellsTabLeaves()
    {
        QFETCH(QString, table);
        QFETCH(int, tab);
        Fixture f;
        QVERIFY(f.open());
        f.tabs()->setCurrentIndex(tab);
        auto *view = f.h->findChild<QTableView *>(table);
        QVERIFY(view);
        view->setFocus(Qt::TabFocusReason);
        // A known starting cell: one step right and one down from (0, 0) must give (1, 1), and the
        // focus must still be on the table.
        view->setCurrentIndex(view->model()->index(0, 0));
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QCOMPARE(view->currentIndex(), view->model()->index(1, 1));
        QCOMPARE(QApplication::focusWidget(), view);
        // A Qt table by default takes Tab to go to the next cell, which would hold a keyboard user
        // inside it. Here Tab has to reach the export button and leave the current cell at (1, 1),
        // so that coming back resumes there.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.h->btn_csv);
        QCOMPARE(view->currentIndex(), view->model()->index(1, 1));
        view->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), f.tabs()->tabBar());
    }

    void keysTurnTheTabs_data()
    {
        // Keys and modifiers travel as int and are cast back at the press. Qt Test checks the type
        // of each value against its column, hence the casts in the rows.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+PgDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 1;
        // Shift+Tab comes as Backtab from a keyboard; either form turns back.
        QTest::newRow("Ctrl+Shift+Tab as Backtab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << -1;
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::ShiftModifier) << -1;
        QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << -1;
    }
    void keysTurnTheTabs()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, step);
        Fixture f;
        QVERIFY(f.open());
        QTabWidget *tabs = f.tabs();
        const int count = tabs->count();
        // With only two tabs a step forward and a step back would land on the same one, and the
        // direction would go untested.
        QVERIFY(count >= 3);
        // From the tabs, from inside a table, from an export button: each press turns one tab, round
        // the end, and the focus stays in the window.
        int expected = 0;
        // `expected` runs on through the rounds. Each round makes as many presses as there are
        // tabs, a full circle, so it ends on tab 0, where the next one starts.
        for (int round = 0; round < 3; ++round) {
            QWidget *from = round == 0   ? static_cast<QWidget *>(tabs->tabBar())
                            : round == 1 ? tabs->currentWidget()
                                         : f.h->btn_image;
            from->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < count; ++i) {
                // Names the round and the press in the failure message, as the same checks run
                // many times.
                const QByteArray where = QByteArray::number(round) + " " + QByteArray::number(i);
                press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                // In C++ the remainder of a negative number is negative, so the count is added
                // before the second remainder. With four tabs, a step of -1 from tab 0 gives -1,
                // then 3, the last tab.
                expected = ((expected + step) % count + count) % count;
                QVERIFY2(tabs->currentIndex() == expected, where);
                QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->window() == f.h, where);
            }
            QCOMPARE(tabs->currentIndex(), 0);
        }
        QVERIFY(f.h->isVisible());
        // None of the key presses may have opened a dialog.
        QCOMPARE(f.w.dialogs->requests.size(), 0);
    }

    void ctrlSSavesTheCurrentTable_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("proposed"); // empty: nothing to save as CSV on that page
        QTest::newRow("crosstable") << 0 << "crosstable.csv";
        QTest::newRow("likelihood of superiority") << 1 << "superiority.csv";
        QTest::newRow("chart: no CSV") << 2 << "";
        QTest::newRow("match test") << 3 << "match.csv";
    }
    void ctrlSSavesTheCurrentTable()
    {
        QFETCH(int, tab);
        QFETCH(QString, proposed);
        Fixture f;
        QVERIFY(f.open());
        // Set before the save, because the caption and the status line are compared in English.
        f.w->_set_lang("en");
        f.tabs()->setCurrentIndex(tab);
        const QString out = f.dir.filePath(QStringLiteral("saved.csv"));
        // Queued before the key press, so that the file dialog finds its answer. It is queued for
        // the chart too: a save made there by mistake would leave a file for the check below to
        // find.
        f.w.dialogs->fileAnswers << out;
        press(Qt::Key_S, Qt::ControlModifier);
        if (proposed.isEmpty()) {
            QVERIFY(f.w.dialogs->requests.isEmpty());
            QVERIFY(!QFile::exists(out));
            return;
        }
        // The window's own save, never the main window's results export.
        QCOMPARE(f.w.dialogs->requests.size(), 1);
        const ScriptedDialogs::Request request = f.w.dialogs->requests.first();
        QCOMPARE(request.kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(request.caption, QStringLiteral("Save the table as CSV"));
        QCOMPARE(request.dir, f.dir.filePath(proposed));
        // The file is complete only once the window is no longer busy; reading earlier could find
        // it absent or partial.
        QVERIFY(QTest::qWaitFor([&f] { return !f.h->busy(); }, 30000));
        const QByteArray bytes = readBytes(out);
        // Only the start of the header is compared, enough to tell the pages apart: the crosstable
        // has "elo" as its third column, and the match test has a header of its own, compared up
        // to its line end.
        QVERIFY(bytes.startsWith(tab == 0   ? "rank,engine,elo,"
                                 : tab == 3 ? "measure,by_game,by_pair\n"
                                            : "rank,engine,"));
        QCOMPARE(f.h->lbl_status->text(), QStringLiteral("Saved → saved.csv"));
    }

    void escapeClosesTheWindow()
    {
        Fixture f;
        QVERIFY(f.open());
        // Esc is pressed from inside a table, which must let it through to the window.
        f.h->crosstable->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Escape);
        // Closing only hides the window: `h` stays valid, and the click below shows that same
        // object again.
        QVERIFY(!f.h->isVisible());
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.w.dialogs->requests.size(), 0);
        // The main window's button shows it again.
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        QVERIFY(f.h->isVisible());
    }

    void escapeClosesAnOpenListFirst_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("engine A") << "h2h_match_a";
        QTest::newRow("engine B") << "h2h_match_b";
        QTest::newRow("model") << "h2h_match_model";
    }
    void escapeClosesAnOpenListFirst()
    {
        QFETCH(QString, choice);
        Fixture f;
        QVERIFY(f.open());
        f.tabs()->setCurrentIndex(3);
        auto *box = f.h->findChild<QComboBox *>(choice);
        QVERIFY(box);
        box->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), box);
        // Kept to show that leaving the list with Esc does not change the choice.
        const int chosen = box->currentIndex();
        // Opened from the keyboard, as a user would, then Esc where the keys go: into the open list.
        press(Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *popup = QApplication::activePopupWidget();
        // press() sends to the focus widget, so the focus must have moved into the list. Otherwise
        // the Esc below would go to the box and not test the list at all.
        QVERIFY(popup->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == popup);
        press(Qt::Key_Escape);
        // The list may take a moment to go, so this waits. Only the list may close: the window
        // stays, and the focus is back on the box for the second Esc.
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(f.h->isVisible());
        QCOMPARE(box->currentIndex(), chosen);
        QCOMPARE(QApplication::focusWidget(), box);
        // The next Esc, which nothing in the window takes, closes it.
        press(Qt::Key_Escape);
        QVERIFY(!f.h->isVisible());
        QVERIFY(f.w->isVisible());
    }

    void escapeFromEveryStopClosesTheWindow()
    {
        // The tabs, a spin box of the match test, an export button: none keeps Esc for itself.
        Fixture f;
        QVERIFY(f.open());
        f.tabs()->setCurrentIndex(3);
        // All four can be reached with the match test's page current, which is why index 3 is
        // chosen here and again after each reopening.
        const QList<QWidget *> places{f.tabs()->tabBar(), f.h->match_elo0, static_cast<QWidget *>(f.h->match_table),
                                      f.h->btn_csv};
        for (QWidget *place : places) {
            // The Esc of the previous place closed the window, so from the second place on it is
            // shown again, and the page is set once it is no longer busy.
            if (!f.h->isVisible()) {
                QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
                QVERIFY(QTest::qWaitFor([&f] { return !f.h->busy(); }, 30000));
                f.tabs()->setCurrentIndex(3);
            }
            QVERIFY(QTest::qWaitFor([&f] { return QApplication::activeWindow() == f.h; }));
            place->setFocus(Qt::TabFocusReason);
            // Sent to the place itself and not through press(), so the key starts at that widget.
            QTest::keyClick(place, Qt::Key_Escape);
            // The class name tells which of the places kept the key.
            QVERIFY2(!f.h->isVisible(), place->metaObject()->className());
        }
    }

    void frozenPaneNeverScrollsSideways()
    {
        // A crosstable wider than the window: the keys move the current cell across every column.
        QByteArray ring;
        // A ring of 24 games: engine i beats engine i + 1, and the remainder makes engine 23 meet
        // engine 0. Every engine so plays two games, and the long names and many opponents make
        // the table wide.
        for (int i = 0; i < 24; ++i)
            ring += "[White \"Engine number " + QByteArray::number(i) + "\"]\n[Black \"Engine number " +
                    QByteArray::number((i + 1) % 24) + "\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n";
        Fixture f;
        // Without a ranking; the names in kRanking are not those of this ring.
        QVERIFY(f.open(false, ring));
        // A static_cast checks nothing at run time: the crosstable has to be a FrozenColumnsView
        // for this to hold.
        auto *view = static_cast<FrozenColumnsView *>(f.h->crosstable);
        QTableView *frozen = view->frozenView();
        QScrollBar *main = view->horizontalScrollBar();
        // The table must really overflow, or the checks on sideways scrolling would prove nothing.
        QVERIFY(main->maximum() > 0);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        const int last = view->model()->columnCount() - 1;
        // Both the scroll bar's value and the place of column 0 are read, so a shift that shows in
        // only one of them is caught too.
        const auto frozenAtStart = [frozen] {
            return frozen->horizontalScrollBar()->value() == 0 && frozen->columnViewportPosition(0) == 0;
        };
        // Right, cell by cell, onto Elo and every column after it.
        for (int column = 1; column <= last; ++column) {
            press(Qt::Key_Right);
            QCOMPARE(view->currentIndex().column(), column);
            QVERIFY2(frozenAtStart(), qPrintable(QString::number(column)));
            // The current cell of the main part lies beside the frozen one, never under it.
            if (column > int(headtohead::CrossColumn::Engine))
                QVERIFY(view->visualRect(view->currentIndex()).left() >= frozen->width() - 1);
        }
        // The main part did scroll on the way, so the frozen part stayed still while there was
        // something to follow.
        QVERIFY(main->value() > 0);
        press(Qt::Key_Home);
        QCOMPARE(view->currentIndex().column(), 0);
        QVERIFY(frozenAtStart());
        QCOMPARE(main->value(), 0);
        press(Qt::Key_End);
        QCOMPARE(view->currentIndex().column(), last);
        QVERIFY(frozenAtStart());
        QCOMPARE(main->value(), main->maximum());
        // Up and down in the frozen columns keep the main part where it is.
        press(Qt::Key_Left);
        // Taken one column left of the last, after the step back from End.
        const int sideways = main->value();
        // The current column is last - 1, so reaching Elo takes last - 1 - Elo presses. If last
        // were 10 and Elo 2, that would be 7 presses, from 9 to 2.
        for (int i = 0; i < last - 1 - int(headtohead::CrossColumn::Elo); ++i) press(Qt::Key_Left);
        QCOMPARE(view->currentIndex().column(), int(headtohead::CrossColumn::Elo));
        // One more step crosses from the main part into the frozen columns.
        press(Qt::Key_Left);
        QCOMPARE(view->currentIndex().column(), int(headtohead::CrossColumn::Engine));
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        QVERIFY(frozenAtStart());
        // An upper bound only: walking left may bring the main part back towards its start, but
        // nothing since may have pushed it further right.
        QVERIFY(main->value() <= sideways);
        QCOMPARE(QApplication::focusWidget(), view);
    }

    void windowIsAFrameForAssistiveTools()
    {
        Fixture f;
        QVERIFY(f.open());
        QVERIFY(f.h->isWindow());
        QVERIFY(f.h->windowFlags().testFlag(Qt::Window));
        // The interface belongs to Qt's accessibility cache and is not deleted here.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(f.h);
        QVERIFY(face);
        // AT-SPI calls a window a frame, and a client area a filler.
        QCOMPARE(face->role(), QAccessible::Window);
        QCOMPARE(face->text(QAccessible::Name), f.h->windowTitle());
        QVERIFY(face->childCount() > 0);
    }

    void choicesAnnouncedByTheirLabels_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::newRow("engine A") << "h2h_match_a"
                                  << "h2h_match_a_lbl"
                                  << "lbl_h2h_match_a";
        QTest::newRow("engine B") << "h2h_match_b"
                                  << "h2h_match_b_lbl"
                                  << "lbl_h2h_match_b";
        QTest::newRow("model") << "h2h_match_model"
                               << "h2h_match_model_lbl"
                               << "lbl_h2h_match_model";
    }
    void choicesAnnouncedByTheirLabels()
    {
        QFETCH(QString, choice);
        QFETCH(QString, label);
        QFETCH(QString, key);
        Fixture f;
        QVERIFY(f.open());
        auto *box = f.h->findChild<QComboBox *>(choice);
        auto *shown = f.h->findChild<QLabel *>(label);
        QVERIFY(box && shown);
        // Qt derives the label relation checked below from the buddy, so losing the buddy would
        // leave the list unnamed.
        QCOMPARE(shown->buddy(), box);
        for (const QString code : {"fr", "en", "nl"}) {
            f.w->_set_lang(code);
            // rawText() is given the language code, so the expected text does not depend on the
            // window having switched.
            QCOMPARE(shown->text(), i18n::rawText(code, key));
            // The relation a screen reader announces the list by: its label, whatever entry it shows.
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
            QVERIFY(face);
            QStringList labels;
            for (const auto &relation : face->relations(QAccessible::Label)) {
                QVERIFY(relation.first);
                labels << relation.first->text(QAccessible::Name);
            }
            // Exactly one label, with the text shown in this language; a second label or one left
            // from the previous language fails.
            QCOMPARE(labels, QStringList{shown->text()});
            // The description must begin with the label's text less its last two characters.
            QVERIFY(face->text(QAccessible::Description).startsWith(i18n::rawText(code, key).chopped(2)));
        }
    }

    void buttonsNamedWithoutSymbolsTheirTipNamesTheKey()
    {
        Fixture f;
        QVERIFY(f.open());
        for (const QString code : {"fr", "en", "de"}) {
            f.w->_set_lang(code);
            QCOMPARE(f.h->btn_csv->text(), i18n::rawText(code, "btn_h2h_csv"));
            // The button shows the whole text, but its accessible name leaves out the first three
            // characters, so a screen reader does not read the symbol aloud.
            QCOMPARE(QAccessible::queryAccessibleInterface(f.h->btn_csv)->text(QAccessible::Name),
                     i18n::rawText(code, "btn_h2h_csv").mid(3));
            QCOMPARE(QAccessible::queryAccessibleInterface(f.h->btn_image)->text(QAccessible::Name),
                     i18n::rawText(code, "btn_h2h_image").mid(3));
            // Takes away the tooltip of the previous language, so that the visible one checked
            // below comes from the event sent here.
            QToolTip::hideText();
            const QPoint at(3, 3);
            // A tooltip request sent by hand, with the point in the button's and in screen
            // coordinates, spares the test moving the mouse and waiting for the hover delay.
            QHelpEvent help(QEvent::ToolTip, at, f.h->btn_csv->mapToGlobal(at));
            QApplication::sendEvent(f.h->btn_csv, &help);
            QVERIFY(QToolTip::isVisible());
            // The platform's first key for Save, or Ctrl+S where it defines none, written as the
            // platform writes it.
            const QString key = QKeySequence::keyBindings(QKeySequence::Save)
                                    .value(0, QKeySequence(Qt::CTRL | Qt::Key_S))
                                    .toString(QKeySequence::NativeText);
            QCOMPARE(QToolTip::text(), i18n::rawText(code, "btn_h2h_csv").mid(3) + " (" + key + ')');
            // The match report's copy names its key too.
            QToolTip::hideText();
            QVERIFY(f.h->match_copy->isEnabled());
            QHelpEvent copyHelp(QEvent::ToolTip, at, f.h->match_copy->mapToGlobal(at));
            QApplication::sendEvent(f.h->match_copy, &copyHelp);
            QVERIFY(QToolTip::isVisible());
            // Unlike the export buttons, this one has its text compared whole, with nothing cut
            // from the front.
            QCOMPARE(QToolTip::text(),
                     i18n::rawText(code, "btn_h2h_match_copy") + " (" +
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C).toString(QKeySequence::NativeText) + ')');
        }
        // The tooltip belongs to the application and not to the fixture, so it is put away before
        // the next test.
        QToolTip::hideText();
    }

    void namesFollowTheTabsAndTheLanguage()
    {
        Fixture f;
        QVERIFY(f.open());
        QTabWidget *tabs = f.tabs();
        for (const QString code : {"fr", "en", "de"}) {
            f.w->_set_lang(code);
            QCOMPARE(f.h->crosstable->accessibleName(), i18n::rawText(code, "grp_h2h_cross"));
            QCOMPARE(f.h->los->accessibleName(), i18n::rawText(code, "grp_h2h_los"));
            // The chart and the area around it share a name: the area is what takes the focus, so
            // it must be announced as the chart.
            QCOMPARE(f.h->chart->accessibleName(), i18n::rawText(code, "grp_h2h_chart"));
            QCOMPARE(f.h->chartArea->accessibleName(), i18n::rawText(code, "grp_h2h_chart"));
            for (int i = 0; i < tabs->count(); ++i) QVERIFY(!tabs->tabText(i).isEmpty());
        }
        // Three ranked engines, the best of them Alpha at 2712.25, whatever the order of the rows.
        f.w->_set_lang("en");
        // 2712.25 lies halfway between two values of one decimal and is expected as 2712.3; a
        // formatter that rounds halves to even would give 2712.2.
        const QString described = QStringLiteral("3 engine(s) ranked; top: Alpha, Elo 2712.3");
        QCOMPARE(f.h->chart->accessibleDescription(), described);
        QCOMPARE(f.h->chartArea->accessibleDescription(), described);
        f.w->_set_lang("fr");
        QCOMPARE(f.h->chart->accessibleDescription(),
                 QStringLiteral("3 moteur(s) classé(s) ; en tête : Alpha, Elo 2712.3"));
        // A new ranking is described anew; without one the chart says it has none, as it shows.
        f.w->_display(QStringLiteral("1 Beta : 2801 10 12 50\n2 Gamma : 2799 10 12 50\n"));
        // Retried, since the description may follow the new ranking with a delay. The count is now
        // 2, as Alpha is no longer ranked, and a whole Elo still shows one decimal: 2801 gives
        // 2801.0.
        QTRY_COMPARE(f.h->chart->accessibleDescription(),
                     QStringLiteral("2 moteur(s) classé(s) ; en tête : Beta, Elo 2801.0"));
        QTest::mouseClick(f.w->btn_clr, Qt::LeftButton);
        // Clearing the main window removes the ranking, and the description must not keep the
        // previous leader.
        QTRY_COMPARE(f.h->chart->accessibleDescription(), i18n::rawText("fr", "lbl_h2h_no_ranking"));
    }
};

// The test class has Q_OBJECT inside a source file, so the output of moc is included after it;
// without that include the program would not link.
QTEST_MAIN(TestH2HKeys)
#include "tst_h2hkeys.moc"
