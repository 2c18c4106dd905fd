// The head-to-head window's "Endings" tab on a small file: its counts per engine against what the file
// holds, the warning colour and the games in a cell's tooltip, Enter and a double-click copying them, the
// summary line, the pairs' openings, the two CSV exports and the texts in another language.
#include "support/endingsfixture.h"
#include "support/testwindow.h"

#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

namespace {

struct Fixture {
    QTemporaryDir dir;
    TestWindow w;
    QString pgn;

    Fixture()
    {
        pgn = dir.filePath(QStringLiteral("games.pgn"));
        writeFile(pgn, endingsfixture::smallFile());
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

QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) texts << table->item(row, c)->text();
    return texts;
}

int rowOf(const QTableWidget *table, const QString &name)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == name) return r;
    return -1;
}

// The columns of the table, by place.
enum { Games = 1, TimeLoss, Illegal, Crash, Stalled, Other, AdjWin, AdjLoss, AdjDraw, Normal, Moves };

} // namespace

class TestH2hEndings : public QObject {
    Q_OBJECT

private slots:
    void countsColoursAndTooltips();
    void copiesByKeyboardAndDoubleClick();
    void exportsCsv();
    void otherLanguage();
};

void TestH2hEndings::countsColoursAndTooltips()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    // After the match tab and "Elo over time", found by its name.
    auto *tab = h->findChild<HeadToHeadEndingsTab *>(QStringLiteral("h2h_endings_tab"));
    QVERIFY(tab);
    QCOMPARE(h->tabs->indexOf(tab), 5);
    QCOMPARE(h->tabs->tabText(h->tabs->indexOf(tab)), QStringLiteral("Endings"));
    auto *table = h->findChild<QTableWidget *>(QStringLiteral("h2h_endings"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(rowTexts(table, 0), (QStringList{"A", "6", "1", "0", "0", "0", "1", "0", "0", "0", "3", "2.2"}));
    QCOMPARE(rowTexts(table, 1), (QStringList{"B", "5", "0", "0", "0", "0", "1", "0", "0", "1", "1", "1.8"}));
    QCOMPARE(rowTexts(table, 2), (QStringList{"C", "5", "0", "1", "2", "0", "0", "0", "0", "1", "2", "2.0"}));
    QCOMPARE(tab->h2h_endings_summary->text(),
             QStringLiteral("3 engine(s) have abnormal endings: 1 loss(es) on time, 1 illegal move(s), 2 crash(es) or "
                            "disconnect(s), 1 other abnormal end(s)"));

    // Abnormal cells warn; an adjudication lists its games without the warning; an empty cell is plain.
    const QColor warn(theme::WARN);
    QCOMPARE(table->item(2, Crash)->foreground().color(), warn);
    QCOMPARE(table->item(0, TimeLoss)->foreground().color(), warn);
    QVERIFY(table->item(2, AdjDraw)->foreground().color() != warn);
    QVERIFY(!table->item(2, AdjDraw)->toolTip().isEmpty());
    QVERIFY(table->item(1, TimeLoss)->toolTip().isEmpty());
    QVERIFY(table->item(1, TimeLoss)->foreground().color() != warn);
    QCOMPARE(table->item(2, Crash)->toolTip(),
             QStringLiteral("Game 3 against A as Black, round 3: Black disconnects\n"
                            "Game 6 against A as White, round 6: White crashes\n"
                            "Enter or double-click: copy these games (number and opponent)"));
    QCOMPARE(table->item(2, Illegal)->toolTip().section(u'\n', 0, 0),
             QStringLiteral("Game 5 against B as Black, round 5: illegal move"));
    QCOMPARE(table->item(0, Other)->toolTip().section(u'\n', 0, 0),
             QStringLiteral("Game 7 against B as White, round 7: Zapped"));

    // Sortable: by games, the counts move with their engine.
    table->sortByColumn(Games, Qt::DescendingOrder);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("A"));
    table->sortByColumn(Crash, Qt::DescendingOrder);
    QCOMPARE(rowTexts(table, 0).at(Crash), QStringLiteral("2"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("C"));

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
    auto *tab = h->findChild<HeadToHeadEndingsTab *>(QStringLiteral("h2h_endings_tab"));
    h->tabs->setCurrentWidget(tab);
    QTableWidget *table = tab->h2h_endings;
    // Sorted first: the copy follows the engine of the row shown.
    table->sortByColumn(Games, Qt::AscendingOrder);
    const int c = rowOf(table, "C");
    table->setFocus();
    table->setCurrentCell(c, Crash);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("3\tA\n6\tA\n"));
    QCOMPARE(h->lbl_status->text(), QStringLiteral("2 game(s) copied to the clipboard."));

    const int a = rowOf(table, "A");
    table->scrollToItem(table->item(a, TimeLoss));
    const QRect rect = table->visualItemRect(table->item(a, TimeLoss));
    // A double-click as the system sends it: a click, then the second press as a double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\tB\n"));
    // A cell without games, or one of a plain number, copies nothing.
    table->setCurrentCell(a, Games);
    QTest::keyClick(table, Qt::Key_Enter);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\tB\n"));
}

void TestH2hEndings::exportsCsv()
{
    Fixture f;
    HeadToHeadWindow *h = f.open();
    QVERIFY(h);
    auto *tab = h->findChild<HeadToHeadEndingsTab *>(QStringLiteral("h2h_endings_tab"));
    h->tabs->setCurrentWidget(tab);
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
    auto *tab = h->findChild<HeadToHeadEndingsTab *>(QStringLiteral("h2h_endings_tab"));
    f.w->_set_lang("de");
    QCOMPARE(h->tabs->tabText(h->tabs->indexOf(tab)), QStringLiteral("Partieenden"));
    QCOMPARE(tab->h2h_endings->horizontalHeaderItem(TimeLoss)->text(), QStringLiteral("Zeitverluste"));
    QVERIFY(tab->h2h_endings_summary->text().startsWith(QStringLiteral("3 Engine(s) mit abnormalen Enden: ")));
    QVERIFY(tab->h2h_endings->item(0, TimeLoss)->toolTip().startsWith(QStringLiteral("Partie 1 gegen B mit Weiß")));
    QCOMPARE(tab->h2h_endings_games_csv->accessibleName(), tab->h2h_endings_games_csv->text());
}

QTEST_MAIN(TestH2hEndings)
#include "tst_h2hendings.moc"
