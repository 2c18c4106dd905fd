// The head-to-head window's "Endings" tab on a small file: its counts per engine against what the file
// holds, the warning colour and the games in a cell's tooltip, Enter and a double-click copying them, the
// summary line, the pairs' openings, the sort, the report made on a worker and shown whole, the two CSV
// exports and the texts in another language.
#include "support/endingsfixture.h"
#include "support/testwindow.h"

#include "headtohead/h2hcolumns.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <tuple>

namespace {

struct Fixture {
    QTemporaryDir dir;
    TestWindow w;
    QString pgn;

    explicit Fixture(const QByteArray &games = endingsfixture::smallFile())
    {
        pgn = dir.filePath(QStringLiteral("games.pgn"));
        writeFile(pgn, games);
        w.field("pgn")->setText(pgn);
        w.field("elsko")->setText(QStringLiteral(KELLMARK_ELSKO_REF));
        w.field("out_txt")->setText(dir.filePath(QStringLiteral("rating.txt")));
        w->_set_lang("en");
    }

    HeadToHeadWindow *open()
    {
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("h2h_btn"));
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        HeadToHeadWindow *h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
        return settle(h) ? h : nullptr;
    }
};

QModelIndex cell(const QTableView *table, int row, int column) { return table->model()->index(row, column); }

QString textOf(const QTableView *table, int row, int column) { return cell(table, row, column).data().toString(); }

QString tipOf(const QTableView *table, int row, int column)
{
    return cell(table, row, column).data(Qt::ToolTipRole).toString();
}

QColor colourOf(const QTableView *table, int row, int column)
{
    return cell(table, row, column).data(Qt::ForegroundRole).value<QBrush>().color();
}

QStringList rowTexts(const QTableView *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->model()->columnCount(); ++c) texts << textOf(table, row, c);
    return texts;
}

// The engines in the order shown.
QStringList engines(const QTableView *table)
{
    QStringList names;
    for (int r = 0; r < table->model()->rowCount(); ++r) names << textOf(table, r, 0);
    return names;
}

int rowOf(const QTableView *table, const QString &name) { return int(engines(table).indexOf(name)); }

HeadToHeadEndingsTab *endingsTabOf(HeadToHeadWindow *h)
{
    return h->findChild<HeadToHeadEndingsTab *>(QStringLiteral("h2h_endings_tab"));
}

// The endings tab, made the current one.
HeadToHeadEndingsTab *shownEndingsTab(HeadToHeadWindow *h)
{
    HeadToHeadEndingsTab *tab = endingsTabOf(h);
    h->tabs->setCurrentWidget(tab);
    return tab;
}

// The columns of the table, by place.
enum { Games = 1, TimeLoss, Illegal, Crash, Stalled, Other, AdjWin, AdjLoss, AdjDraw, Normal, Moves };

} // namespace

class TestH2hEndings : public QObject {
    Q_OBJECT

private slots:
    void countsColoursAndTooltips();
    void copiesByKeyboardAndDoubleClick();
    void sortsWithTiesInCrosstableOrder_data();
    void sortsWithTiesInCrosstableOrder();
    void tooltipListsAtMostTwentyGames();
    void nameColumnFitsEveryRow_data();
    void nameColumnFitsEveryRow();
    void reportShownOnlyWhole_data();
    void reportShownOnlyWhole();
    void replacedGamesFreedOnThePool();
    void currentCellKeptAcrossNewReport_data();
    void currentCellKeptAcrossNewReport();
    void exportsCsv();
    void otherLanguage();
};

void TestH2hEndings::countsColoursAndTooltips()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    // After the match tab and "Elo over time", found by its name.
    auto *tab = endingsTabOf(h);
    QVERIFY(tab);
    QCOMPARE(h->tabs->indexOf(tab), 5);
    QCOMPARE(h->tabs->tabText(h->tabs->indexOf(tab)), QStringLiteral("Endings"));
    auto *table = h->findChild<QTableView *>(QStringLiteral("h2h_endings"));
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(rowTexts(table, 0), (QStringList{"A", "6", "1", "0", "0", "0", "1", "0", "0", "0", "3", "2.2"}));
    QCOMPARE(rowTexts(table, 1), (QStringList{"B", "5", "0", "0", "0", "0", "1", "0", "0", "1", "1", "1.8"}));
    QCOMPARE(rowTexts(table, 2), (QStringList{"C", "5", "0", "1", "2", "0", "0", "0", "0", "1", "2", "2.0"}));
    QCOMPARE(tab->h2h_endings_summary->text(),
             QStringLiteral("3 engine(s) have abnormal endings: 1 loss(es) on time, 1 illegal move(s), 2 crash(es) or "
                            "disconnect(s), 1 other abnormal end(s)"));

    // Abnormal cells warn; an adjudication lists its games without the warning; an empty cell is plain.
    const QColor warn(theme::WARN);
    QCOMPARE(colourOf(table, 2, Crash), warn);
    QCOMPARE(colourOf(table, 0, TimeLoss), warn);
    QVERIFY(colourOf(table, 2, AdjDraw) != warn);
    QVERIFY(!tipOf(table, 2, AdjDraw).isEmpty());
    QVERIFY(tipOf(table, 1, TimeLoss).isEmpty());
    QVERIFY(colourOf(table, 1, TimeLoss) != warn);
    QCOMPARE(tipOf(table, 2, Crash), QStringLiteral("Game 3 against A as Black, round 3: Black disconnects\n"
                                                    "Game 6 against A as White, round 6: White crashes\n"
                                                    "Enter or double-click: copy these games (number and opponent)"));
    QCOMPARE(tipOf(table, 2, Illegal).section(u'\n', 0, 0),
             QStringLiteral("Game 5 against B as Black, round 5: illegal move"));
    QCOMPARE(tipOf(table, 0, Other).section(u'\n', 0, 0), QStringLiteral("Game 7 against B as White, round 7: Zapped"));

    // Sortable: by games, the counts move with their engine.
    table->sortByColumn(Games, Qt::DescendingOrder);
    QCOMPARE(textOf(table, 0, 0), QStringLiteral("A"));
    table->sortByColumn(Crash, Qt::DescendingOrder);
    QCOMPARE(rowTexts(table, 0).at(Crash), QStringLiteral("2"));
    QCOMPARE(textOf(table, 0, 0), QStringLiteral("C"));

    // The pair from one FEN, won by White twice.
    QCOMPARE(tab->h2h_endings_pairs->text(),
             QStringLiteral("1 pair(s): 1 won twice by White, 0 twice by Black, 0 twice by the same engine."));
    QCOMPARE(tab->h2h_openings->rowCount(), 1);
    QCOMPARE(tab->h2h_openings->item(0, 0)->text(), QStringLiteral("8/8/8/8/8/8/8/K1k5 w - - 0 1"));
    QCOMPARE(tab->h2h_openings->item(0, 2)->text(), QStringLiteral("1"));
    QVERIFY(!table->accessibleName().isEmpty());
}

void TestH2hEndings::copiesByKeyboardAndDoubleClick()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    auto *tab = shownEndingsTab(h);
    QTableView *table = tab->h2h_endings;
    // Sorted first: the copy follows the engine of the row shown.
    table->sortByColumn(Games, Qt::AscendingOrder);
    const int c = rowOf(table, "C");
    table->setFocus();
    table->setCurrentIndex(cell(table, c, Crash));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3\tA\n6\tA\n"));
    QCOMPARE(h->lbl_status->text(), QStringLiteral("2 game(s) copied to the clipboard."));

    const int a = rowOf(table, "A");
    table->scrollTo(cell(table, a, TimeLoss));
    const QRect rect = table->visualRect(cell(table, a, TimeLoss));
    // A double-click as the system sends it: a click, then the second press as a double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\tB\n"));
    // A cell without games, or one of a plain number, copies nothing.
    table->setCurrentIndex(cell(table, a, Games));
    QTest::keyClick(table, Qt::Key_Enter);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\tB\n"));
}

void TestH2hEndings::sortsWithTiesInCrosstableOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");
    // A has 6 games, B and C 5 each; crashes: A 0, B 0, C 2; average lengths 2.2, 1.8, 2.0.
    QTest::newRow("games ascending, a tie") << int(Games) << Qt::AscendingOrder << QStringList{"B", "C", "A"};
    QTest::newRow("games descending, a tie") << int(Games) << Qt::DescendingOrder << QStringList{"A", "B", "C"};
    QTest::newRow("crashes descending, a tie") << int(Crash) << Qt::DescendingOrder << QStringList{"C", "A", "B"};
    QTest::newRow("names descending") << 0 << Qt::DescendingOrder << QStringList{"C", "B", "A"};
    QTest::newRow("average length") << int(Moves) << Qt::AscendingOrder << QStringList{"B", "C", "A"};
    QTest::newRow("no column: the crosstable's order") << -1 << Qt::AscendingOrder << QStringList{"A", "B", "C"};
}

void TestH2hEndings::sortsWithTiesInCrosstableOrder()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    HeadToHeadEndingsTab *tab = shownEndingsTab(h);
    QTableView *table = tab->h2h_endings;
    // Sorted by another column before, so that the ties cannot keep an order left by that one by chance.
    table->sortByColumn(0, Qt::DescendingOrder);
    table->setCurrentIndex(cell(table, rowOf(table, "A"), Crash));
    table->sortByColumn(column, order);
    QCOMPARE(engines(table), expected);
    // The current cell stays on its engine.
    QCOMPARE(table->currentIndex().column(), int(Crash));
    QCOMPARE(textOf(table, table->currentIndex().row(), 0), QStringLiteral("A"));

    // A new report comes sorted as the table is.
    tab->setGames(tab->report()->tally, h->table().names());
    QVERIFY(settle(h));
    QCOMPARE(engines(table), expected);
    QCOMPARE(rowTexts(table, rowOf(table, "C")),
             (QStringList{"C", "5", "0", "1", "2", "0", "0", "0", "0", "1", "2", "2.0"}));
}

void TestH2hEndings::tooltipListsAtMostTwentyGames()
{
    // A loses on time with White in 23 games.
    QByteArray games;
    for (int i = 1; i <= 23; ++i)
        games += endingsfixture::game("A", "B", "0-1", "[Round \"" + QByteArray::number(i) + "\"]\n",
                                      "1. e4 {White loses on time} 0-1");
    Fixture f(games);
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    HeadToHeadEndingsTab *tab = shownEndingsTab(h);
    QTableView *table = tab->h2h_endings;
    const int a = rowOf(table, "A");
    QVERIFY(a >= 0);
    QCOMPARE(textOf(table, a, TimeLoss), QStringLiteral("23"));
    const QStringList lines = tipOf(table, a, TimeLoss).split(u'\n');
    QCOMPARE(lines.size(), HeadToHeadEndingsTab::TOOLTIP_GAMES + 2);
    QCOMPARE(lines.at(19), QStringLiteral("Game 20 against B as White, round 20: White loses on time"));
    QCOMPARE(lines.at(20), QStringLiteral("… and 3 more"));
    // The copy holds every game, not only those of the tooltip.
    table->setFocus();
    table->setCurrentIndex(cell(table, a, TimeLoss));
    QTest::keyClick(table, Qt::Key_Return);
    const QStringList copied = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), 23);
    QCOMPARE(copied.last(), QStringLiteral("23\tB"));
}

void TestH2hEndings::nameColumnFitsEveryRow_data()
{
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("a long name") << QByteArray("zz an engine of a longer name");
    QTest::newRow("a name past the most") << QByteArray("zz ").append(QByteArray(120, 'w'));
}

void TestH2hEndings::nameColumnFitsEveryRow()
{
    QFETCH(QByteArray, last);
    // A ring of short names with the long one after all of them, in the file and by name: more rows than a
    // view measures by itself.
    QByteArray games;
    const auto name = [&](int i) { return i == 1200 ? last : "E" + QByteArray::number(10000 + i); };
    for (int i = 0; i < 1200; ++i)
        games += endingsfixture::game(name(i).constData(), name(i + 1).constData(), "1-0", QByteArray(), "1. e4 1-0");
    Fixture f(games);
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    HeadToHeadEndingsTab *tab = shownEndingsTab(h);
    QTableView *table = tab->h2h_endings;
    QCOMPARE(table->model()->rowCount(), 1201);
    QVERIFY(rowOf(table, QString::fromLatin1(last)) > 1000);
    const int advance = table->fontMetrics().horizontalAdvance(QString::fromLatin1(last));
    // As wide as the name, or as the crosstable's engine column at most.
    QCOMPARE(table->horizontalHeader()->sectionSize(0),
             std::min(advance + headtohead::ColumnFit::PAD, headtohead::ColumnFit::NAME_MOST));
}

void TestH2hEndings::reportShownOnlyWhole_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("shown");
    QTest::newRow("left to end") << QString() << true;
    QTest::newRow("window closed") << "close" << false;
    QTest::newRow("newer games") << "games" << true;
    QTest::newRow("new request") << "request" << true;
    QTest::newRow("stopped, then resumed") << "resume" << true;
}

void TestH2hEndings::reportShownOnlyWhole()
{
    QFETCH(QString, then);
    QFETCH(bool, shown);
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    HeadToHeadEndingsTab *tab = shownEndingsTab(h);
    const std::shared_ptr<const headtohead::EndingsReport> before = tab->report();
    QVERIFY(before);
    const QString summary = tab->h2h_endings_summary->text();
    QSignalSpy resets(tab->model(), &QAbstractItemModel::modelReset);

    tab->setGames(before->tally, h->table().names());
    // Made on a worker: its progress shows, the report shown stays until the new one is whole.
    QVERIFY(tab->computing());
    QVERIFY(!tab->h2h_endings_progress->isHidden());
    QVERIFY(!tab->h2h_endings_progress->accessibleName().isEmpty());
    QCOMPARE(tab->h2h_endings_summary->text(), QStringLiteral("Counting the endings…"));
    QCOMPARE(tab->report(), before);
    if (then == "close") {
        h->close();
    } else if (then == "games") {
        tab->setGames(before->tally, h->table().names());
    } else if (then == "request") {
        h->refresh();
    } else if (then == "resume") {
        tab->stop();
        tab->resume();
    }
    // A close or a new request drops the report at once, before anything is delivered.
    if (then == "close" || then == "request") {
        QVERIFY(!tab->computing());
        QVERIFY(tab->h2h_endings_progress->isHidden());
        QCOMPARE(tab->h2h_endings_summary->text(), summary);
    }
    QVERIFY(settle(h));
    // The dropped workers have handed back too: nothing they made is shown.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    deliverPosted();
    QVERIFY(!tab->computing());
    QVERIFY(tab->h2h_endings_progress->isHidden());
    QCOMPARE(resets.count(), shown ? 1 : 0);
    QCOMPARE(tab->report() != before, shown);
    QCOMPARE(tab->report()->rows.size(), size_t(3));
    QCOMPARE(rowTexts(tab->h2h_endings, 0),
             (QStringList{"A", "6", "1", "0", "0", "0", "1", "0", "0", "0", "3", "2.2"}));
    QCOMPARE(tab->h2h_endings_summary->text(), summary);
}

void TestH2hEndings::replacedGamesFreedOnThePool()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    HeadToHeadEndingsTab *tab = endingsTabOf(h);
    const std::shared_ptr<const headtohead::Tally> games = tab->report()->tally;
    // A copy of the games whose deleter notes the thread it runs on: once its report is shown, that report
    // is its last owner.
    const auto freedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
    tab->setGames(std::shared_ptr<const headtohead::Tally>(new headtohead::Tally(*games),
                                                           [freedOn](const headtohead::Tally *tally) {
                                                               freedOn->store(QThread::currentThread());
                                                               delete tally;
                                                           }),
                  h->table().names());
    QVERIFY(settle(h));
    QVERIFY(tab->report()->tally != games);
    // The next report replaces it: the games it held go on a worker, as a large field's would.
    tab->setGames(games, h->table().names());
    QVERIFY(settle(h));
    QCOMPARE(tab->report()->tally, games);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QVERIFY(freedOn->load() != nullptr);
    QVERIFY(freedOn->load() != QThread::currentThread());
}

void TestH2hEndings::currentCellKeptAcrossNewReport_data()
{
    QTest::addColumn<QByteArray>("games");
    QTest::addColumn<QString>("copied"); // by Enter afterwards; empty: no current cell
    QTest::newRow("the same games") << endingsfixture::smallFile() << QStringLiteral("3\tA\n6\tA\n");
    // Appended: C crashes once more.
    QTest::newRow("more games") << endingsfixture::smallFile() +
                                       endingsfixture::game("C", "B", "0-1", QByteArray(), "1. e4 {White crashes} 0-1")
                                << QStringLiteral("3\tA\n6\tA\n10\tB\n");
    QTest::newRow("the engine gone") << endingsfixture::game("A", "B", "1-0", QByteArray(), "1. e4 1-0") << QString();
}

void TestH2hEndings::currentCellKeptAcrossNewReport()
{
    QFETCH(QByteArray, games);
    QFETCH(QString, copied);
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    HeadToHeadEndingsTab *tab = shownEndingsTab(h);
    QTableView *table = tab->h2h_endings;
    table->sortByColumn(Games, Qt::AscendingOrder);
    table->setFocus();
    table->setCurrentIndex(cell(table, rowOf(table, "C"), Crash));
    QVERIFY(table->selectionModel()->isSelected(table->currentIndex()));
    const std::shared_ptr<const headtohead::EndingsReport> before = tab->report();
    // Read again, as a refresh of a followed file does: a new report.
    writeFile(f.pgn, games);
    QVERIFY(f.open() == h);
    QVERIFY(tab->report() != before);
    QGuiApplication::clipboard()->clear();
    if (copied.isEmpty()) {
        QVERIFY(!table->currentIndex().isValid());
        QVERIFY(!table->selectionModel()->hasSelection());
        return;
    }
    QCOMPARE(textOf(table, table->currentIndex().row(), 0), QStringLiteral("C"));
    QCOMPARE(table->currentIndex().column(), int(Crash));
    QVERIFY(table->selectionModel()->isSelected(table->currentIndex()));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void TestH2hEndings::exportsCsv()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    auto *tab = shownEndingsTab(h);
    QVERIFY(h->btn_csv->isEnabled());
    // A click on `button` answered with a file of the fixture's folder: whether it settled, the path proposed
    // and the bytes saved.
    const auto save = [&](QAbstractButton *button, const QString &answer) {
        const QString out = f.dir.filePath(answer);
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(button, Qt::LeftButton);
        const bool settled = settle(h);
        return std::make_tuple(settled, f.w.dialogs->of(ScriptedDialogs::Kind::Save).last().dir, readBytes(out));
    };
    const auto [tableSettled, tableProposed, table] = save(h->btn_csv, "endings-out.csv");
    QVERIFY(tableSettled);
    QCOMPARE(tableProposed, f.dir.filePath("endings.csv"));
    QCOMPARE(table, QByteArray("engine,games,time_losses,illegal_moves,crashes,stalled,other_abnormal,"
                               "adjudicated_wins,adjudicated_losses,adjudicated_draws,decided_normally,"
                               "average_moves\r\n"
                               "A,6,1,0,0,0,1,0,0,0,3,2.2\r\n"
                               "B,5,0,0,0,0,1,0,0,1,1,1.8\r\n"
                               "C,5,0,1,2,0,0,0,0,1,2,2.0\r\n"));

    const auto [gamesSettled, gamesProposed, games] = save(tab->h2h_endings_games_csv, "games-out.csv");
    QVERIFY(gamesSettled);
    QCOMPARE(gamesProposed, f.dir.filePath("abnormal_games.csv"));
    QCOMPARE(games, QByteArray("game,white,black,result,round,ending\r\n"
                               "1,A,B,0-1,1,White loses on time\r\n"
                               "3,A,C,1-0,3,Black disconnects\r\n"
                               "4,C,B,1/2-1/2,4,adjudication\r\n"
                               "5,B,C,1-0,5,illegal move\r\n"
                               "6,C,A,*,6,White crashes\r\n"
                               "7,A,B,1-0,7,Zapped\r\n"));
    QCOMPARE(f.w.dialogs->messageCount(), 0);
}

void TestH2hEndings::otherLanguage()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    auto *tab = endingsTabOf(h);
    f.w->_set_lang("de");
    QCOMPARE(h->tabs->tabText(h->tabs->indexOf(tab)), QStringLiteral("Partieenden"));
    QCOMPARE(tab->h2h_endings->model()->headerData(TimeLoss, Qt::Horizontal).toString(),
             QStringLiteral("Zeitverluste"));
    QVERIFY(tab->h2h_endings_summary->text().startsWith(QStringLiteral("3 Engine(s) mit abnormalen Enden: ")));
    QVERIFY(tipOf(tab->h2h_endings, 0, TimeLoss).startsWith(QStringLiteral("Partie 1 gegen B mit Weiß")));
    QCOMPARE(tab->h2h_endings_games_csv->accessibleName(), tab->h2h_endings_games_csv->text());
}

QTEST_MAIN(TestH2hEndings)
#include "tst_h2hendings.moc"
