// The results group: building it, showing a rating text (texts, keys, colours, sorting), clearing,
// and loading a rating text from disk.
#include "support/testwindow.h"

#include "i18n/catalogue.h"
#include "results/numericitem.h"
#include "results/resultcells.h"
#include "results/resultstablewidget.h"
#include "ui/theme.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Reads cells by column position and dereferences each item without a check, so the table must
// hold an item in every cell of that row.
QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) texts << table->item(row, c)->text();
    return texts;
}

// Reads the rows from top to bottom as the table currently shows them, so the result reflects the
// active sort and not the order of the rating text. Most order checks below rest on that.
QStringList column(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, c)->text();
    return texts;
}

// Finds a row by engine name, because sorting separates a record's row from its position in the
// text. The first match wins, so the names must be unique, and the -1 for an unknown name must not
// reach item(), which would return null for it.
int rowOf(const QTableWidget *table, const QString &name)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, col(ranking::Column::Engine))->text() == name) return r;
    }
    return -1;
}

// Ratings fall as ranks rise here, so sorting by Elo descending and by rank ascending give the
// same order: Alpha, Beta, Gamma. Tests that must tell the two sorts apart use other texts.
const QString threeRecords =
    QStringLiteral("   1 Alpha : 2850 12 20 60\n   2 Beta : 2800 10 20 50\n   3 Gamma : 2700 8 20 40\n");

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the test of the same name. Tests that need a window build their own TestWindow, so sort
// order, console text and engine list don't leak from one to the next.
class TestResultsTable : public QObject {
    Q_OBJECT

private slots:
    // Looks at a fresh window before any _display call. The dash in lbl_count and the zero rows
    // are the same state that clearing() expects to get back.
    void builtGroup()
    {
        TestWindow w;
        QCOMPARE(w->_grp_results->title(), i18n::tr("grp_results"));
        QCOMPARE(w->_grp_results->layout()->contentsMargins(), QMargins(6, 10, 6, 6));
        QCOMPARE(w->lbl_count->text(), QStringLiteral("—"));
        QCOMPARE(w->lbl_count->styleSheet(), theme::countLabelStyle());
        QCOMPARE(w->_btn_copy->text(), i18n::tr("btn_copy_cmd"));
        QCOMPARE(w->_btn_copy->toolTip(), i18n::tr("tip_copy_cmd"));
        QCOMPARE(w->_btn_save_res->text(), i18n::tr("btn_save_results"));
        QVERIFY(w->_btn_save_res->toolTip().isEmpty());

        QTableWidget *t = w->table;
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->columnCount(), 7);
        const QStringList headers = {
            "#", i18n::tr("col_engine"), "Elo", QString::fromUtf8("±"), i18n::tr("col_points"), i18n::tr("col_games"),
            "%"};
        // Only the name column stretches and takes the spare width; the six number columns follow
        // their contents, which columnsFitEveryRow() checks with a long table.
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(t->horizontalHeaderItem(c)->text(), headers.at(c));
            QCOMPARE(t->horizontalHeader()->sectionResizeMode(c),
                     c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
        }
        QVERIFY(t->verticalHeader()->isHidden());
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!t->alternatingRowColors());
        // With sorting on, a QTableWidget may move a row as soon as an item is set in the sorted
        // column. Code that fills the table therefore has to switch sorting off first and back on
        // afterwards.
        QVERIFY(t->isSortingEnabled());
        // With this policy the view emits customContextMenuRequested on a right click, so a menu
        // appears only if something is connected to that signal.
        QCOMPARE(t->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    // Each line has rank 5 because ranks 1 to 3 are drawn in gold (see colours()), which would
    // hide the normal and dimmed text colours compared here. The expected error is
    // 400·√(p·(1−p)/n), with p the share of points and n the games.
    void cellTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("dim"); // the Elo, ± and Points cells
        const QString pm = QString::fromUtf8("±");
        const QString none = QString::fromUtf8("—");
        // With p = 0.5 and n = 20 the error is 400·√(0.25/20) = 44.72, shown as 44.7. The rating
        // 2850.74 is cut to one decimal, and 50.5 shows as 50%.
        QTest::newRow("ordinary") << "5 Alpha : 2850.74 10 20 50.5"
                                  << QStringList{"5", "Alpha", "2850.7", pm + "44.7", "10.0", "20", "50%"}
                                  << QList<bool>{false, false, false};
        // Without games there is no share to compute an error from, so the cell shows a dash. The
        // dash and the zero points are both dimmed, while the rating keeps the normal colour.
        QTest::newRow("no games") << "5 Zero : 2500 0 0 0" << QStringList{"5", "Zero", "2500.0", none, "0.0", "0", "0%"}
                                  << QList<bool>{false, true, true};
        // With p = 1 the product p·(1−p) is 0, and the table shows a dash instead of an error of
        // 0.0. The points are not zero, so only the error cell is dimmed.
        QTest::newRow("all points") << "5 Full : 2600 4 4 100"
                                    << QStringList{"5", "Full", "2600.0", none, "4.0", "4", "100%"}
                                    << QList<bool>{false, true, false};
        // A rating of 0 is still a record and only dims its Elo cell. The error is 400·√(0.25/2) =
        // 141.42.
        QTest::newRow("Elo of 0") << "5 Nil : 0 1 2 50"
                                  << QStringList{"5", "Nil", "0.0", pm + "141.4", "1.0", "2", "50%"}
                                  << QList<bool>{true, false, false};
        // The parser has to accept ".5" without a leading digit. One game at p = 0.5 gives
        // 400·√(0.25/1) = 200.
        QTest::newRow("half a point in one game")
            << "5 Half : 2000 .5 1 50" << QStringList{"5", "Half", "2000.0", pm + "200.0", "0.5", "1", "50%"}
            << QList<bool>{false, false, false};
        // The cells are built from parsed numbers and not from the source text, so 005 becomes 5
        // and 02800 becomes 2800.0. The error is 400·√(0.25/6) = 81.65, shown as 81.6.
        QTest::newRow("leading zeros") << "005 Lead : 02800 3 6 50"
                                       << QStringList{"5", "Lead", "2800.0", pm + "81.6", "3.0", "6", "50%"}
                                       << QList<bool>{false, false, false};
    }

    // Shows a single record, so row 0 is that record whatever the sort, and no lookup by name is
    // needed.
    void cellTexts()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, dim);
        TestWindow w;
        w->_display(line);
        QCOMPARE(w->table->rowCount(), 1);
        QCOMPARE(rowTexts(w->table, 0), texts);
        for (int c = 0; c < 7; ++c) {
            const QTableWidgetItem *item = w->table->item(0, c);
            // The engine cell must be a NumericItem too. Its constant key of 0 is what makes a
            // sort on names leave the order alone, as headerClicksSortByNumber() relies on.
            QVERIFY(dynamic_cast<const NumericItem *>(item));
            const Qt::Alignment h = c == 1 ? Qt::AlignLeft : Qt::AlignHCenter;
            QCOMPARE(Qt::Alignment(item->textAlignment()), h | Qt::AlignVCenter);
            // The dim list covers columns 2 to 4 only, so the range test has to come before
            // dim.at(c - 2); otherwise column 0 would ask for index -2.
            const bool dimmed = c >= 2 && c <= 4 && dim.at(c - 2);
            QCOMPARE(item->foreground().color(), QColor(dimmed ? theme::FGDIM : theme::FG));
        }
        QCOMPARE(w->_last_n_results, 1);
        QCOMPARE(w->lbl_count->text(), i18n::tr("lbl_classified", {{"n", 1}}));
    }

    // The cells sort by the number under Qt::UserRole, not by the displayed text. The keys keep
    // full precision: A's error key is about 44.7214 while its cell shows 44.7.
    void sortKeys()
    {
        TestWindow w;
        w->_display("7 A : 2850.5 10 20 50\n8 B : 2600 0 0 0");
        const int a = rowOf(w->table, "A");
        const QList<QVariant> keys = {qint64(7), 0, 2850.5, 400.0 * std::sqrt(0.25 / 20), 10.0, qint64(20), qint64(50)};
        for (int c = 0; c < 7; ++c) QCOMPARE(w->table->item(a, c)->data(Qt::UserRole), keys.at(c));
        // B has no games and shows a dash, yet it still carries a key of 0.0, so it sorts below
        // each row with a real error.
        QCOMPARE(w->table->item(rowOf(w->table, "B"), col(ranking::Column::Error))->data(Qt::UserRole), QVariant(0.0));
    }

    // The rating is 1 followed by 300 zeros, which still fits a double (the limit is about
    // 1.8e308). The text must be written in fixed notation. Only its start and end are compared,
    // since the nearest double need not print as an exact power of ten.
    void veryLargeEloHasNoExponent()
    {
        TestWindow w;
        w->_display("1 Big : 1" + QString(300, u'0') + " 1 2 50");
        const QString elo = w->table->item(0, col(ranking::Column::Elo))->text();
        QVERIFY(elo.startsWith("1000"));
        QVERIFY(elo.endsWith(".0"));
        QVERIFY(!elo.contains(u'e'));
    }

    // A row's colours are fixed by its rank and its position in the text, and then travel with it
    // when the table is sorted. P0 has rank 1 but the lowest rating, so it stays gold at the
    // bottom of the table.
    void colours()
    {
        TestWindow w;
        // File order: positions 0..6. Ranks 1, 2, 2, 3 are the top three; the rest stripe by position.
        w->_display("1 P0 : 2000 5 10 50\n2 P1 : 2500 5 10 50\n2 P2 : 2400 5 10 50\n3 P3 : 2300 5 10 50\n"
                    "4 P4 : 2900 5 10 50\n5 P5 : 2100 5 10 50\n6 P6 : 2950 5 10 50\n");
        // The highlight goes by rank number and not by a count of rows, so the shared rank 2 gives
        // four highlighted rows. The stripes count positions from one: P4 is fifth and odd, P5
        // sixth and even, P6 seventh and odd.
        const QStringList expected = {resultcells::BG_TOP3, resultcells::BG_TOP3, resultcells::BG_TOP3,
                                      resultcells::BG_TOP3, resultcells::BG_ODD,  resultcells::BG_EVEN,
                                      resultcells::BG_ODD};
        for (int i = 0; i < 7; ++i) {
            // The loop index is the position in the text, while the table is sorted by Elo, so the
            // row has to be found by name.
            const int r = rowOf(w->table, QStringLiteral("P%1").arg(i));
            for (int c = 0; c < 7; ++c) {
                QCOMPARE(w->table->item(r, c)->background().color(), QColor(expected.at(i)));
                QCOMPARE(w->table->item(r, c)->foreground().color(), QColor(i < 4 ? theme::GOLD : theme::FG));
            }
        }
        // Sorted by Elo, P6 and P4 (both odd-position stripes) end up side by side.
        QCOMPARE(column(w->table, 1).mid(0, 2), (QStringList{"P6", "P4"}));
        QCOMPARE(w->table->item(0, col(ranking::Column::Rank))->background(),
                 w->table->item(1, col(ranking::Column::Rank))->background());
    }

    // The text order is C, A, B, which is also the numeric rank order, so the expected A, B, C can
    // only come from the ratings.
    void initialSortOnEloDescending()
    {
        TestWindow w;
        w->_display("9 C : 2700 5 10 50\n10 A : 2900 5 10 50\n11 B : 2800 5 10 50");
        QCOMPARE(column(w->table, 1), (QStringList{"A", "B", "C"}));
        QCOMPARE(w->table->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(w->table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The first display of a fresh table lists engines of equal Elo in the order of the rating text.
    void equalEloOnTheFirstDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // With all ratings equal, the Elo sort has nothing to decide and must leave the rows as
        // they were inserted, which requires a stable sort.
        QTest::newRow("all tied") << "1 A : 2800 5 10 50\n2 B : 2800 5 10 50\n3 C : 2800 5 10 50\n4 D : 2800 5 10 50"
                                  << QStringList{"A", "B", "C", "D"};
        QTest::newRow("ties below a leader")
            << "1 A : 2900 5 10 50\n2 B : 2800 5 10 50\n3 C : 2800 5 10 50\n4 D : 2800 5 10 50\n5 E : 2700 5 10 50"
            << QStringList{"A", "B", "C", "D", "E"};
        // C drops to the end because of its rating, while A and B keep their order from the text.
        QTest::newRow("ties above others")
            << "1 C : 2700 5 10 50\n2 A : 2900 5 10 50\n3 B : 2900 5 10 50" << QStringList{"A", "B", "C"};
        // Rank 2 comes first in the text and stays first: a tie is not settled by rank.
        QTest::newRow("text not in rank order") << "2 B : 2800 5 10 50\n1 A : 2800 5 10 50" << QStringList{"B", "A"};
    }

    void equalEloOnTheFirstDisplay()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        TestWindow w;
        w->_display(text);
        QCOMPARE(column(w->table, 1), names);
        QCOMPARE(w->table->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(w->table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Turning sorting back on re-sorts by the indicator the user left; the Elo sort keeps that order.
    void equalEloFollowsThePreviousSort()
    {
        TestWindow w;
        w->_display(threeRecords);
        // sortItems also moves the header's sort indicator to the rank column, and the next
        // _display call picks up that setting.
        w->table->sortItems(col(ranking::Column::Rank), Qt::AscendingOrder);
        // The rank sort first gives A, B, C. The stable Elo sort then lifts C to the top and
        // leaves A before B, although the text lists B first.
        w->_display("2 B : 2800 5 10 50\n1 A : 2800 5 10 50\n3 C : 2900 5 10 50");
        QCOMPARE(column(w->table, 1), (QStringList{"C", "A", "B"}));
        w->table->sortItems(col(ranking::Column::Rank), Qt::DescendingOrder);
        // The same text now passes through a descending rank sort, C, B, A. The Elo sort keeps C
        // on top and leaves B before A.
        w->_display("2 B : 2800 5 10 50\n1 A : 2800 5 10 50\n3 C : 2900 5 10 50");
        QCOMPARE(column(w->table, 1), (QStringList{"C", "B", "A"}));
    }

    void headerClicksSortByNumber()
    {
        TestWindow w;
        // The click positions come from the header's geometry, which is only dependable once the
        // window has been shown and laid out.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w->_display("9 Nine : 2000 5 10 50\n10 Ten : 2100 0 0 0\n2 Two : 2050 4 10 40\n");
        QHeaderView *header = w->table->horizontalHeader();
        // Clicks the middle of a section, away from the edges where a header can start a resize
        // instead of a sort. The event goes to the viewport because that is the widget which
        // receives a header's mouse input.
        const auto click = [&](int section) {
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        const QStringList before = column(w->table, 1);
        click(1); // every engine key is 0: the order stays, the indicator moves
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(column(w->table, 1), before);
        click(0);
        QCOMPARE(header->sortIndicatorSection(), 0);
        const QStringList ranks = column(w->table, 0);
        // Either direction is accepted, as only the numeric order matters. Sorting by text would
        // give 10, 2, 9 or its reverse, and both fail here.
        QVERIFY(ranks == (QStringList{"2", "9", "10"}) || ranks == (QStringList{"10", "9", "2"}));
        // Ten has no games and a key of 0. Two has about 62.0 (4 of 10) and Nine about 63.2 (5 of
        // 10), so Ten comes first in ascending order.
        w->table->sortItems(col(ranking::Column::Error), Qt::AscendingOrder); // "—" sorts as 0
        QCOMPARE(w->table->item(0, col(ranking::Column::Engine))->text(), QStringLiteral("Ten"));
    }

    // Every column but the name fits the widest of all its cells, also one far below the first rows.
    void columnsFitEveryRow()
    {
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QString text;
        // Ratings run from 2999 down to 1500. By default QHeaderView considers 1000 rows when it
        // fits a section to its contents, so a width based on that sample would miss the end of
        // this table.
        for (int i = 1; i <= 1500; ++i) text += QStringLiteral("%1 E%1 : %2 5 10 50\n").arg(i).arg(3000 - i);
        // A rating of 1 keeps this record in the last row under the Elo sort, and its rank, points
        // and games are the widest values in their columns.
        text += QStringLiteral("123456789 Last : 1 123456.5 1234567 99\n");
        w->_display(text);
        // Section sizes may be settled only after pending layout events have run, so the test
        // waits for a width and then processes what is left in the queue.
        QTRY_VERIFY(w->table->horizontalHeader()->sectionSize(0) > 0);
        QCoreApplication::processEvents();
        const int last = w->table->rowCount() - 1;
        QCOMPARE(w->table->item(last, col(ranking::Column::Engine))->text(), QStringLiteral("Last"));
        // These are the rank, points and games columns, where the last row holds the longest
        // number. The view's own size hint for that cell is the least width that shows it in full.
        for (int c : {0, 4, 5}) {
            const int needed = w->table->sizeHintForIndex(w->table->model()->index(last, c)).width();
            QVERIFY2(w->table->columnWidth(c) >= needed, qPrintable(QStringLiteral("column %1").arg(c)));
        }
    }

    // In the rows where numbers decide, the texts are chosen to sort the other way: 9 is less than
    // 10, but "9" is not less than "10". A comparison that fell back to text would therefore fail.
    void numericItemOrder_data()
    {
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QVariant>("right");
        QTest::addColumn<QString>("leftText");
        QTest::addColumn<QString>("rightText");
        QTest::addColumn<bool>("less");
        QTest::newRow("whole numbers") << QVariant(qint64(9)) << QVariant(qint64(10)) << "9"
                                       << "10" << true;
        QTest::newRow("reals") << QVariant(2800.5) << QVariant(2800.4) << "a"
                               << "b" << false;
        QTest::newRow("whole against real") << QVariant(qint64(2)) << QVariant(2.5) << "z"
                                            << "a" << true;
        QTest::newRow("missing key counts as 0") << QVariant() << QVariant(0.5) << "z"
                                                 << "a" << true;
        QTest::newRow("missing key against negative") << QVariant() << QVariant(-1) << "a"
                                                      << "z" << false;
        // Two items without a key both count as 0, and neither may be less than the other. A true
        // result in both directions would break the ordering a sort needs and the order of ties.
        QTest::newRow("both missing: equal, not less") << QVariant() << QVariant() << "a"
                                                       << "z" << false;
        // A key that cannot be read as a number makes the whole comparison use the texts, even
        // though the other key is numeric.
        QTest::newRow("not numbers: text decides") << QVariant("x") << QVariant(1) << "a"
                                                   << "b" << true;
        QTest::newRow("not numbers: text decides the other way") << QVariant("x") << QVariant(1) << "b"
                                                                 << "a" << false;
    }

    void numericItemOrder()
    {
        QFETCH(QVariant, left);
        QFETCH(QVariant, right);
        QFETCH(QString, leftText);
        QFETCH(QString, rightText);
        QFETCH(bool, less);
        NumericItem a(leftText), b(rightText);
        // An invalid variant is not stored, so the item has no key at all, as with a cell whose
        // key was never set.
        if (left.isValid()) a.setData(Qt::UserRole, left);
        if (right.isValid()) b.setData(Qt::UserRole, right);
        QCOMPARE(a < b, less);
    }

    // A heading and a rule of dashes contain no records. The earlier ranking, its count and
    // _last_n_results must then survive, and the console gets a notice instead.
    void textWithoutRecordsKeepsTheTable()
    {
        TestWindow w;
        w->_display(threeRecords);
        w->_display("Rank Name Elo\n-----\n");
        QCOMPARE(w->table->rowCount(), 3);
        QCOMPARE(w->_last_n_results, 3);
        QCOMPARE(w->lbl_count->text(), i18n::tr("lbl_classified", {{"n", 3}}));
        // The whole console text is compared, so the earlier successful display must have left
        // nothing in it.
        QCOMPARE(w->console->toPlainText(), i18n::tr("console_no_result"));
    }

    void clearing()
    {
        TestWindow w;
        w->_engines = QStringList{"Alpha"};
        w->_display(threeRecords);
        // Moves the indicator away from its initial Elo column, so that finding section 0 after
        // the clear proves the user's sort choice was kept.
        w->table->sortItems(col(ranking::Column::Rank), Qt::AscendingOrder);
        w->console->append("line");
        w->_clear_results();
        QCOMPARE(w->table->rowCount(), 0);
        // Clearing removes the rows but keeps the columns and their titles; QTableWidget::clear()
        // would have dropped the header items as well.
        QCOMPARE(w->table->columnCount(), 7);
        QCOMPARE(w->table->horizontalHeaderItem(2)->text(), QStringLiteral("Elo"));
        QCOMPARE(w->table->horizontalHeader()->sortIndicatorSection(), 0);
        QVERIFY(w->console->toPlainText().isEmpty());
        QCOMPARE(w->lbl_count->text(), QStringLiteral("—"));
        QCOMPARE(w->_last_n_results, 0);
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_cleared"));
        QCOMPARE(w->_engines, QStringList{"Alpha"});
    }

    // The surrounding blanks must be trimmed before the folder is taken from the path. An empty
    // field and a bare file name both give an empty folder, not ".".
    void loadAsksInThePgnFolder_data()
    {
        QTest::addColumn<QString>("pgn");
        QTest::addColumn<QString>("dir");
        QTest::newRow("PGN path") << "  /data/games/match.pgn "
                                  << "/data/games";
        QTest::newRow("empty PGN field") << ""
                                         << "";
        QTest::newRow("bare file name") << "match.pgn"
                                        << "";
    }

    void loadAsksInThePgnFolder()
    {
        QFETCH(QString, pgn);
        QFETCH(QString, dir);
        TestWindow w;
        w.field("pgn")->setText(pgn);
        w.field("out_txt")->setText("/kept.txt");
        w->_load_result_file(); // no answer queued: cancelled
        QCOMPARE(w.dialogs->requests.size(), 1);
        const ScriptedDialogs::Request r = w.dialogs->requests.first();
        QCOMPARE(r.kind, ScriptedDialogs::Kind::Open);
        QCOMPARE(r.caption, i18n::tr("dlg_load_result"));
        QCOMPARE(r.dir, dir);
        QCOMPARE(r.filter, i18n::tr("filt_txt"));
        // Cancelling the dialog must leave the output field and the status message as they were.
        QCOMPARE(w.field("out_txt")->text(), QStringLiteral("/kept.txt"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    void loadShowsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("LF") << QByteArray("Header\n\n 1 A : 2900 5 10 50\n 2 B : 2800 5 10 50\n")
                            << QStringList{"A", "B"};
        QTest::newRow("CR LF") << QByteArray("Header\r\n\r\n 1 A : 2900 5 10 50\r\n 2 B : 2800 5 10 50\r\n")
                               << QStringList{"A", "B"};
        // Here a single carriage return is the only separator and no line end follows the last
        // record, yet two records must come out.
        QTest::newRow("lone CR") << QByteArray("1 A : 2900 5 10 50\r2 B : 2800 5 10 50") << QStringList{"A", "B"};
        // Each byte that is not valid UTF-8 becomes one replacement character, so two bad bytes
        // give two of them, and the lines still parse as records.
        QTest::newRow("not UTF-8") << QByteArray("1 Caf\xe9 : 2900 5 10 50\n2 \xff\xfe : 2800 5 10 50\n")
                                   << QStringList{QString::fromUtf8("Caf\uFFFD"), QString::fromUtf8("\uFFFD\uFFFD")};
        // The length of 4 is passed explicitly because the literal starts with a zero byte, which
        // would otherwise end it at once. Zero bytes before and after the record must not stop it
        // from being found.
        QTest::newRow("binary with a ranking line")
            << QByteArray("\x00\x01\x02\n", 4) + "1 A : 2900 5 10 50\n" + QByteArray(1, '\0') << QStringList{"A"};
    }

    void loadShowsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("rating.txt"), bytes);
        TestWindow w;
        w->_engines = QStringList{"Kept"};
        // Queues the answer for the file dialog before the load asks for it; with an empty queue
        // the dialog counts as cancelled.
        w.dialogs->fileAnswers << path;
        w->_load_result_file();
        QCOMPARE(column(w->table, 1), names);
        QCOMPARE(w.field("out_txt")->text(), path);
        // The message names the file without its folder and gives the number of engines now in the
        // table.
        QCOMPARE(w->status->currentMessage(),
                 i18n::tr("status_res_loaded", {{"file", "rating.txt"}, {"n", int(names.size())}}));
        QCOMPARE(w->_engines, QStringList{"Kept"}); // a non-empty engine list stays
        QCOMPARE(w.dialogs->messageCount(), 0);
    }

    // A readable file without records still counts as loaded: its path goes into the output field
    // and no ranking is replaced.
    void loadWithoutRankingLines()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath("notes.txt"), "nothing to rank here\n");
        TestWindow w;
        w->_display(threeRecords);
        w.dialogs->fileAnswers << path;
        w->_load_result_file();
        QCOMPARE(w->table->rowCount(), 3);
        QVERIFY(w->console->toPlainText().contains(i18n::tr("console_no_result")));
        QCOMPARE(w.field("out_txt")->text(), path);
        // The number is the count of the ranking still on display, not of the records in this
        // file, hence 3 here and 0 in the fresh window below.
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_res_loaded", {{"file", "notes.txt"}, {"n", 3}}));

        TestWindow empty;
        empty.dialogs->fileAnswers << path;
        empty->_load_result_file();
        QCOMPARE(empty->status->currentMessage(), i18n::tr("status_res_loaded", {{"file", "notes.txt"}, {"n", 0}}));
    }

    void loadReadError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.txt";
        QTest::newRow("directory") << "folder";
    }

    // Reading has to succeed before anything is changed, so after a failure the table, the output
    // field and the status message are all as before, and one critical box is shown.
    void loadReadError()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder");
        TestWindow w;
        w.field("out_txt")->setText("/kept.txt");
        w->_display(threeRecords);
        w.dialogs->fileAnswers << dir.filePath(name);
        w->_load_result_file();
        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_read_err"));
        QVERIFY(!w.dialogs->lastMessage().text.isEmpty());
        QCOMPARE(w->table->rowCount(), 3);
        QCOMPARE(w.field("out_txt")->text(), QStringLiteral("/kept.txt"));
        QCOMPARE(w->status->currentMessage(), i18n::tr("status_ready"));
    }

    // An empty engine list is filled from the file (through _load_from_rating_file),
    // in file order with duplicates, also from lines the ranking parser rejects.
    void loadFillsAnEmptyEngineList()
    {
        QTemporaryDir dir;
        // The third line has a name but no full set of numbers: the table gets two rows, while the
        // engine list gets three names, with Zeta twice.
        const QString path =
            writeFile(dir.filePath("rating.txt"), "1 Zeta : 2900 5 10 50\n2 Alpha : 2800 5 10 50\n3 Zeta : -5\n");
        TestWindow w;
        w.dialogs->fileAnswers << path;
        w->_load_result_file();
        QCOMPARE(w->table->rowCount(), 2);
        QCOMPARE(w->_engines, (QStringList{"Zeta", "Alpha", "Zeta"}));
    }

    void rankingSignalCarriesTheRecordsInDisplayOrder()
    {
        TestWindow w;
        QList<QList<RankingRecord>> told;
        // Connected before the first display, so told records each signal with its list and its
        // size serves as a running count.
        QObject::connect(w->table, &ResultsTableWidget::rankingChanged,
                         [&told](const QList<RankingRecord> &records) { told << records; });
        const auto names = [](const QList<RankingRecord> &records) {
            QStringList list;
            for (const RankingRecord &r : records) list << r.name;
            return list;
        };

        // One signal per ranking shown, in the table's order, with the numbers of the rating text.
        w->_display(
            QStringLiteral("   1 Alpha : 2850.5 12 20 60\n   2 Beta : 2800 10 20 50\n   3 Gamma : 2900 0 4 0\n"));
        // _display both fills and sorts the table, yet only one signal may come out of it.
        // Listeners must not see the order between the steps.
        QCOMPARE(told.size(), 1);
        QCOMPARE(names(told.last()), column(w->table, col(ranking::Column::Engine)));
        // The ratings 2900, 2850.5 and 2800 put Gamma first, although it is third in the text and
        // in rank.
        QCOMPARE(names(told.last()), (QStringList{"Gamma", "Alpha", "Beta"}));
        // Index 1 is Alpha in the Elo order. The reference points into told and may dangle once
        // another signal is appended, so it is used only before the next sort.
        const RankingRecord &alpha = told.last().at(1);
        QCOMPARE(alpha.rank, qint64(1));
        QCOMPARE(alpha.elo, 2850.5);
        QCOMPARE(alpha.pts, 12.0);
        QCOMPARE(alpha.played, qint64(20));
        QCOMPARE(alpha.pct, qint64(60));
        QVERIFY(alpha.error);
        // Alpha has 12 points from 20 games, so p = 0.6 and the error is 400·√(0.24/20), about
        // 43.8. The record carries the unrounded value.
        QCOMPARE(*alpha.error, 400.0 * std::sqrt(0.6 * 0.4 / 20)); // σ = 400·√(p·(1−p)/n)
        QVERIFY(!told.last().at(0).error);                         // no point: the ranking shows "—"

        // A sort tells the new order once, and so does a clear.
        w->table->sortItems(col(ranking::Column::Rank), Qt::AscendingOrder);
        QCOMPARE(told.size(), 2);
        QCOMPARE(names(told.last()), (QStringList{"Alpha", "Beta", "Gamma"}));
        // Goes through the button and not _clear_results(), so its connection is tested too. The
        // signal then carries an empty list, which tells listeners to drop their ranking.
        QTest::mouseClick(w->btn_clr, Qt::LeftButton);
        QCOMPARE(told.size(), 3);
        QVERIFY(told.last().isEmpty());

        // A text without a ranking line changes nothing and tells nothing.
        w->_display(QStringLiteral("no ranking here\n"));
        QCOMPARE(told.size(), 3);
    }
};

// QTEST_MAIN supplies main(), which creates the application object that widgets need and runs the
// slots. The moc output is included below because a class with Q_OBJECT defined in a .cpp file
// needs its meta-object code in the same translation unit.
QTEST_MAIN(TestResultsTable)
#include "tst_resultstable.moc"
