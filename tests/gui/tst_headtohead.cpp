// The head-to-head window through the main window: opening it from the results group, its three tabs
// against the ranking of the reference calculator, its refresh after a run and a result load, the
// language switch, and its exports.
#include "support/testwindow.h"

#include "app/theme.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hwindow.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kThreeGames = "[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
                               "[White \"Beta\"]\n[Black \"Gamma\"]\n[Result \"1/2-1/2\"]\n\n1. d4 1/2-1/2\n\n"
                               "[White \"Gamma\"]\n[Black \"Alpha\"]\n[Result \"*\"]\n\n1. c4 *\n";

QString cell(const QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

QStringList column(const QTableView *view, int c)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r) texts << cell(view, r, c);
    return texts;
}

QStringList rankingColumn(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, c)->text();
    return texts;
}

QStringList headers(const QTableView *view)
{
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// A window with a PGN in a temporary folder, the reference calculator and a result path beside it.
struct Fixture {
    QTemporaryDir dir;
    TestWindow w;
    QString pgn;

    explicit Fixture(const QByteArray &games = QByteArray())
    {
        pgn = dir.filePath(QStringLiteral("games.pgn"));
        if (games.isEmpty())
            QFile::copy(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn"), pgn);
        else
            writeFile(pgn, games);
        w.field("pgn")->setText(QStringLiteral("  ") + pgn + QStringLiteral(" "));
        w.field("elsko")->setText(QStringLiteral(KELLMARK_ELSKO_REF));
        w.field("out_txt")->setText(dir.filePath(QStringLiteral("rating.txt")));
    }

    bool calculate()
    {
        QTest::mouseClick(w->btn_run, Qt::LeftButton);
        return QTest::qWaitFor([this] { return w->btn_run->isEnabled(); }, 60000) && w->table->rowCount() > 0;
    }

    HeadToHeadWindow *open()
    {
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("h2h_btn"));
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
    }
};

} // namespace

class TestHeadToHead : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { i18n::setCurrentLanguage("fr"); }

    void buttonInTheResultsRow()
    {
        TestWindow w;
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("h2h_btn"));
        QVERIFY(button);
        QCOMPARE(button, w->_btn_h2h);
        QCOMPARE(button->text(), QStringLiteral("⚔  Confrontations"));
        QCOMPARE(button->toolTip(), i18n::tr("tip_h2h"));
        QCOMPARE(button->parentWidget(), w->_btn_save_res->parentWidget());
        w->_set_lang("en");
        QCOMPARE(button->text(), QStringLiteral("⚔  Head-to-head"));
    }

    void noPgnWarns_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty field") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/games.pgn");
        QTest::newRow("a folder") << QStringLiteral("<dir>");
    }

    void noPgnWarns()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (path == u"<dir>") path = dir.path();
        TestWindow w;
        w.field("pgn")->setText(path);
        QTest::mouseClick(w->_btn_h2h, Qt::LeftButton);
        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Warning);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_pgn_missing"));
        QCOMPARE(w.dialogs->lastMessage().text, i18n::tr("dlg_pgn_missing_d"));
        QVERIFY(!w->_h2h);
    }

    void unreadablePgnIsCritical()
    {
        TestWindow w;
        w.field("pgn")->setText(QStringLiteral("/proc/self/mem"));
        QTest::mouseClick(w->_btn_h2h, Qt::LeftButton);
        QCOMPARE(w.dialogs->messageCount(), 1);
        QCOMPARE(w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(w.dialogs->lastMessage().caption, i18n::tr("dlg_pgn_err"));
        QVERIFY(!w.dialogs->lastMessage().text.isEmpty());
        QVERIFY(!w->_h2h);
    }

    void tabsAgreeWithTheReferenceRanking()
    {
        // The sample rated by the reference calculator: the crosstable follows the ranking's order and
        // Elo texts, and its points and games, counted here from the PGN, are those the calculator counted.
        Fixture f;
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QVERIFY(h->isVisible());
        QVERIFY(h->isWindow());
        QVERIFY(!h->isModal());
        QCOMPARE(h->windowTitle(), i18n::tr("dlg_h2h_title", {{"file", "games.pgn"}}));
        QCOMPARE(h->tabs->count(), 3);
        QCOMPARE(h->findChild<QTableView *>("h2h_crosstable"), h->crosstable);
        QCOMPARE(h->findChild<QTableView *>("h2h_los"), h->los);
        QCOMPARE(h->findChild<HeadToHeadChart *>("h2h_chart"), h->chart);

        const int n = f.w->table->rowCount();
        QCOMPARE(n, 10);
        QCOMPARE(h->crosstable->model()->rowCount(), n);
        QCOMPARE(h->crosstable->model()->columnCount(), headtohead::HeadToHead::CROSS_FIXED + n);
        QCOMPARE(h->los->model()->columnCount(), headtohead::HeadToHead::LOS_FIXED + n);
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 rankingColumn(f.w->table, col(ranking::Column::Engine)));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)),
                 rankingColumn(f.w->table, col(ranking::Column::Elo)));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Points)),
                 rankingColumn(f.w->table, col(ranking::Column::Points)));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Games)),
                 rankingColumn(f.w->table, col(ranking::Column::Games)));
        QCOMPARE(column(h->los, col(headtohead::LosColumn::Engine)),
                 rankingColumn(f.w->table, col(ranking::Column::Engine)));
        QCOMPARE(h->chart->bars().size(), n);
        QCOMPARE(h->chart->bars().first().name, f.w->table->item(0, col(ranking::Column::Engine))->text());

        // Opponent cells are symmetric: points of A against B plus those of B against A make their games.
        for (int a = 0; a < n; ++a) {
            QCOMPARE(cell(h->crosstable, a, 7 + a), QStringLiteral("—"));
            QCOMPARE(cell(h->los, a, 2 + a), QStringLiteral("—"));
            for (int b = 0; b < n; ++b) {
                const QString ab = cell(h->crosstable, a, 7 + b);
                if (a == b || ab.isEmpty()) continue;
                const QString ba = cell(h->crosstable, b, 7 + a);
                const double games = ab.section(u'/', 1).toDouble();
                QCOMPARE(ba.section(u'/', 1).toDouble(), games);
                QCOMPARE(ab.section(u'/', 0, 0).toDouble() + ba.section(u'/', 0, 0).toDouble(), games);
                const QString lab = cell(h->los, a, 2 + b), lba = cell(h->los, b, 2 + a);
                if (!lab.isEmpty()) QCOMPARE(lab.chopped(1).toInt() + lba.chopped(1).toInt(), 100);
            }
        }
        QCOMPARE(h->crosstable->model()->index(0, 8).data(Qt::ToolTipRole).toString().isEmpty(),
                 cell(h->crosstable, 0, 8).isEmpty());
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", h->table().counted()}}));
    }

    void gamesAreTheRankings()
    {
        // A byte-order mark before the first tag, a tag section without move text, a blank-only name:
        // each engine's games are those the bundled calculator rated, and no games cell warns.
        Fixture f("\xef\xbb\xbf[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n"
                  "[White \"Beta\"]\n[Black \"Gamma\"]\n[Result \"1/2-1/2\"]\n\n1. d4 1/2-1/2\n\n"
                  "[White \"   \"]\n[Black \"Alpha\"]\n[Result \"0-1\"]\n\n0-1\n"
                  "[White \"Gamma\"]\n[Black \"Alpha\"]\n[Result \"1-0\"]\n1-0\n");
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        const int games = col(headtohead::CrossColumn::Games);
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 rankingColumn(f.w->table, col(ranking::Column::Engine)));
        QCOMPARE(column(h->crosstable, games), rankingColumn(f.w->table, col(ranking::Column::Games)));
        QCOMPARE(column(h->crosstable, games), (QStringList{"2", "2", "2"}));
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", 3}}));
        QCOMPARE(h->lbl_left_out->text(), i18n::tr("lbl_h2h_left_out", {{"n", 1}}));
        const QColor plain(theme::FG);
        for (int r = 0; r < 3; ++r) {
            const QModelIndex at = h->crosstable->model()->index(r, games);
            QCOMPARE(at.data(Qt::ForegroundRole).value<QBrush>().color(), plain);
            QVERIFY(at.data(Qt::ToolTipRole).isNull());
        }

        // A ranking that counts otherwise (another calculator, an older PGN): that cell warns and
        // gives both counts.
        const QString rating = writeFile(f.dir.filePath("other.txt"), "1 Gamma : 2900 1 2 50\n2 Alpha : 2800 2 5 40\n");
        f.w.dialogs->fileAnswers << rating;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)), (QStringList{"Gamma", "Alpha", "Beta"}));
        const QModelIndex gamma = h->crosstable->model()->index(0, games);
        const QModelIndex alpha = h->crosstable->model()->index(1, games);
        const QModelIndex beta = h->crosstable->model()->index(2, games);
        QCOMPARE(gamma.data(Qt::ForegroundRole).value<QBrush>().color(), plain);
        QCOMPARE(beta.data(Qt::ForegroundRole).value<QBrush>().color(), plain);
        QVERIFY(alpha.data(Qt::ForegroundRole).value<QBrush>().color() != plain);
        QCOMPARE(alpha.data().toString(), QStringLiteral("2"));
        QCOMPARE(alpha.data(Qt::ToolTipRole).toString(),
                 i18n::tr("tip_h2h_games_pgn", {{"n", 2}}) + u'\n' + i18n::tr("tip_h2h_games_ranking", {{"n", 5}}));
        QVERIFY(gamma.data(Qt::ToolTipRole).isNull());
    }

    void refreshAfterRunAndResultLoad()
    {
        Fixture f(kThreeGames);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        // Before any ranking: code-point order, no Elo, the chart says it has nothing to draw.
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)), (QStringList{"—", "—", "—"}));
        QVERIFY(h->chart->bars().isEmpty());
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", 2}}));
        QCOMPARE(h->lbl_left_out->text(), i18n::tr("lbl_h2h_left_out", {{"n", 1}}));

        // A completed run refreshes it in the ranking's order.
        QVERIFY(f.calculate());
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 rankingColumn(f.w->table, col(ranking::Column::Engine)));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)),
                 rankingColumn(f.w->table, col(ranking::Column::Elo)));
        QCOMPARE(h->chart->bars().size(), 3);

        // A result load, with the PGN grown meanwhile: both are taken again.
        QFile pgn(f.pgn);
        QVERIFY(pgn.open(QIODevice::Append));
        pgn.write("\n[White \"Delta\"]\n[Black \"Alpha\"]\n[Result \"0-1\"]\n\n1. f4 0-1\n");
        pgn.close();
        const QString rating = writeFile(f.dir.filePath("other.txt"), "1 Gamma : 2900 1 2 50\n2 Delta : 2800 0 1 0\n");
        f.w.dialogs->fileAnswers << rating;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 (QStringList{"Gamma", "Delta", "Alpha", "Beta"}));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)), (QStringList{"2900.0", "2800.0", "—", "—"}));
        QCOMPARE(cell(h->crosstable, 1, 9), QStringLiteral("0.0/1"));
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", 3}}));

        // Sorting the ranking by rank, worst first, reorders the rows once the event loop comes round.
        f.w->table->sortItems(col(ranking::Column::Rank), Qt::DescendingOrder);
        QTRY_COMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                     (QStringList{"Delta", "Gamma", "Alpha", "Beta"}));

        // Clearing the ranking leaves the games alone, in code-point order, and the chart without bars.
        QTest::mouseClick(f.w->btn_clr, Qt::LeftButton);
        QTRY_VERIFY(h->chart->bars().isEmpty());
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 (QStringList{"Alpha", "Beta", "Delta", "Gamma"}));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)), (QStringList{"—", "—", "—", "—"}));
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", 3}}));
    }

    void secondClickRaisesTheSameWindow()
    {
        Fixture f(kThreeGames);
        HeadToHeadWindow *first = f.open();
        QVERIFY(first);
        first->close();
        QVERIFY(!first->isVisible());
        writeFile(f.pgn, kThreeGames + "\n[White \"Alpha\"]\n[Black \"Zed\"]\n[Result \"1-0\"]\n\n1-0\n");
        HeadToHeadWindow *second = f.open();
        QCOMPARE(second, first);
        QVERIFY(second->isVisible());
        QCOMPARE(f.w->findChildren<HeadToHeadWindow *>().size(), 1);
        QCOMPARE(column(second->crosstable, 1), (QStringList{"Alpha", "Beta", "Gamma", "Zed"}));
    }

    void followsTheLanguageBar()
    {
        Fixture f(kThreeGames);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(h->tabs->tabText(0), QStringLiteral("Tableau croisé"));
        QCOMPARE(headers(h->crosstable).mid(0, 8),
                 (QStringList{"#", "Moteur", "Elo", "±95", "Points", "Parties", "%", "1"}));
        f.w->_set_lang("en");
        QCOMPARE(h->windowTitle(), QStringLiteral("Head-to-head — games.pgn"));
        QCOMPARE(h->tabs->tabText(0), QStringLiteral("Crosstable"));
        QCOMPARE(h->tabs->tabText(1), QStringLiteral("Likelihood of superiority"));
        QCOMPARE(h->tabs->tabText(2), QStringLiteral("Elo chart"));
        QCOMPARE(headers(h->crosstable).mid(0, 7), (QStringList{"#", "Engine", "Elo", "±95", "Points", "Games", "%"}));
        QCOMPARE(headers(h->los), (QStringList{"#", "Engine", "1", "2", "3"}));
        QCOMPARE(h->btn_csv->text(), QStringLiteral("💾 Save CSV"));
        QCOMPARE(h->lbl_counted->text(), QStringLiteral("2 game(s) counted"));
        f.w->_set_lang("de");
        QCOMPARE(h->tabs->tabText(0), QStringLiteral("Kreuztabelle"));
        QCOMPARE(headers(h->crosstable).at(col(headtohead::CrossColumn::Games)), QStringLiteral("Partien"));
        QCOMPARE(h->btn_image->text(), i18n::rawText("de", "btn_h2h_image"));
    }

    void exportsCsv_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("crosstable") << 0 << "crosstable.csv";
        QTest::newRow("likelihood of superiority") << 1 << "superiority.csv";
    }

    void exportsCsv()
    {
        QFETCH(int, tab);
        QFETCH(QString, proposed);
        // An engine named like a spreadsheet formula is written as text, behind an apostrophe.
        Fixture f(kThreeGames + "[White \"=Comma, Engine\"]\n[Black \"Alpha\"]\n[Result \"1-0\"]\n\n1-0\n");
        f.w->_set_lang("en");
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(tab);
        QVERIFY(h->btn_csv->isEnabled());
        QVERIFY(!h->btn_image->isEnabled());
        const QString out = f.dir.filePath("out.csv");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        const ScriptedDialogs::Request request = f.w.dialogs->of(ScriptedDialogs::Kind::Save).last();
        QCOMPARE(request.caption, QStringLiteral("Save the table as CSV"));
        QCOMPARE(request.dir, f.dir.filePath(proposed));
        QCOMPARE(request.filter, QStringLiteral("CSV (*.csv)"));
        const QTableView *view = tab == 0 ? h->crosstable : h->los;
        QList<QStringList> rows;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < view->model()->columnCount(); ++c) texts << cell(view, r, c);
            rows << texts;
        }
        QCOMPARE(readBytes(out), resultsexport::csv(headers(view), rows));
        const QByteArray bytes = readBytes(out);
        QVERIFY(bytes.startsWith(tab == 0 ? QByteArray("#,Engine,Elo,\xc2\xb1\x39\x35,Points,Games,%,1,2,3,4\r\n")
                                          : QByteArray("#,Engine,1,2,3,4\r\n")));
        QVERIFY(bytes.contains("\"'=Comma, Engine\""));
        QVERIFY(!bytes.contains(",=Comma"));
        QCOMPARE(h->lbl_status->text(), QStringLiteral("Saved → out.csv"));
        QCOMPARE(f.w.dialogs->messageCount(), 0);
    }

    void exportsImage()
    {
        Fixture f;
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(2);
        QVERIFY(h->btn_image->isEnabled());
        QVERIFY(!h->btn_csv->isEnabled());
        const QString out = f.dir.filePath("chart.png");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_image, Qt::LeftButton);
        QCOMPARE(f.w.dialogs->of(ScriptedDialogs::Kind::Save).last().filter, QStringLiteral("PNG (*.png)"));
        QCOMPARE(f.w.dialogs->of(ScriptedDialogs::Kind::Save).last().dir, f.dir.filePath("elo_chart.png"));
        const QImage image(out, "PNG");
        QVERIFY(!image.isNull());
        // The whole chart, every row, even those scrolled out of sight.
        QCOMPARE(image.size(), h->chart->size());
        QVERIFY(image.height() >= h->chart->contentHeight());
        QCOMPARE(f.w.dialogs->messageCount(), 0);
    }

    void exportFailures_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("csv") << 0;
        QTest::newRow("image") << 2;
    }

    void exportFailures()
    {
        QFETCH(int, tab);
        Fixture f(kThreeGames);
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(tab);
        QPushButton *button = tab == 2 ? h->btn_image : h->btn_csv;

        // Cancelled: nothing written, nothing said.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.w.dialogs->of(ScriptedDialogs::Kind::Save).size(), 1);
        QCOMPARE(f.w.dialogs->messageCount(), 0);
        QVERIFY(h->lbl_status->text().isEmpty());

        // A folder that does not exist: the system's description in a critical box.
        f.w.dialogs->fileAnswers << f.dir.filePath("missing/folder/out");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.w.dialogs->messageCount(), 1);
        QCOMPARE(f.w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(f.w.dialogs->lastMessage().caption, i18n::tr("dlg_save_err"));
        QVERIFY(!f.w.dialogs->lastMessage().text.isEmpty());
        QVERIFY(h->lbl_status->text().isEmpty());

        if (tab != 2) return;
        // An image that cannot be encoded (an empty grab) is a failed save, not an empty file.
        const QString out = f.dir.filePath("empty.png");
        f.w.dialogs->fileAnswers << out;
        h->chart->setFixedSize(0, 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.w.dialogs->messageCount(), 2);
        QCOMPARE(f.w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QVERIFY(!f.w.dialogs->lastMessage().text.isEmpty());
        QVERIFY(!QFile::exists(out));
        QVERIFY(h->lbl_status->text().isEmpty());
    }

    void nothingToExport_data()
    {
        QTest::addColumn<QByteArray>("pgn");
        QTest::addColumn<int>("tab");
        QTest::newRow("no engine in the PGN") << QByteArray("1. e4 e5 *\n") << 0;
        QTest::newRow("no ranking for the chart") << kThreeGames << 2;
    }

    void nothingToExport()
    {
        QFETCH(QByteArray, pgn);
        QFETCH(int, tab);
        Fixture f(pgn);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(tab);
        QTest::mouseClick(tab == 2 ? h->btn_image : h->btn_csv, Qt::LeftButton);
        QVERIFY(f.w.dialogs->of(ScriptedDialogs::Kind::Save).isEmpty());
        QCOMPARE(f.w.dialogs->messageCount(), 1);
        QCOMPARE(f.w.dialogs->lastMessage().box, Dialogs::Box::Information);
        QCOMPARE(f.w.dialogs->lastMessage().caption, i18n::tr("dlg_empty"));
        QCOMPARE(f.w.dialogs->lastMessage().text, i18n::tr("dlg_h2h_nothing"));
    }

    void chartScrollsForManyEngines()
    {
        // 200 ranked engines: the chart is taller than its scroll area, which scrolls.
        QByteArray games;
        QByteArray rating;
        for (int i = 0; i < 200; ++i) {
            const QByteArray a = "E" + QByteArray::number(i), b = "E" + QByteArray::number((i + 1) % 200);
            games += "[White \"" + a + "\"]\n[Black \"" + b + "\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
            rating += QByteArray::number(i + 1) + " " + a + " : " + QByteArray::number(3000 - i) + " 1 2 50\n";
        }
        Fixture f(games);
        const QString ratingPath = writeFile(f.dir.filePath("many.txt"), rating);
        f.w.dialogs->fileAnswers << ratingPath;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        QCOMPARE(f.w->table->rowCount(), 200);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(h));
        QCOMPARE(h->chart->bars().size(), 200);
        QVERIFY(h->chart->height() >= 200 * HeadToHeadChart::ROW_HEIGHT);
        QVERIFY(h->chartArea->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestHeadToHead)
#include "tst_headtohead.moc"
