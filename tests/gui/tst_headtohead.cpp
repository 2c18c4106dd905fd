// The head-to-head window through the main window: opening it from the results group, its three tabs
// against the ranking of the reference calculator, its refresh after a run and a result load, the
// language switch, and its exports.
#include "support/testwindow.h"

#include "common/fileidentity.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hfrozenview.h"
#include "headtohead/h2hmodels.h"
#include "headtohead/h2hwindow.h"
#include "headtohead/ratingcovariance.h"
#include "i18n/catalogue.h"
#include "pgn/lineloop.h"
#include "results/resultsexport.h"
#include "ui/theme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Two of the three games count: Alpha beats Beta, then Beta and Gamma draw. The third has the
// result "*" and is left out, so tests built on this text expect 2 counted and 1 left out, and no
// score between Gamma and Alpha. The text ends with a single line break, so an appended game needs
// a leading one to have a blank line before it.
const QByteArray kThreeGames = "[White \"Alpha\"]\n[Black \"Beta\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
                               "[White \"Beta\"]\n[Black \"Gamma\"]\n[Result \"1/2-1/2\"]\n\n1. d4 1/2-1/2\n\n"
                               "[White \"Gamma\"]\n[Black \"Alpha\"]\n[Result \"*\"]\n\n1. c4 *\n";

// One game's PGN, with its Round and FEN tags when given.
QByteArray pgnGame(const char *white, const char *black, const char *result, const char *round = nullptr,
                   const char *fen = nullptr)
{
    QByteArray g = QByteArray("[White \"") + white + "\"]\n[Black \"" + black + "\"]\n";
    if (round) g += QByteArray("[Round \"") + round + "\"]\n";
    if (fen) g += QByteArray("[FEN \"") + fen + "\"]\n";
    return g + "[Result \"" + result + "\"]\n\n" + result + "\n\n";
}

// Four pairs of A and B played two at a time, in the order they finished, each pair with its round and
// opening: A scores 1½, 1 (two draws), 1 (a win and a loss), ½. C meets A once, drawn, and D only C.
QByteArray twoAtATime(bool tagged)
{
    const auto g = [tagged](const char *white, const char *black, const char *result, const char *k) {
        return pgnGame(white, black, result, tagged ? k : nullptr,
                       tagged ? (QByteArray("8/8/8/8/8/8/8/K6k w - - 0 ") + k).constData() : nullptr);
    };
    return g("A", "B", "1-0", "1") + g("A", "B", "1/2-1/2", "2") + g("B", "A", "1/2-1/2", "1") +
           g("B", "A", "1/2-1/2", "2") + g("A", "B", "1-0", "3") + g("A", "B", "0-1", "4") + g("B", "A", "1-0", "3") +
           g("B", "A", "1/2-1/2", "4") + pgnGame("C", "A", "1/2-1/2") + pgnGame("C", "D", "1/2-1/2");
}

// D and B lead the ranking and never met.
const QString kFourRanked = QStringLiteral("1 D : 2800 10 12 50\n2 B : 2700 10 12 50\n3 C : 2650 10 12 50\n"
                                           "4 A : 2600 10 12 50\n");

// Reads the display text through the view's own model, so row and column are positions as shown
// after any sorting, not positions in the ranking. Reading a cell can also have an effect:
// largePoolComputedOffTheGuiThread calls this to make the model start computing a likelihood.
QString cell(const QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

// Texts come top to bottom in the order the model gives at this moment, so comparing the list with
// expected names checks the sort order as well as the contents.
QStringList column(const QTableView *view, int c)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r) texts << cell(view, r, c);
    return texts;
}

// The ranking is an item-based table, unlike the head-to-head views, so it is read through its
// items. Every row must hold an item in the column, since the pointer is dereferenced without a
// test.
QStringList rankingColumn(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, c)->text();
    return texts;
}

// Returns the headings as displayed. A long engine name is cut here; the whole one is under the
// tooltip role.
QStringList headers(const QTableView *view)
{
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// n rated engines, each meeting its next and its seventh neighbour four times: one pool, its intervals
// computed on the window's thread.
struct RingField {
    QByteArray games;
    QByteArray rating;
    // Each pairing runs through the four results once, so both sides take 2 points of 4. An engine
    // is in four pairings (next, previous, seventh after, seventh before), which gives the 8
    // points of 16 games, 50 percent, written in its rating line. The step of 1 closes the ring
    // and joins the engines into one pool. n must be above 14 for the four neighbours to be
    // different engines.
    explicit RingField(int n)
    {
        const char *results[] = {"1-0", "1/2-1/2", "0-1", "1/2-1/2"};
        for (int i = 0; i < n; ++i) {
            const QByteArray a = "E" + QByteArray::number(i);
            for (const int step : {1, 7}) {
                const QByteArray b = "E" + QByteArray::number((i + step) % n);
                for (int g = 0; g < 4; ++g) {
                    // The starting offset only changes the order of results between pairings. Four
                    // consecutive values of g cover the four entries whatever i and step are, so
                    // the totals stay equal for every engine.
                    const char *r = results[(i + g + step) % 4];
                    games += "[White \"" + a + "\"]\n[Black \"" + b + "\"]\n[Result \"" + r + "\"]\n\n" + r + "\n\n";
                }
            }
            // The fields are rank, name, colon, Elo, points, games and percentage. Elo starts
            // again every 50 engines, so E0 and E50 both have 3000 while their ranks are 1 and 51:
            // row order in these tests comes from the rank and not from the Elo.
            rating += QByteArray::number(i + 1) + " " + a + " : " + QByteArray::number(3000 - (i % 50)) + " 8 16 50\n";
        }
    }
};

// A field of `n` engines as RingField's, scores varying from pair to pair, ranked by Elo: in reverse
// order when `reversed`, after an engine "X" that meets the first two when `grown`; with its intervals.
std::shared_ptr<const headtohead::HeadToHead> ringTable(int n, bool reversed, bool grown)
{
    headtohead::Tally tally;
    QList<RankingRecord> ranking;
    const auto rank = [&](const QString &name, double elo) {
        RankingRecord r;
        r.rank = ranking.size() + 1;
        r.name = name;
        r.elo = elo;
        ranking << r;
    };
    for (int i = 0; i < n; ++i) tally.idOf("E" + QByteArray::number(i));
    for (int i = 0; i < n; ++i)
        for (const int step : {1, 7})
            tally.addScore(i, (i + step) % n, headtohead::Score{(i + step) % 3, 1, i % 2 + 1});
    if (grown) {
        const int x = tally.idOf("X");
        tally.addScore(x, 0, headtohead::Score{2, 1, 0});
        tally.addScore(1, x, headtohead::Score{0, 2, 1});
        rank(QStringLiteral("X"), 3100.0);
    }
    for (int k = 0; k < n; ++k) {
        const int i = reversed ? n - 1 - k : k;
        rank(QStringLiteral("E%1").arg(i), 3000.0 - (i % 50));
    }
    auto table = std::make_shared<headtohead::HeadToHead>(headtohead::HeadToHead::build(tally, ranking));
    table->setCovariance(std::make_shared<const headtohead::RatingCovariance>(
        headtohead::RatingCovariance::compute(table->ratingInput())));
    return table;
}

// A window with a PGN in a temporary folder, the reference calculator and a result path beside it.
struct Fixture {
    // Declared before the window so that it is destroyed after it: members go in reverse order.
    // The main window and its workers are gone before the folder with the PGN is deleted, which
    // closingDuringAScan depends on when it ends with a scan in progress.
    QTemporaryDir dir;
    TestWindow w;
    QString pgn;

    // Without games the sample PGN is copied, so an empty byte array cannot stand for an empty
    // PGN. Working on a copy lets tests append to, rewrite or remove the file without touching the
    // sample.
    explicit Fixture(const QByteArray &games = QByteArray())
    {
        pgn = dir.filePath(QStringLiteral("games.pgn"));
        if (games.isEmpty())
            QFile::copy(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn"), pgn);
        else
            writeFile(pgn, games);
        // The blanks around the path are deliberate input: every test using this fixture then also
        // checks that the path is trimmed before the file is opened.
        w.field("pgn")->setText(QStringLiteral("  ") + pgn + QStringLiteral(" "));
        w.field("elsko")->setText(QStringLiteral(KELLMARK_ELSKO_REF));
        w.field("out_txt")->setText(dir.filePath(QStringLiteral("rating.txt")));
    }

    // Clicks the run button and takes its being enabled again as the end of the run, with up to 60
    // seconds allowed. This works only while the click itself disables the button; otherwise the
    // wait would end at once. The row count then tells a run that produced a ranking from one that
    // ended without any.
    bool calculate()
    {
        QTest::mouseClick(w->btn_run, Qt::LeftButton);
        return QTest::qWaitFor([this] { return w->btn_run->isEnabled(); }, 60000) && w->table->rowCount() > 0;
    }

    // The ranking `rating` shown as the results file the user loads.
    void loadRanking(const QByteArray &rating)
    {
        w.dialogs->fileAnswers << writeFile(dir.filePath(QStringLiteral("many.txt")), rating);
        QTest::mouseClick(w->btn_load_res, Qt::LeftButton);
    }

    // Goes through the button like a user and finds the window by object name among the children
    // of the main window. It returns null when the button or the window is missing or the tables
    // do not settle in time. Tests that need the window while it is still reading click the button
    // themselves and take the pointer from the main window instead.
    HeadToHeadWindow *open()
    {
        QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("h2h_btn"));
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        HeadToHeadWindow *h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
        return settle(h) ? h : nullptr;
    }
};

} // namespace

class TestHeadToHead : public QObject {
    Q_OBJECT

private slots:
    // The current language outlives a test's window, and several tests switch to English or
    // German. This runs after every test and data row, also when a check failed and the test
    // returned early, so the next one starts in French, as the expected French texts need.
    void cleanup() { i18n::setCurrentLanguage("fr"); }

    // The object name and the member must lead to the same button, because the fixture looks it up
    // by name while other tests use the member. Sharing a parent with the save button places it in
    // the results row. After the language switch the same button object has to carry the new text.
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
        // A marker and not a path: the temporary folder exists only once the test body runs, which
        // replaces the marker by the folder's real path.
        QTest::newRow("a folder") << QStringLiteral("<dir>");
    }

    // A path that does not lead to a file gets exactly one warning, and the head-to-head window
    // must not have been created at all. The folder row matters because a folder does exist, so a
    // plain existence check would let it through.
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

    // The path exists and is no folder, so it passes the check for a missing PGN, but on Linux
    // reading it from the start fails. That reaches the read-error branch: a critical box instead
    // of a warning, and still no window. The wording comes from the system, so only its presence
    // is checked.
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
        QCOMPARE(h->tabs->count(), 6);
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
            QCOMPARE(cell(h->crosstable, a, headtohead::HeadToHead::CROSS_FIXED + a), QStringLiteral("—"));
            QCOMPARE(cell(h->los, a, 2 + a), QStringLiteral("—"));
            for (int b = 0; b < n; ++b) {
                const QString ab = cell(h->crosstable, a, headtohead::HeadToHead::CROSS_FIXED + b);
                if (a == b || ab.isEmpty()) continue;
                const QString ba = cell(h->crosstable, b, headtohead::HeadToHead::CROSS_FIXED + a);
                const double games = ab.section(u'/', 1).toDouble();
                QCOMPARE(ba.section(u'/', 1).toDouble(), games);
                QCOMPARE(ab.section(u'/', 0, 0).toDouble() + ba.section(u'/', 0, 0).toDouble(), games);
                const QString lab = cell(h->los, a, 2 + b), lba = cell(h->los, b, 2 + a);
                if (!lab.isEmpty()) QCOMPARE(lab.chopped(1).toInt() + lba.chopped(1).toInt(), 100);
            }
        }
        QCOMPARE(h->crosstable->model()
                     ->index(0, headtohead::HeadToHead::CROSS_FIXED + 1)
                     .data(Qt::ToolTipRole)
                     .toString()
                     .isEmpty(),
                 cell(h->crosstable, 0, headtohead::HeadToHead::CROSS_FIXED + 1).isEmpty());
        // One pool: every rated engine has a finite interval above zero, every pair a likelihood.
        for (int a = 0; a < n; ++a) {
            const QString interval = cell(h->crosstable, a, col(headtohead::CrossColumn::Interval));
            QVERIFY2(interval.startsWith(u'±') && interval.mid(1).toDouble() > 0, qPrintable(interval));
            for (int b = 0; b < n; ++b)
                if (a != b) QVERIFY(cell(h->los, a, 2 + b).endsWith(u'%'));
        }
        QVERIFY(h->lbl_pools->isHidden());
        QVERIFY(h->lbl_no_games->isHidden());
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", h->table().counted()}}));
    }

    // Four games go in. The one with the blank name is left out, which leaves Alpha–Beta,
    // Beta–Gamma and Gamma–Alpha: 3 counted, 1 left out, and 2 games for each engine. The second
    // half loads a ranking that disagrees for one engine, so that the warning is seen to depend on
    // the difference alone.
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
        // The normal text colour of the theme is the yardstick: a games cell that agrees with the
        // ranking keeps it and has no tooltip.
        const QColor plain(theme::FG);
        for (int r = 0; r < 3; ++r) {
            const QModelIndex at = h->crosstable->model()->index(r, games);
            QCOMPARE(at.data(Qt::ForegroundRole).value<QBrush>().color(), plain);
            QVERIFY(at.data(Qt::ToolTipRole).isNull());
        }

        // A ranking that counts otherwise (another calculator, an older PGN): that cell warns and
        // gives both counts.
        const QString rating = writeFile(f.dir.filePath("other.txt"), "1 Gamma : 2900 1 2 50\n2 Alpha : 2800 2 5 40\n");
        // The answer has to be queued before the click, because the load button asks for a file
        // and the scripted dialogs reply from this list.
        f.w.dialogs->fileAnswers << rating;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        QVERIFY(settle(h));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)), (QStringList{"Gamma", "Alpha", "Beta"}));
        const QModelIndex gamma = h->crosstable->model()->index(0, games);
        const QModelIndex alpha = h->crosstable->model()->index(1, games);
        const QModelIndex beta = h->crosstable->model()->index(2, games);
        QCOMPARE(gamma.data(Qt::ForegroundRole).value<QBrush>().color(), plain);
        QCOMPARE(beta.data(Qt::ForegroundRole).value<QBrush>().color(), plain);
        // Only a difference from the normal colour is required, so the warning shade can change
        // without breaking the test. The cell goes on showing the count from the PGN, 2; the
        // ranking's 5 appears in the tooltip only.
        QVERIFY(alpha.data(Qt::ForegroundRole).value<QBrush>().color() != plain);
        QCOMPARE(alpha.data().toString(), QStringLiteral("2"));
        QCOMPARE(alpha.data(Qt::ToolTipRole).toString(),
                 i18n::tr("tip_h2h_games_pgn", {{"n", 2}}) + u'\n' + i18n::tr("tip_h2h_games_ranking", {{"n", 5}}));
        QVERIFY(gamma.data(Qt::ToolTipRole).isNull());
    }

    // The oversized line is 10 characters past the limit and stands between two complete games.
    // Both must still count, which shows that reading picks up again after the skipped line, and
    // the status must report one such line.
    void longLinesSaidInTheStatus()
    {
        // A move line past the bound between two games: skipped, counted, and said once the worker's
        // tables are shown.
        const QByteArray games = "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n" +
                                 QByteArray(pgn::MAX_LINE + 10, 'x') +
                                 "\n\n[White \"B\"]\n[Black \"A\"]\n[Result \"1-0\"]\n\n1-0\n";
        Fixture f(games);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(h->table().counted(), qint64(2));
        QCOMPARE(h->lbl_status->text(), i18n::tr("status_long_lines", {{"n", 1}}));
    }

    // A refresh after the PGN changed on disk: games appended are read on their own and shown with the
    // others, nothing said of it; a file changed otherwise is read whole again, and the status says why.
    void refreshAfterThePgnChanged_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("replace"); // a new file renamed over the old one
        QTest::addColumn<QString>("note"); // the status note's key; empty: none
        QTest::addColumn<QStringList>("engines");
        QTest::addColumn<int>("counted");
        const QByteArray delta = "\n[White \"Delta\"]\n[Black \"Alpha\"]\n[Result \"0-1\"]\n\n1. f4 0-1\n";
        const QStringList all{"Alpha", "Beta", "Delta", "Gamma"};
        QTest::newRow("appended") << kThreeGames + delta << false << QString() << all << 3;
        QTest::newRow("rewritten") << QByteArray(kThreeGames).replace("White \"Alpha", "White \"Omega") + delta << false
                                   << QStringLiteral("status_h2h_read_rewritten")
                                   << QStringList{"Alpha", "Beta", "Delta", "Gamma", "Omega"} << 3;
        QTest::newRow("truncated") << kThreeGames.left(kThreeGames.indexOf("[White \"Beta")) << false
                                   << QStringLiteral("status_h2h_read_truncated") << QStringList{"Alpha", "Beta"} << 1;
        QTest::newRow("replaced") << kThreeGames + delta << true << QStringLiteral("status_h2h_read_replaced") << all
                                  << 3;
    }

    void refreshAfterThePgnChanged()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, replace);
        QFETCH(QString, note);
        QFETCH(QStringList, engines);
        QFETCH(int, counted);
        Fixture f(kThreeGames);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(h->lbl_status->text(), QString());
        if (replace) {
            const QString fresh = writeFile(f.dir.filePath(QStringLiteral("fresh.pgn")), after);
            QVERIFY(QFile::remove(f.pgn));
            QVERIFY(QFile::rename(fresh, f.pgn));
        } else if (after.startsWith(kThreeGames)) {
            QFile pgn(f.pgn);
            QVERIFY(pgn.open(QIODevice::Append));
            QCOMPARE(pgn.write(after.mid(kThreeGames.size())), after.size() - kThreeGames.size());
        } else {
            writeFile(f.pgn, after);
        }
        h->refresh();
        QVERIFY(settle(h));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)), engines);
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", counted}}));
        QCOMPARE(h->lbl_status->text(), note.isEmpty() ? QString() : i18n::tr(note));
    }

    // Follows one open window through each event that changes its tables: a run, a result load, a
    // sort of the ranking and its clearing. The window is never clicked again, so every change
    // here has to reach it from the main window.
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
        // The end of the run is not the end of the refresh: the window reads the PGN again for the
        // new ranking, so its own work has to be waited for separately.
        QVERIFY(settle(h));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 rankingColumn(f.w->table, col(ranking::Column::Engine)));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)),
                 rankingColumn(f.w->table, col(ranking::Column::Elo)));
        QCOMPARE(h->chart->bars().size(), 3);

        // A result load, with the PGN grown meanwhile: both are taken again.
        QFile pgn(f.pgn);
        QVERIFY(pgn.open(QIODevice::Append));
        // Alpha wins as Black, so Delta scores 0 of 1. The leading line break gives the blank line
        // between games that the end of the existing text lacks.
        pgn.write("\n[White \"Delta\"]\n[Black \"Alpha\"]\n[Result \"0-1\"]\n\n1. f4 0-1\n");
        pgn.close();
        const QString rating = writeFile(f.dir.filePath("other.txt"), "1 Gamma : 2900 1 2 50\n2 Delta : 2800 0 1 0\n");
        f.w.dialogs->fileAnswers << rating;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        QVERIFY(settle(h));
        // Ranked engines come first in rank order, then the unranked ones by code point: Gamma and
        // Delta from the file, then Alpha and Beta, whose Elo is shown as a dash.
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 (QStringList{"Gamma", "Delta", "Alpha", "Beta"}));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)), (QStringList{"2900.0", "2800.0", "—", "—"}));
        // Row 1 is Delta and the third opponent column is Alpha, in the same order as the rows.
        // Their only game is the one just appended, which proves that the PGN was read again and
        // not only the ranking.
        QCOMPARE(cell(h->crosstable, 1, headtohead::HeadToHead::CROSS_FIXED + 2), QStringLiteral("0.0/1"));
        // The two finished games of the starting text plus the appended one. The unfinished game
        // still does not count.
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", 3}}));

        // Sorting the ranking by rank, worst first, reorders the rows once the event loop comes round.
        f.w->table->sortItems(col(ranking::Column::Rank), Qt::DescendingOrder);
        // The reordering is queued, so it has to be retried until it appears. Delta has rank 2 and
        // Gamma rank 1; turning the ranking round swaps them, while the unranked pair stays below
        // in its own order.
        QTRY_COMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                     (QStringList{"Delta", "Gamma", "Alpha", "Beta"}));

        // Clearing the ranking leaves the games alone, in code-point order, and the chart without bars.
        QTest::mouseClick(f.w->btn_clr, Qt::LeftButton);
        // The empty chart is waited for first. settle alone could return at once if the window had
        // not yet begun its work for the cleared ranking.
        QTRY_VERIFY(h->chart->bars().isEmpty());
        QVERIFY(settle(h));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)),
                 (QStringList{"Alpha", "Beta", "Delta", "Gamma"}));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)), (QStringList{"—", "—", "—", "—"}));
        QCOMPARE(h->lbl_counted->text(), i18n::tr("lbl_h2h_counted", {{"n", 3}}));
    }

    // Closing hides the window without destroying it: the second click must give back the same
    // object, and the main window must own exactly one. The PGN is rewritten in between, and the
    // new engine Zed shows that reopening reads the file again and does not reuse the old tables.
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

    // Starts from French, the language cleanup leaves behind, and switches twice with the window
    // open. Titles, tabs, headings, buttons, the match table and the counted line all have to
    // change in place, without a new opening.
    void followsTheLanguageBar()
    {
        Fixture f(kThreeGames);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(h->tabs->tabText(0), QStringLiteral("Tableau croisé"));
        // Only the first eight headings are compared, the fixed columns; the engine names after
        // them do not depend on the language. The English check below takes the complete list.
        QCOMPARE(headers(h->crosstable).mid(0, 8),
                 (QStringList{"#", "Moteur", "Elo", "Δ", "±95", "Points", "Parties", "%"}));
        f.w->_set_lang("en");
        QCOMPARE(h->windowTitle(), QStringLiteral("Head-to-head — games.pgn"));
        QCOMPARE(h->tabs->tabText(0), QStringLiteral("Crosstable"));
        QCOMPARE(h->tabs->tabText(1), QStringLiteral("Likelihood of superiority"));
        QCOMPARE(h->tabs->tabText(2), QStringLiteral("Elo chart"));
        QCOMPARE(headers(h->crosstable),
                 (QStringList{"#", "Engine", "Elo", "Δ", "±95", "Points", "Games", "%", "Alpha", "Beta", "Gamma"}));
        QCOMPARE(headers(h->los), (QStringList{"#", "Engine", "Alpha", "Beta", "Gamma"}));
        QCOMPARE(h->tabs->tabText(3), QStringLiteral("Match test"));
        QCOMPARE(h->match_table->item(0, 0)->text(), QStringLiteral("Games (pairs)"));
        QCOMPARE(h->btn_csv->text(), QStringLiteral("💾 Save CSV"));
        QCOMPARE(h->lbl_counted->text(), QStringLiteral("2 game(s) counted"));
        f.w->_set_lang("de");
        QCOMPARE(h->tabs->tabText(0), QStringLiteral("Kreuztabelle"));
        QCOMPARE(headers(h->crosstable).at(col(headtohead::CrossColumn::Games)), QStringLiteral("Partien"));
        // The expected text is taken directly from the German entry of the catalogue, so the check
        // does not depend on which language is current.
        QCOMPARE(h->btn_image->text(), i18n::rawText("de", "btn_h2h_image"));
    }

    void exportsCsv_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("crosstable") << 0 << "crosstable.csv";
        QTest::newRow("likelihood of superiority") << 1 << "superiority.csv";
    }

    // No ranking is loaded here, so the Elo, delta and interval fields and the likelihood cells
    // must come out empty. The whole file is compared byte by byte, including the line endings.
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
        // The two export buttons exclude each other: the tables can only be saved as CSV and the
        // chart only as an image.
        QVERIFY(!h->btn_image->isEnabled());
        const QString out = f.dir.filePath("out.csv");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        const ScriptedDialogs::Request request = f.w.dialogs->of(ScriptedDialogs::Kind::Save).last();
        QCOMPARE(request.caption, QStringLiteral("Save the table as CSV"));
        // The proposed file is in the folder of the PGN, under a fixed English name chosen by the
        // tab.
        QCOMPARE(request.dir, f.dir.filePath(proposed));
        QCOMPARE(request.filter, QStringLiteral("CSV (*.csv)"));
        // Fixed identifiers and plain numbers, whatever the language; opponents by name.
        const QByteArray bytes = readBytes(out);
        // In Alpha's row, 1.0 point from 2 games gives 50.0, with 1 win, 0 draws and 1 loss. Then
        // come 0.0 against the added engine, nothing on the diagonal, 1.0 against Beta and nothing
        // against Gamma, since their game was unfinished. The comma in the name forces the quotes,
        // and the apostrophe goes inside them. Wins, draws and losses are columns that the view
        // does not show.
        const QByteArray expected =
            tab == 0 ? QByteArray("rank,engine,elo,delta,ci95,points,games,score,wins,draws,losses,"
                                  "\"'=Comma, Engine\",Alpha,Beta,Gamma\r\n"
                                  "1,\"'=Comma, Engine\",,,,1.0,1,100.0,1,0,0,,1.0,,\r\n"
                                  "2,Alpha,,,,1.0,2,50.0,1,0,1,0.0,,1.0,\r\n"
                                  "3,Beta,,,,0.5,2,25.0,0,1,1,,0.0,,0.5\r\n"
                                  "4,Gamma,,,,0.5,1,50.0,0,1,0,,,0.5,\r\n")
                     : QByteArray("rank,engine,\"'=Comma, Engine\",Alpha,Beta,Gamma\r\n1,\"'=Comma, Engine\",,,,\r\n"
                                  "2,Alpha,,,,\r\n3,Beta,,,,\r\n4,Gamma,,,,\r\n");
        QCOMPARE(bytes, expected);
        QVERIFY(bytes.contains("\"'=Comma, Engine\""));
        QVERIFY(!bytes.contains(",=Comma"));
        QCOMPARE(h->lbl_status->text(), QStringLiteral("Saved → out.csv"));
        QCOMPARE(f.w.dialogs->messageCount(), 0);
    }

    void exportsFollowTheShownOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("crosstable") << 0;
        QTest::newRow("likelihood of superiority") << 1;
    }

    // Complements exportsCsv: a ranking is present, so the likelihood file has content, and the
    // view is sorted away from its default order before saving.
    void exportsFollowTheShownOrder()
    {
        // Rated, with likelihoods, and sorted by games: the file is the shown rows and opponent columns in
        // the shown order, the bytes of the whole table as the model gives it by the CSV rule.
        QFETCH(int, tab);
        Fixture f(kThreeGames + "[White \"=Comma, Engine\"]\n[Black \"Alpha\"]\n[Result \"1-0\"]\n\n1-0\n");
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(tab);
        QTableView *view = tab == 0 ? h->crosstable : h->los;
        // The crosstable is sorted by games and the likelihood table by name, its column 1. Both
        // use descending order, so that the result differs from the order of the table itself.
        view->sortByColumn(tab == 0 ? col(headtohead::CrossColumn::Games) : 1, Qt::DescendingOrder);
        const QStringList shown = column(view, 1);
        // Guards the test itself: if sorting had left the order unchanged, an export that ignored
        // the shown order would pass as well.
        QVERIFY(shown != h->table().names());
        const auto *model = qobject_cast<const HeadToHeadModel *>(view->model());
        QVERIFY(model);
        const QString out = f.dir.filePath("sorted.csv");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        const QByteArray bytes = readBytes(out);
        QCOMPARE(bytes, resultsexport::csv(model->csvHeaders(), model->csvRows()));
        // The crosstable's CSV has three more fixed columns than its view, for wins, draws and
        // losses, so its opponents start three places later. The likelihood table has no such
        // extras.
        const int fixed = tab == 0 ? headtohead::HeadToHead::CROSS_FIXED + 3 : headtohead::HeadToHead::LOS_FIXED;
        QCOMPARE(model->csvHeaders().mid(fixed), shown);
        // Counts the opponent cells that hold a value. Without it, comparing the file with the
        // model would also succeed if both were entirely blank.
        int filled = 0;
        for (const QStringList &row : model->csvRows())
            for (const QString &cell : row.mid(fixed)) filled += cell.isEmpty() ? 0 : 1;
        QVERIFY(filled > 0);
        QCOMPARE(f.w.dialogs->messageCount(), 0);
    }

    // A full disk fails every write at once: each export's writer gives the device's own reason, never
    // the encoder's "Unknown error".
    void exportWritersOnAFullDisk_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("crosstable") << 0;
        QTest::newRow("likelihood of superiority") << 1;
        QTest::newRow("chart") << 2;
    }
    void exportWritersOnAFullDisk()
    {
        QFETCH(int, tab);
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) QSKIP("no /dev/full here");
        Fixture f;
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        const std::atomic<bool> stop{false};
        QString error;
        if (tab < 2) {
            const auto *model = qobject_cast<const HeadToHeadModel *>((tab == 0 ? h->crosstable : h->los)->model());
            QVERIFY(model);
            error = model->csvSource().write(full, stop);
        } else {
            h->tabs->setCurrentIndex(tab);
            error = HeadToHeadChart::writePng(h->chart->grab().toImage(), full);
        }
        QCOMPARE(error, qt_error_string(ENOSPC));
    }

    // Needs a ranking, since the chart has bars only for rated engines. The saved file is decoded
    // again, so the check covers a readable PNG of the right size and not merely that a file
    // exists.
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
        QVERIFY(settle(h));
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

    // Runs once for the CSV and once for the image. The scripted dialogs accumulate over the test,
    // so the expected message counts rise step by step: 0 after the cancel, 1 after the missing
    // folder, 2 after the empty image.
    void exportFailures()
    {
        QFETCH(int, tab);
        Fixture f(kThreeGames);
        f.w->_set_lang("en");
        // Without a ranking the chart would have no bars, and the image button would lead to the
        // "nothing to export" box instead of a save.
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(tab);
        QPushButton *button = tab == 2 ? h->btn_image : h->btn_csv;
        // The box names the file it could not write, then gives the system's description.
        const auto namesPathAndReason = [&f](const QString &path) {
            const QString text = f.w.dialogs->lastMessage().text;
            const QString head = QStringLiteral("Could not save ") + path + QStringLiteral(": ");
            return text.startsWith(head) && text.size() > head.size() && !text.contains(u'\n');
        };

        // Cancelled: nothing written, nothing said.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.w.dialogs->of(ScriptedDialogs::Kind::Save).size(), 1);
        QCOMPARE(f.w.dialogs->messageCount(), 0);
        QVERIFY(h->lbl_status->text().isEmpty());

        // A folder that does not exist: the path and the system's description in a critical box.
        const QString missing = f.dir.filePath("missing/folder/out");
        f.w.dialogs->fileAnswers << missing;
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(settle(h));
        QCOMPARE(f.w.dialogs->messageCount(), 1);
        QCOMPARE(f.w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QCOMPARE(f.w.dialogs->lastMessage().caption, QStringLiteral("Save error"));
        QVERIFY2(namesPathAndReason(missing), qPrintable(f.w.dialogs->lastMessage().text));
        // The system's own wording for a missing folder has to reach the user instead of a general
        // failure text. The status line stays empty, because it is used here only for successful
        // saves.
        QVERIFY(f.w.dialogs->lastMessage().text.contains(QStringLiteral("No such file or directory")));
        QVERIFY(h->lbl_status->text().isEmpty());

        // The rest concerns images only: a table has no counterpart to a chart of zero size.
        if (tab != 2) return;
        // An image that cannot be encoded (an empty grab) is a failed save, not an empty file.
        const QString out = f.dir.filePath("empty.png");
        f.w.dialogs->fileAnswers << out;
        // Shrinking the chart to nothing makes its grabbed picture empty, and an empty picture
        // cannot be encoded as PNG. The path itself is writable, so the failure can only come from
        // the image.
        h->chart->setFixedSize(0, 0);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(settle(h));
        QCOMPARE(f.w.dialogs->messageCount(), 2);
        QCOMPARE(f.w.dialogs->lastMessage().box, Dialogs::Box::Critical);
        QVERIFY2(namesPathAndReason(out), qPrintable(f.w.dialogs->lastMessage().text));
        QVERIFY(!QFile::exists(out));
        QVERIFY(h->lbl_status->text().isEmpty());
    }

    // The first row's text has moves but no tags, so no engine is found. The second has engines
    // but no ranking, and therefore no bars.
    void nothingToExport_data()
    {
        QTest::addColumn<QByteArray>("pgn");
        QTest::addColumn<int>("tab");
        QTest::newRow("no engine in the PGN") << QByteArray("1. e4 e5 *\n") << 0;
        QTest::newRow("no ranking for the chart") << kThreeGames << 2;
    }

    // The button stays enabled with nothing to save, and clicking it must explain why. The
    // information box has to come before any save dialog, so that the user is not asked for a file
    // name in vain.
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

    void matchTabAndVerdictChange()
    {
        // A and B in reversed-colour pairs from the same start: one drawn pair, then pairs that A wins.
        const QByteArray drawnPair = "[White \"A\"]\n[Black \"B\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n"
                                     "[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n"
                                     "[White \"C\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n0-1\n\n"
                                     "[White \"C\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n";
        Fixture f(drawnPair);
        f.w->_set_lang("en");
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(h->tabs->objectName(), QStringLiteral("h2h_tabs"));
        QCOMPARE(h->tabs->widget(3)->findChild<QTableWidget *>("h2h_match"), h->match_table);
        QCOMPARE(h->match_model->count(), 2);
        QCOMPARE(h->match_model->itemText(0), QStringLiteral("nElo"));
        QCOMPARE(h->match_model->itemText(1), QStringLiteral("Elo"));
        QCOMPARE(h->match_elo0->value(), 0.0);
        QCOMPARE(h->match_elo1->value(), 2.0);
        QCOMPARE(h->match_alpha->value(), 0.05);
        QCOMPARE(h->match_beta->value(), 0.05);
        // Every control is named for assistive tools in the window's language.
        QCOMPARE(h->match_a->accessibleName(), QStringLiteral("Engine A"));
        QCOMPARE(h->match_model->accessibleName(), QStringLiteral("Model"));
        QCOMPARE(h->match_table->accessibleName(), QStringLiteral("Match test"));
        for (QWidget *w :
             std::initializer_list<QWidget *>{h->match_a, h->match_b, h->match_model, h->match_elo0, h->match_elo1,
                                              h->match_alpha, h->match_beta, h->match_table})
            QVERIFY2(!w->accessibleName().isEmpty() && !w->objectName().isEmpty(), qPrintable(w->objectName()));
        // Defaults: the first two rows of the crosstable that met.
        QCOMPARE(h->match_a->currentText(), h->table().names().at(0));
        QCOMPARE(h->match_b->currentText(), h->table().names().at(1));
        QCOMPARE(h->match_table->rowCount(), int(HeadToHeadWindow::MatchRow::Count));
        QCOMPARE(h->match_table->columnCount(), 3);
        h->match_a->setCurrentText("A");
        h->match_b->setCurrentText("B");
        h->match_model->setCurrentIndex(1);
        h->match_elo0->setValue(0);
        h->match_elo1->setValue(300);
        QTRY_VERIFY(!h->busy());
        const auto text = [h](HeadToHeadWindow::MatchRow row, int c) {
            return h->match_table->item(int(row), c)->text();
        };
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Games, 1), QStringLiteral("2"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Games, 2), QStringLiteral("1"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Wdl, 1), headtohead::wdlText({0, 2, 0}));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Pentanomial, 2), headtohead::pentanomialText({0, 0, 1, 0, 0}));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Pentanomial, 1), QStringLiteral("0"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Verdict, 1), QStringLiteral("Continue"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Verdict, 2), QStringLiteral("Continue (decides)"));
        QVERIFY(h->match_table->item(0, 0)->text() == QStringLiteral("Games (pairs)"));

        // A new ranking after A won twenty pairs: the verdict turns to H1, said once in the status line.
        QSignalSpy decided(h, &HeadToHeadWindow::matchDecided);
        QByteArray wins;
        for (int i = 0; i < 20; ++i)
            wins += "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                    "[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n0-1\n\n";
        writeFile(f.pgn, drawnPair + wins);
        QVERIFY(f.calculate());
        QTRY_VERIFY(!h->busy());
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Verdict, 2), QStringLiteral("H1 accepted"));
        QCOMPARE(decided.size(), 1);
        QCOMPARE(h->lbl_status->text(), i18n::tr("status_h2h_decided", {{"name", "A / B"}, {"msg", "H1 accepted"}}));
        // The change column compares with the ranking before.
        for (int r = 0; r < h->table().engineCount(); ++r)
            QVERIFY(cell(h->crosstable, r, col(headtohead::CrossColumn::Delta)) != QStringLiteral("—"));
        // The same verdict after one more ranking: no second alert.
        writeFile(f.pgn, drawnPair + wins + "[White \"C\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n");
        QVERIFY(f.calculate());
        QTRY_VERIFY(!h->busy());
        QCOMPARE(decided.size(), 1);
        // Closed and opened again, the window counts changes from its new opening.
        h->close();
        QCOMPARE(f.open(), h);
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Delta)),
                 QStringList(h->table().engineCount(), QStringLiteral("—")));
    }

    // Pairs found by their round and opening though the file holds them apart; the new rows, the verdict
    // of each column with the deciding one said, and the report a tester pastes, in the window's language.
    void matchPairsByRoundAndReport()
    {
        Fixture f(twoAtATime(true));
        f.w->_set_lang("en");
        f.w->_display(kFourRanked);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->match_a->setCurrentText("A");
        h->match_b->setCurrentText("B");
        QVERIFY(settle(h));
        using Row = HeadToHeadWindow::MatchRow;
        const auto text = [h](Row row, int c) { return h->match_table->item(int(row), c)->text(); };
        QCOMPARE(text(Row::Games, 1), QStringLiteral("8"));
        QCOMPARE(text(Row::Games, 2), QStringLiteral("4"));
        QCOMPARE(text(Row::Wdl, 1), QStringLiteral("2 / 4 / 2"));
        QCOMPARE(text(Row::Pentanomial, 2), QStringLiteral("0, 1, 2, 1, 0"));
        QCOMPARE(text(Row::Pentanomial, 1), QStringLiteral("0"));
        // The rows before the verdict keep their places; the new ones follow it.
        const QStringList labels = rankingColumn(h->match_table, 0);
        QCOMPARE(labels.mid(int(Row::Verdict) - 1, 6),
                 (QStringList{"LLR (bounds)", "Verdict", "LLR progress", "Pairs ratio (above 1 / below 1 point)",
                              "WL/DD ratio", "Games paired / unpaired"}));
        QCOMPARE(text(Row::PairsRatio, 2), QStringLiteral("1.00"));
        QCOMPARE(text(Row::WinLossOverDrawDraw, 2), QStringLiteral("1.00"));
        QCOMPARE(text(Row::Paired, 2), QStringLiteral("8 / 0"));
        QVERIFY(text(Row::LlrProgress, 1).endsWith(u'%'));
        QVERIFY(text(Row::LlrProgress, 2).endsWith(u'%'));
        QCOMPARE(text(Row::Verdict, 1), QStringLiteral("Continue"));
        QCOMPARE(text(Row::Verdict, 2), QStringLiteral("Continue (decides)"));
        QVERIFY(h->match_note->text().isEmpty());
        QVERIFY(h->match_table->item(int(Row::Pentanomial), 2)->toolTip().isEmpty());

        // Ctrl+Shift+C from another tab: the report, one item a line, figures of the deciding column.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto *copy = h->findChild<QPushButton *>(QStringLiteral("h2h_match_copy"));
        QVERIFY(copy && copy->isEnabled());
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copy report"));
        h->tabs->setCurrentIndex(0);
        h->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h));
        QTest::keyClick(h, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.last(), QString());
        QCOMPARE(lines.mid(0, 4), (QStringList{"Engines: A vs B", "Games (pairs): 8 (4)", "W / D / L for A: 2 / 4 / 2",
                                               "Pentanomial (0, ½, 1, 1½, 2) / unpaired: 0, 1, 2, 1, 0 / 0"}));
        QCOMPARE(lines[4], "Elo ± 95 %: " + text(Row::Elo, 2));
        QCOMPARE(lines[5], "nElo ± 95 %: " + text(Row::NElo, 2));
        QCOMPARE(lines[6], "LOS (likelihood of superiority): " + text(Row::Los, 2));
        QCOMPARE(lines[7], "LLR (bounds): " + text(Row::Llr, 2) + " [0.00, 2.00] nElo, LLR progress " +
                               text(Row::LlrProgress, 2));
        QCOMPARE(lines[8], QStringLiteral("Verdict: Continue (By game pair)"));
        QCOMPARE(h->lbl_status->text(), QStringLiteral("Match report copied to the clipboard."));
        // In another language the same report in its words.
        f.w->_set_lang("de");
        copy->click();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Engines: A gegen B\n")));
        QVERIFY(QGuiApplication::clipboard()->text().contains(i18n::rawText("de", "row_h2h_verdict") + ": "));

        // Bounds that make no test: no LLR, no verdict, and what to change under the table.
        f.w->_set_lang("en");
        h->match_elo1->setValue(-1);
        h->match_alpha->setValue(0.5);
        QCOMPARE(text(Row::Llr, 1), QStringLiteral("—"));
        QCOMPARE(text(Row::Llr, 2), QStringLiteral("—"));
        QCOMPARE(text(Row::Verdict, 1), QString());
        QCOMPARE(text(Row::Verdict, 2), QString());
        QCOMPARE(h->match_note->text(),
                 i18n::tr("lbl_h2h_match_bad_elo") + u'\n' + i18n::tr("lbl_h2h_match_bad_alpha"));
        QVERIFY(!h->match_note->isHidden());
        copy->click();
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\nVerdict: —\n")));
        // Normalized bounds of several hundred make a test.
        h->match_alpha->setValue(0.05);
        h->match_elo0->setValue(400);
        h->match_elo1->setValue(700);
        QVERIFY(h->match_note->text().isEmpty());
        QVERIFY(text(Row::Llr, 2) != QStringLiteral("—"));
        QVERIFY(text(Row::Llr, 2).startsWith(u'-'));
        QVERIFY(text(Row::Verdict, 2).endsWith(QStringLiteral(" (decides)")));

        // One game of A and C: no spread, so no interval, nElo or LOS, and the tooltip says why.
        h->match_b->setCurrentText("C");
        QVERIFY(settle(h));
        QCOMPARE(text(Row::Games, 1), QStringLiteral("1"));
        QCOMPARE(text(Row::Elo, 1), QStringLiteral("0.00 ± —"));
        QCOMPARE(text(Row::NElo, 1), QStringLiteral("—"));
        QCOMPARE(text(Row::Los, 1), QStringLiteral("—"));
        for (Row row : {Row::Elo, Row::NElo, Row::Los})
            QCOMPARE(h->match_table->item(int(row), 1)->toolTip(), i18n::tr("tip_h2h_no_spread_games"));
        QCOMPARE(text(Row::Paired, 2), QStringLiteral("0 / 1"));

        // A and D never met: said in words.
        h->match_b->setCurrentText("D");
        QVERIFY(settle(h));
        QCOMPARE(h->match_note->text(),
                 QStringLiteral("A and D never played each other: choose two engines that met."));
    }

    // Without a round or an opening the pairs are guessed from the file's order: said under the table and
    // on the pairs' figures, and the games decide. The first two rows that met are the default choice.
    void matchGuessedPairsAndDefaults()
    {
        Fixture f(twoAtATime(false));
        f.w->_set_lang("en");
        f.w->_display(kFourRanked);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        // D and B lead the crosstable but never met; D met C.
        QCOMPARE(h->table().names().mid(0, 3), (QStringList{"D", "B", "C"}));
        QCOMPARE(h->match_a->currentText(), QStringLiteral("D"));
        QCOMPARE(h->match_b->currentText(), QStringLiteral("C"));
        h->match_a->setCurrentText("A");
        h->match_b->setCurrentText("B");
        QVERIFY(settle(h));
        QVERIFY(h->match());
        const headtohead::MatchCounts &counts = h->match()->counts;
        QCOMPARE(counts.guessed, 2 * counts.pairs());
        QVERIFY(counts.guessed > 0);
        const QString guessed = i18n::tr("lbl_h2h_match_guessed", {{"n", counts.guessed}});
        QVERIFY(guessed.startsWith(QString::number(counts.guessed) + " games paired by their order in the file"));
        QCOMPARE(h->match_note->text(), guessed);
        using Row = HeadToHeadWindow::MatchRow;
        QCOMPARE(h->match_table->item(int(Row::Pentanomial), 2)->toolTip(), guessed);
        QVERIFY(h->match_table->item(int(Row::Pentanomial), 1)->toolTip().isEmpty());
        QVERIFY(h->match_table->item(int(Row::Verdict), 1)->text().endsWith(QStringLiteral("(decides)")));
        QVERIFY(!h->match_table->item(int(Row::Verdict), 2)->text().endsWith(QStringLiteral("(decides)")));
        // The note follows the language.
        f.w->_set_lang("fr");
        QCOMPARE(h->match_note->text(), i18n::tr("lbl_h2h_match_guessed", {{"n", counts.guessed}}));
    }

    // The CSV button on the match tab writes the match table.
    void matchCsv()
    {
        Fixture f(twoAtATime(true));
        f.w->_display(kFourRanked);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->match_a->setCurrentText("A");
        h->match_b->setCurrentText("B");
        QVERIFY(settle(h));
        h->tabs->setCurrentIndex(3);
        QVERIFY(h->btn_csv->isEnabled());
        const QString out = f.dir.filePath("m.csv");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        QCOMPARE(f.w.dialogs->of(ScriptedDialogs::Kind::Save).last().dir, f.dir.filePath("match.csv"));
        const QString csv = QString::fromUtf8(readBytes(out));
        QVERIFY(csv.startsWith(QStringLiteral("measure,by_game,by_pair\ngames,8,8\npairs,,4\n")));
        QVERIFY(csv.contains(QStringLiteral("\nptnml_1,,2\n")));
        QVERIFY(csv.contains(QStringLiteral("\ndecides,0,1\n")));
        QCOMPARE(csv, headtohead::matchCsv(*h->match()));
    }

    // Checks that closing cancels the second stage of the work, the reading of the chosen pair,
    // and not only the scan that builds the tables. After the close there must be no match result
    // at all.
    void matchReadStoppedByClosing()
    {
        // The window closes while the games of the chosen pair are being read (they are asked for as the
        // tables arrive): that read is dropped, and the window opened again reads them anew.
        QByteArray games;
        for (int i = 0; i < 3; ++i)
            games += "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                     "[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
        Fixture f(games);
        // The fixture's open would wait until everything is read, and the moment this test needs
        // would be past. Only the click is made, and the window is taken while its work is still
        // running.
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        HeadToHeadWindow *h = f.w->_h2h;
        QVERIFY(h);
        bool closed = false;
        // Closes the window from inside the signal that announces the tables. The flag limits this
        // to the first announcement. The handler refers to local variables, so it is disconnected
        // before the window is opened again and before those variables go out of scope.
        const auto once = connect(h, &HeadToHeadWindow::dataReady, this, [&] {
            if (closed) return;
            closed = true;
            // Being busy although the tables have just arrived shows that the pair's games are
            // being read, which is the work the close has to stop.
            QVERIFY(h->busy());
            h->close();
        });
        QTRY_VERIFY(closed);
        disconnect(once);
        QVERIFY(settle(h));
        QVERIFY(!h->match());
        HeadToHeadWindow *again = f.open();
        QCOMPARE(again, h);
        QVERIFY(h->match());
        // Three rounds of two games: A wins its three games as White and draws its three as Black,
        // hence 6 games, 3 wins, 3 draws and no loss.
        QCOMPARE(h->match_table->item(int(HeadToHeadWindow::MatchRow::Games), 1)->text(), QStringLiteral("6"));
        QCOMPARE(h->match_table->item(int(HeadToHeadWindow::MatchRow::Wdl), 1)->text(), headtohead::wdlText({3, 3, 0}));
    }

    // The two pairs have clearly different scores, three wins against B and three draws against C,
    // so a figure left over from the earlier pair could not pass for the new one.
    void matchFiguresWaitForTheirGames()
    {
        // A new pair is read on the thread: until its games arrive the table says so and shows no figure,
        // not even when a bound is changed meanwhile; then the figures of the new pair.
        QByteArray games;
        for (int i = 0; i < 3; ++i)
            games += "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                     "[White \"C\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
        Fixture f(games);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->match_a->setCurrentText("A");
        h->match_b->setCurrentText("B");
        QVERIFY(settle(h));
        const auto text = [h](HeadToHeadWindow::MatchRow row, int c) {
            return h->match_table->item(int(row), c)->text();
        };
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Wdl, 1), headtohead::wdlText({3, 0, 0}));
        h->match_b->setCurrentText("C");
        // No event loop runs between choosing C and the checks below, so the games cannot have
        // been delivered yet. Changing the bound asks for new figures, and those must not be
        // worked out from the games of A and B.
        h->match_elo1->setValue(5);
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Games, 1), i18n::tr("lbl_h2h_match_reading"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Wdl, 1), QString());
        QVERIFY(settle(h));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Games, 1), QStringLiteral("3"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Wdl, 1), headtohead::wdlText({0, 3, 0}));
    }

    // The match tab counts its pairs from the games the window scanned: with the PGN gone after the window
    // opened, another pair is counted all the same, paired by its rounds, and no read fails.
    void matchCountsTheGamesHeld()
    {
        QByteArray games;
        for (int k = 1; k <= 3; ++k) {
            const QByteArray round = "[Round \"" + QByteArray::number(k) + "\"]\n";
            games += "[White \"A\"]\n[Black \"B\"]\n" + round + "[Result \"1-0\"]\n\n1-0\n\n";
            games += "[White \"C\"]\n[Black \"A\"]\n" + round + "[Result \"0-1\"]\n\n0-1\n\n";
            games += "[White \"A\"]\n[Black \"C\"]\n" + round + "[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
            games += "[White \"B\"]\n[Black \"A\"]\n" + round + "[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
        }
        Fixture f(games);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->match_a->setCurrentText("A");
        h->match_b->setCurrentText("B");
        QVERIFY(settle(h));
        QVERIFY(QFile::remove(f.pgn));
        const QString status = h->lbl_status->text();
        h->match_b->setCurrentText("C");
        QVERIFY(settle(h));
        const auto text = [h](HeadToHeadWindow::MatchRow row, int c) {
            return h->match_table->item(int(row), c)->text();
        };
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Games, 1), QStringLiteral("6"));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Wdl, 1), headtohead::wdlText({3, 3, 0}));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Pentanomial, 2), headtohead::pentanomialText({0, 0, 0, 3, 0}));
        QCOMPARE(h->lbl_status->text(), status);
        QVERIFY(h->match());
        QCOMPARE(h->match()->counts.guessed, qint64(0));
        // And back to the first pair, from the same games.
        h->match_b->setCurrentText("B");
        QVERIFY(settle(h));
        QCOMPARE(text(HeadToHeadWindow::MatchRow::Pentanomial, 2), headtohead::pentanomialText({0, 0, 0, 3, 0}));
    }

    // "#" and the exports' rank are the ranking's rank whatever the sort: with the ranking shown worst
    // first (so its records come in another order) and the table sorted by ±95 or by name, each engine keeps
    // its rank, in the cells and in the file; sorting by "#" gives the ranking's order back.
    void numbersKeepTheRankingsRank_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("crosstable") << 0;
        QTest::newRow("likelihood of superiority") << 1;
    }
    void numbersKeepTheRankingsRank()
    {
        QFETCH(int, tab);
        const RingField field(12);
        Fixture f(field.games);
        f.w->_set_lang("en");
        f.w.dialogs->fileAnswers << writeFile(f.dir.filePath("ring.txt"), field.rating);
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        QTRY_COMPARE(f.w->table->rowCount(), 12);
        f.w->table->sortItems(col(ranking::Column::Elo), Qt::AscendingOrder);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(tab);
        QTableView *view = tab == 0 ? h->crosstable : h->los;
        const int engine = int(headtohead::CrossColumn::Engine);
        // E<i> is ranked i + 1.
        const auto rankOf = [](const QString &name) { return QString::number(name.mid(1).toInt() + 1); };
        const auto numbersAreRanks = [&] {
            const QStringList names = column(view, engine), numbers = column(view, 0);
            for (int r = 0; r < names.size(); ++r)
                if (numbers.at(r) != rankOf(names.at(r))) return false;
            return names.size() == 12;
        };
        QCOMPARE(column(view, engine).first(), QStringLiteral("E11"));
        QVERIFY(numbersAreRanks());
        const int sortBy = tab == 0 ? int(headtohead::CrossColumn::Interval) : engine;
        view->sortByColumn(sortBy, Qt::AscendingOrder);
        QVERIFY(settle(h));
        // Not in rank order: a renumbering would show 1, 2, 3 …
        const QStringList numbers = column(view, 0);
        QVERIFY(!std::is_sorted(numbers.cbegin(), numbers.cend(),
                                [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); }));
        QVERIFY(numbersAreRanks());

        const QString out = f.dir.filePath("out.csv");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        const QList<QByteArray> lines = readBytes(out).split('\n');
        QCOMPARE(lines.size(), 14); // the header, 12 records, the empty rest after the last line end
        const QStringList shown = column(view, engine);
        for (int r = 0; r < 12; ++r) {
            const QList<QByteArray> fields = lines.at(r + 1).split(',');
            QCOMPARE(QString::fromUtf8(fields.at(1)), shown.at(r));
            QCOMPARE(QString::fromUtf8(fields.at(0)), rankOf(shown.at(r)));
        }

        view->sortByColumn(0, Qt::AscendingOrder);
        QStringList byRank;
        for (int i = 0; i < 12; ++i) byRank << QStringLiteral("E%1").arg(i);
        QCOMPARE(column(view, engine), byRank);
        QVERIFY(numbersAreRanks());
    }

    void headerClicksSort()
    {
        // Numbers as numbers (10 after 9), names in code-point order ("Z" before "a"), empty cells last; the
        // opponent columns follow the row order.
        QByteArray games;
        const auto game = [&games](const char *w, const char *b, const char *r) {
            games +=
                QByteArray("[White \"") + w + "\"]\n[Black \"" + b + "\"]\n[Result \"" + r + "\"]\n\n" + r + "\n\n";
        };
        for (int i = 0; i < 10; ++i) game("a", "Z", "1-0");
        for (int i = 0; i < 9; ++i) game("b", "Z", "1/2-1/2");
        Fixture f(games);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(column(h->crosstable, 1), (QStringList{"Z", "a", "b"}));
        QHeaderView *header = h->crosstable->horizontalHeader();
        h->crosstable->sortByColumn(col(headtohead::CrossColumn::Games), Qt::AscendingOrder);
        QCOMPARE(column(h->crosstable, 1), (QStringList{"b", "a", "Z"}));
        // "#" goes with its row.
        QCOMPARE(column(h->crosstable, 0), (QStringList{"3", "2", "1"}));
        QCOMPARE(headers(h->crosstable).mid(headtohead::HeadToHead::CROSS_FIXED), (QStringList{"b", "a", "Z"}));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(cell(h->crosstable, r, headtohead::HeadToHead::CROSS_FIXED + r), QStringLiteral("—"));
        QCOMPARE(cell(h->crosstable, 1, headtohead::HeadToHead::CROSS_FIXED + 2), QStringLiteral("10.0/10"));
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), 1);
        const QStringList names = column(h->crosstable, 1);
        QCOMPARE(names, header->sortIndicatorOrder() == Qt::AscendingOrder ? (QStringList{"Z", "a", "b"})
                                                                           : (QStringList{"b", "a", "Z"}));
        // Opponent cells sort by points, the diagonal and games never played last.
        h->crosstable->sortByColumn(headtohead::HeadToHead::CROSS_FIXED, Qt::DescendingOrder);
        QCOMPARE(column(h->crosstable, 1).size(), 3);
        // The opponent headings carry the full name as tooltip; "#" and the name stay in view.
        QCOMPARE(h->crosstable->model()
                     ->headerData(headtohead::HeadToHead::CROSS_FIXED, Qt::Horizontal, Qt::ToolTipRole)
                     .toString(),
                 headers(h->crosstable).at(headtohead::HeadToHead::CROSS_FIXED));
        auto *frozen = h->crosstable->findChild<QTableView *>("frozen_columns");
        QVERIFY(frozen);
        QCOMPARE(frozen->width(), h->crosstable->columnWidth(0) + h->crosstable->columnWidth(1));
        QCOMPARE(frozen->horizontalScrollBar()->value(), 0);
        QCOMPARE(frozen->focusPolicy(), Qt::NoFocus);
    }

    void poolsAndEnginesWithoutGames()
    {
        // Two pools (A–B and C–D) and a ranked engine with no game in this PGN.
        const QByteArray games = "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                                 "[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n"
                                 "[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n0-1\n\n"
                                 "[White \"D\"]\n[Black \"C\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
        Fixture f(games);
        f.w->_set_lang("en");
        const QString rating = writeFile(f.dir.filePath("other.txt"), "1 A : 2900 1.5 2 75\n2 D : 2850 1.5 2 75\n"
                                                                      "3 B : 2800 0.5 2 25\n4 C : 2750 0.5 2 25\n"
                                                                      "5 Ghost : 2700 0 0 0\n");
        f.w.dialogs->fileAnswers << rating;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QVERIFY(!h->lbl_pools->isHidden());
        QCOMPARE(h->lbl_pools->text(), i18n::tr("lbl_h2h_pools", {{"n", 2}}) + QStringLiteral(" \u00b7 ") +
                                           i18n::tr("lbl_h2h_relative_mean"));
        QCOMPARE(h->lbl_no_games->text(), i18n::tr("lbl_h2h_no_games", {{"n", 1}}));
        QCOMPARE(column(h->crosstable, 1), (QStringList{"A", "D", "B", "C", "Ghost"}));
        QCOMPARE(h->crosstable->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Pool 1"));
        QCOMPARE(h->crosstable->model()->index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("Pool 2"));
        QVERIFY(cell(h->los, 0, 2 + 2).endsWith(u'%'));        // A over B: same pool
        QCOMPARE(cell(h->los, 0, 2 + 1), QStringLiteral("—")); // A over D: across pools
        QCOMPARE(cell(h->crosstable, 4, col(headtohead::CrossColumn::Interval)), QStringLiteral("—"));
        QVERIFY(h->los->model()->index(0, 2 + 2).data(Qt::ToolTipRole).toString().startsWith(u"+1 =1 \u22120"));
    }

    // A rating text that marks an anchor: in its pool the anchor shows "anchor" (its fixed Elo as tooltip)
    // and the other engine an interval relative to it; the pool without one keeps its mean, and the pools
    // label says which.
    void anchoredRankingShowsAnchors()
    {
        const QByteArray games = "[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                                 "[White \"B\"]\n[Black \"A\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n"
                                 "[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]\n\n0-1\n\n"
                                 "[White \"D\"]\n[Black \"C\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
        Fixture f(games);
        f.w->_set_lang("en");
        const QString rating = writeFile(f.dir.filePath("anchored.txt"), "1 A : 2900 1.5 2 75\n2 D : 2850 1.5 2 75\n"
                                                                         "3 B : 2800 0.5 2 25  (anchor)\n"
                                                                         "4 C : 2750 0.5 2 25\n\n"
                                                                         "White advantage: +25.0 Elo\n");
        f.w.dialogs->fileAnswers << rating;
        QTest::mouseClick(f.w->btn_load_res, Qt::LeftButton);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QVERIFY(!h->lbl_pools->isHidden());
        QCOMPARE(h->lbl_pools->text(), i18n::tr("lbl_h2h_pools", {{"n", 2}}) + QStringLiteral(" \u00b7 ") +
                                           i18n::tr("lbl_h2h_relative_mixed", {{"n", 1}, {"total", 2}}));
        const int interval = col(headtohead::CrossColumn::Interval);
        QCOMPARE(cell(h->crosstable, 2, interval), QStringLiteral("anchor"));
        QCOMPARE(h->crosstable->model()->index(2, interval).data(Qt::ToolTipRole).toString(),
                 i18n::tr("tip_h2h_anchor", {{"elo", "2800.0"}}));
        QVERIFY(cell(h->crosstable, 0, interval).startsWith(u'±'));
        QVERIFY(cell(h->crosstable, 1, interval).startsWith(u'±'));
        // Relative to the anchor, A carries the whole difference; D and C half of theirs about their mean.
        const headtohead::HeadToHead &table = h->table();
        const double a = cell(h->crosstable, 0, interval).mid(1).toDouble();
        const double d = cell(h->crosstable, 1, interval).mid(1).toDouble();
        QCOMPARE(cell(h->crosstable, 3, interval), cell(h->crosstable, 1, interval));
        QVERIFY(a > d);
        QCOMPARE(table.anchoredPoolCount(), 1);
        QCOMPARE(h->table().ratingInput().whiteAdvantage, 25.0);
    }

    // Uses a chart on its own, without a main window. With more bars than fit, only the fitting
    // number may be drawn and the height must stay under the limit, which also bounds the size of
    // the exported image.
    void chartCapsItsHeight()
    {
        HeadToHeadChart chart;
        QList<headtohead::ChartBar> bars;
        const int many = HeadToHeadChart::barsThatFit() + 25;
        for (int i = 0; i < many; ++i)
            bars.append({QStringLiteral("E%1").arg(i), QStringLiteral("E%1").arg(i), 3000.0 - i, 10.0, 2990.0 - i});
        chart.setBars(bars);
        chart.setTitle("games.pgn — 2026-01-01");
        QCOMPARE(chart.shownBars(), HeadToHeadChart::barsThatFit());
        QVERIFY(chart.contentHeight() <= HeadToHeadChart::MAX_HEIGHT);
        // The chart is never shown, so no layout gives it a size; it is set by hand before the
        // grab, which draws the widget at its current size.
        chart.resize(640, chart.contentHeight());
        const QImage image = chart.grab().toImage();
        QVERIFY(image.height() <= HeadToHeadChart::MAX_HEIGHT);
        // Going back to three bars checks that the number shown follows the new data and does not
        // stay at the earlier limit.
        bars.resize(3);
        chart.setBars(bars);
        QCOMPARE(chart.shownBars(), 3);
    }

    void largePoolComputedOffTheGuiThread()
    {
        // One pool too large to hold whole: the intervals arrive from the window's thread and each
        // likelihood from the model's.
        const int n = 600;
        const RingField ring(n);
        Fixture f(ring.games);
        f.loadRanking(ring.rating);
        QCOMPARE(f.w->table->rowCount(), n);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QTRY_VERIFY_WITH_TIMEOUT(h->table().hasCovariance(), 60000);
        QVERIFY(!h->table().losIsCheap(0));
        const QString interval = cell(h->crosstable, 0, col(headtohead::CrossColumn::Interval));
        QVERIFY2(interval.startsWith(u'±') && interval.mid(1).toDouble() > 0, qPrintable(interval));
        h->tabs->setCurrentIndex(1);
        cell(h->los, 0, headtohead::HeadToHead::LOS_FIXED + 5);
        QTRY_VERIFY_WITH_TIMEOUT(cell(h->los, 0, headtohead::HeadToHead::LOS_FIXED + 5).endsWith(u'%'), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!h->busy(), 30000);
        const int ab = cell(h->los, 0, headtohead::HeadToHead::LOS_FIXED + 5).chopped(1).toInt();
        cell(h->los, 5, headtohead::HeadToHead::LOS_FIXED);
        QTRY_VERIFY_WITH_TIMEOUT(cell(h->los, 5, headtohead::HeadToHead::LOS_FIXED).endsWith(u'%'), 30000);
        const int ba = cell(h->los, 5, headtohead::HeadToHead::LOS_FIXED).chopped(1).toInt();
        QVERIFY(std::abs(ab + ba - 100) <= 1);
    }

    // A large pool's likelihoods asked for in one turn of the event loop (the page a view paints) come
    // back together, one change for the page, each at the place where the sort has put its row and its
    // opponent.
    void superiorityPageArrivesWhole()
    {
        const int n = 600;
        const RingField ring(n);
        Fixture f(ring.games);
        f.loadRanking(ring.rating);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QTRY_VERIFY_WITH_TIMEOUT(h->table().hasCovariance(), 60000);
        QVERIFY(settle(h));
        auto *model = static_cast<HeadToHeadModel *>(h->los->model());
        // Names in descending code-point order: shown rows are not table rows.
        model->sort(int(headtohead::LosColumn::Engine), Qt::DescendingOrder);
        QVERIFY(model->tableRow(0) != 0);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        const int fixed = headtohead::HeadToHead::LOS_FIXED;
        const std::vector<int> rows{3, 250, n - 1}, opponents{0, 17, 400, n - 2};
        for (const int r : rows)
            for (const int o : opponents) QCOMPARE(cell(h->los, r, fixed + o), QStringLiteral("…"));
        QVERIFY(h->busy());
        QVERIFY(settle(h));
        QCOMPARE(changed.count(), 1);
        for (const int r : rows)
            for (const int o : opponents) {
                const QString want =
                    headtohead::HeadToHead::losText(h->table().los(model->tableRow(r), model->tableRow(o)));
                QVERIFY2(want.endsWith(u'%'), qPrintable(want));
                QCOMPARE(cell(h->los, r, fixed + o), want);
            }
    }

    // The page shown replaces one still waiting for its worker: scrolled away from, it is never computed.
    void superiorityPageScrolledAwayIsStopped()
    {
        const int n = 600;
        const RingField ring(n);
        Fixture f(ring.games);
        f.loadRanking(ring.rating);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QTRY_VERIFY_WITH_TIMEOUT(h->table().hasCovariance(), 60000);
        QVERIFY(settle(h));
        h->tabs->setCurrentIndex(1);
        QTableView *view = h->los;
        const int fixed = headtohead::HeadToHead::LOS_FIXED;
        QVERIFY(view->columnViewportPosition(fixed + 1) >= 0 &&
                view->columnViewportPosition(fixed + 1) < view->viewport()->width());
        // Every thread of the pool held but one, which the first page takes: its columns on that thread
        // alone, the first of them held until the view has scrolled away.
        QThreadPool *pool = QThreadPool::globalInstance();
        QVERIFY(pool->waitForDone(30000));
        const int threads = pool->maxThreadCount();
        const auto held = std::make_shared<QSemaphore>();
        const auto running = std::make_shared<QSemaphore>();
        for (int i = 1; i < threads; ++i)
            pool->start([held, running] {
                running->release();
                held->acquire();
            });
        QVERIFY(running->tryAcquire(threads - 1, 30000));
        struct Columns {
            std::mutex mutex;
            std::vector<const std::atomic<bool> *> tokens; // of each column computed, in turn
            QSemaphore entered, gate;
        };
        const auto columns = std::make_shared<Columns>();
        headtohead::RatingCovariance::setColumnHook([columns](int, const std::atomic<bool> *stop) {
            bool first = false;
            {
                const std::lock_guard<std::mutex> lock(columns->mutex);
                first = columns->tokens.empty();
                columns->tokens.push_back(stop);
            }
            if (first) {
                columns->entered.release();
                columns->gate.acquire();
            }
        });
        const auto release = qScopeGuard([&] {
            headtohead::RatingCovariance::setColumnHook(nullptr);
            columns->gate.release();
            held->release(threads);
        });
        const auto tokensOf = [&columns](const std::atomic<bool> *token) {
            const std::lock_guard<std::mutex> lock(columns->mutex);
            return int(std::count(columns->tokens.cbegin(), columns->tokens.cend(), token));
        };
        // The first page painted and asked for, then the view scrolled to the last page, as a user's
        // events would come: each in turns of the event loop of its own.
        view->viewport()->repaint();
        deliverPosted();
        QVERIFY(columns->entered.tryAcquire(1, 30000));
        QVERIFY(h->busy());
        const std::atomic<bool> *first = columns->tokens.front();
        QVERIFY2(first, "the page is computed without a token");
        QVERIFY(!first->load());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        view->viewport()->repaint();
        deliverPosted();
        // The page scrolled away is told to stop, and computes no column after the one it was in: the
        // last page starts on its thread once it has returned.
        QVERIFY(first->load());
        columns->gate.release();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int all = [&columns] {
                    const std::lock_guard<std::mutex> lock(columns->mutex);
                    return int(columns->tokens.size());
                }();
                return tokensOf(first) < all;
            },
            30000));
        QCOMPARE(tokensOf(first), 1);
        headtohead::RatingCovariance::setColumnHook(nullptr);
        held->release(threads);
        QVERIFY(settle(h));
        // Off the diagonal, which the bottom right corner is.
        const QModelIndex corner = view->indexAt(QPoint(view->viewport()->width() - 2, view->viewport()->height() - 2));
        const QModelIndex last = corner.siblingAtRow(corner.row() - 1);
        QVERIFY(last.row() > 100 && last.column() > fixed + 100);
        QVERIFY2(cell(view, last.row(), last.column()).endsWith(u'%'),
                 qPrintable(cell(view, last.row(), last.column())));
        // The first page's cells, as the export has them: not computed.
        auto *model = static_cast<HeadToHeadModel *>(view->model());
        const QList<QStringList> rows = model->csvRows();
        const int csvFixed = int(model->csvHeaders().size()) - n;
        QCOMPARE(rows.at(0).at(csvFixed + 1), QString());
        QCOMPARE(rows.at(last.row()).at(csvFixed + last.column() - fixed),
                 cell(view, last.row(), last.column()).chopped(1));
    }

    // A page asked for of one table and still computing when the next table is installed, reordered or
    // with an engine before the others: nothing of it is shown in the next one's cells.
    void pageOfTheTableBeforeIsDropped_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("grown");
        QTest::newRow("reordered") << true << false;
        QTest::newRow("an engine before the others") << false << true;
    }

    void pageOfTheTableBeforeIsDropped()
    {
        QFETCH(bool, reversed);
        QFETCH(bool, grown);
        const int n = 320, shown = 8;
        const std::shared_ptr<const headtohead::HeadToHead> before = ringTable(n, false, false);
        const std::shared_ptr<const headtohead::HeadToHead> after = ringTable(n, reversed, grown);
        // A pool large enough that its likelihoods come in pages.
        QVERIFY(!before->losIsCheap(0) && !after->losIsCheap(0));
        HeadToHeadModel model(HeadToHeadModel::Kind::Superiority);
        model.setTable(before);
        const int fixed = headtohead::HeadToHead::LOS_FIXED;
        const auto ask = [&] {
            for (int r = 0; r < shown; ++r)
                for (int o = 0; o < shown; ++o) model.index(r, fixed + o).data();
        };
        // Every thread of the pool held: the page waits behind them.
        QThreadPool *pool = QThreadPool::globalInstance();
        QVERIFY(pool->waitForDone(30000));
        const int threads = pool->maxThreadCount();
        const auto held = std::make_shared<QSemaphore>();
        const auto running = std::make_shared<QSemaphore>();
        for (int i = 0; i < threads; ++i)
            pool->start([held, running] {
                running->release();
                held->acquire();
            });
        const auto release = qScopeGuard([&] { held->release(threads); });
        QVERIFY(running->tryAcquire(threads, 30000));
        ask();
        deliverPosted();
        QVERIFY(model.computing());
        model.setTable(after);
        held->release(threads);
        QVERIFY(pool->waitForDone(30000));
        deliverPosted();
        // The same cells asked for again, in the table now shown.
        ask();
        QVERIFY(QTest::qWaitFor([&] { return !model.computing(); }, 30000));
        for (int r = 0; r < shown; ++r)
            for (int o = 0; o < shown; ++o) {
                if (r == o) continue;
                const std::optional<double> p = after->los(r, o);
                QVERIFY(p);
                QCOMPARE(model.index(r, fixed + o).data().toString(), headtohead::HeadToHead::losText(p));
            }
    }

    void failedReadKeepsTheIntervals()
    {
        // A click stops the intervals being computed for the tables shown; when its read then fails, the
        // tables stay and their intervals are computed again.
        const RingField ring(HeadToHeadWindow::ASYNC_FROM + 50);
        Fixture f(ring.games);
        f.loadRanking(ring.rating);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QVERIFY(h->table().hasCovariance());
        // The next tables arrive without intervals; at once, a click whose read fails: the file goes after
        // the first pass of the read.
        bool clicked = false;
        const auto once = connect(h, &HeadToHeadWindow::dataReady, this, [&] {
            if (clicked) return;
            clicked = true;
            QVERIFY(!h->table().hasCovariance());
            fileidentity::setPassHook([](const QString &path, int pass) {
                if (pass == 0) QFile::remove(path);
            });
            QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        });
        RankingRecord first;
        first.name = QStringLiteral("E0");
        first.elo = 3100;
        QList<RankingRecord> ranking{first};
        for (int i = 1; i < HeadToHeadWindow::ASYNC_FROM + 50; ++i) {
            RankingRecord r;
            r.name = QStringLiteral("E%1").arg(i);
            r.elo = 3000 - i % 50;
            ranking << r;
        }
        h->setRanking(ranking);
        QTRY_VERIFY_WITH_TIMEOUT(f.w.dialogs->messageCount() == 1, 30000);
        fileidentity::setPassHook(nullptr);
        disconnect(once);
        QCOMPARE(f.w.dialogs->lastMessage().caption, i18n::tr("dlg_pgn_err"));
        QVERIFY(h->isVisible());
        QCOMPARE(cell(h->crosstable, 0, col(headtohead::CrossColumn::Elo)), QStringLiteral("3100.0"));
        QVERIFY(settle(h));
        QVERIFY(h->table().hasCovariance());
        QVERIFY(cell(h->crosstable, 0, col(headtohead::CrossColumn::Interval)).startsWith(u'±'));
        QCOMPARE(h->lbl_status->text(), QString());
    }

    void tableWithoutIntervalsLetGo()
    {
        // Once the intervals arrive, the table shown before them is held by nothing of the window.
        const RingField ring(HeadToHeadWindow::ASYNC_FROM + 50);
        Fixture f(ring.games);
        f.loadRanking(ring.rating);
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        HeadToHeadWindow *h = f.w->_h2h;
        QVERIFY(h);
        std::weak_ptr<const headtohead::HeadToHead> before;
        connect(h, &HeadToHeadWindow::dataReady, this,
                [&](const std::weak_ptr<const headtohead::HeadToHead> &shown) { before = shown; });
        QVERIFY(settle(h));
        QVERIFY(h->table().hasCovariance());
        QTRY_VERIFY(before.expired());
        // The choices still give the names of the rows.
        QCOMPARE(h->match_a->itemData(0).toString(), h->table().names().at(0));
    }

    // A closed window keeps its tables but lets a large field's covariance go (a small field's costs little
    // and stays); opened again, the intervals are computed anew.
    void closedWindowLetsALargeCovarianceGo_data()
    {
        QTest::addColumn<int>("engines");
        QTest::addColumn<bool>("kept");
        QTest::newRow("large field: let go") << HeadToHeadWindow::ASYNC_FROM + 50 << false;
        QTest::newRow("small field: kept") << 12 << true;
    }

    void closedWindowLetsALargeCovarianceGo()
    {
        QFETCH(int, engines);
        QFETCH(bool, kept);
        const RingField ring(engines);
        Fixture f(ring.games);
        f.loadRanking(ring.rating);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QVERIFY(h->table().hasCovariance());
        const int interval = col(headtohead::CrossColumn::Interval);
        QVERIFY(cell(h->crosstable, 0, interval).startsWith(u'±'));
        h->close();
        QCOMPARE(h->table().engineCount(), engines);
        QCOMPARE(h->table().hasCovariance(), kept);
        QCOMPARE(cell(h->crosstable, 0, interval).startsWith(u'±'), kept);
        QVERIFY(settle(h));
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        QVERIFY(settle(h));
        QVERIFY(h->table().hasCovariance());
        QVERIFY(cell(h->crosstable, 0, interval).startsWith(u'±'));
    }

    void longNamesCutInHeadings()
    {
        const QString longName =
            QStringLiteral("A very long engine name that no column holds and not even over two lines 1.0");
        Fixture f("[White \"" + longName.toUtf8() + "\"]\n[Black \"Short\"]\n[Result \"1-0\"]\n\n1-0\n");
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        for (QTableView *view : {h->crosstable, h->los}) {
            const int fixed =
                view == h->crosstable ? headtohead::HeadToHead::CROSS_FIXED : headtohead::HeadToHead::LOS_FIXED;
            const QString heading = view->model()->headerData(fixed, Qt::Horizontal).toString();
            // Two lines: the name's start, then its end with "…" for what lies between.
            const QStringList lines = heading.split(u'\n');
            QCOMPARE(lines.size(), 2);
            QVERIFY2(longName.startsWith(lines.at(0) + u' '), qPrintable(heading));
            const qsizetype dots = lines.at(1).indexOf(u'…');
            QVERIFY2(dots > 0, qPrintable(heading));
            QVERIFY2(longName.endsWith(lines.at(1).mid(dots + 1)) && lines.at(1).endsWith(QStringLiteral("1.0")),
                     qPrintable(heading));
            QCOMPARE(view->model()->headerData(fixed, Qt::Horizontal, Qt::ToolTipRole).toString(), longName);
            QCOMPARE(view->model()->headerData(fixed + 1, Qt::Horizontal).toString(), QStringLiteral("Short"));
            const QFontMetrics metrics = view->horizontalHeader()->fontMetrics();
            QVERIFY(view->horizontalHeader()->sectionSize(fixed) < metrics.horizontalAdvance(longName));
        }
        // The export keeps the full name.
        f.w.dialogs->fileAnswers << f.dir.filePath("out.csv");
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        QVERIFY(readBytes(f.dir.filePath("out.csv")).contains(longName.toUtf8() + ",Short\r\n"));
    }

    void alikeNamesToldApartByTheirHeadings()
    {
        // Two builds alike in their first words: each heading shows the whole name, over two lines where
        // one is too narrow, in a column wide enough for its lines; the heading row is as tall as they are.
        const QString a = QStringLiteral("Stockfish 16.1 NNUE x86-64-avx2");
        const QString b = QStringLiteral("Stockfish 17 dev-20240615 bmi2");
        Fixture f("[White \"" + a.toUtf8() + "\"]\n[Black \"" + b.toUtf8() + "\"]\n[Result \"1-0\"]\n\n1-0\n" +
                  "[White \"Stockfish\"]\n[Black \"" + b.toUtf8() + "\"]\n[Result \"0-1\"]\n\n0-1\n");
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        for (QTableView *view : {h->crosstable, h->los}) {
            const int fixed =
                view == h->crosstable ? headtohead::HeadToHead::CROSS_FIXED : headtohead::HeadToHead::LOS_FIXED;
            QHeaderView *header = view->horizontalHeader();
            const QFontMetrics metrics = header->fontMetrics();
            QStringList shown;
            for (int c = fixed; c < view->model()->columnCount(); ++c) {
                const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
                const QString name = view->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
                QVERIFY2(!heading.contains(u'…'), qPrintable(heading));
                QCOMPARE(QString(heading).replace(u'\n', u' '), name);
                for (const QString &line : heading.split(u'\n'))
                    QVERIFY2(metrics.horizontalAdvance(line) < header->sectionSize(c), qPrintable(line));
                shown << heading;
            }
            QCOMPARE(shown.size(), 3);
            QVERIFY(shown.contains(QStringLiteral("Stockfish")));
            QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.contains(u'\n'); }));
            QVERIFY(header->height() >= 2 * metrics.lineSpacing());
            auto *frozen = static_cast<FrozenColumnsView *>(view)->frozenView();
            QCOMPARE(frozen->horizontalHeader()->height(), header->height());
        }
    }

    void newerRequestWins()
    {
        // Two rankings in a row: the first request is dropped, the second shown, whole and once.
        Fixture f(kThreeGames);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QProgressBar *progress = h->findChild<QProgressBar *>(QStringLiteral("h2h_progress"));
        QVERIFY(progress);
        QVERIFY(progress->isHidden());
        QSignalSpy ready(h, &HeadToHeadWindow::dataReady);
        RankingRecord gamma, beta;
        gamma.name = QStringLiteral("Gamma");
        gamma.elo = 2900;
        beta.name = QStringLiteral("Beta");
        beta.elo = 2800;
        h->setRanking({gamma});
        QVERIFY(progress->isVisible());
        QVERIFY(h->readingOrSaving());
        // The tables shown meanwhile are the earlier ones, never a part of the new.
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)), (QStringList{"Alpha", "Beta", "Gamma"}));
        h->setRanking({beta, gamma});
        QVERIFY(settle(h));
        QCOMPARE(ready.count(), 1);
        QVERIFY(progress->isHidden());
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Engine)), (QStringList{"Beta", "Gamma", "Alpha"}));
        QCOMPARE(column(h->crosstable, col(headtohead::CrossColumn::Elo)), (QStringList{"2800.0", "2900.0", "—"}));
        // Nothing late arrives afterwards.
        QThreadPool::globalInstance()->waitForDone();
        deliverPosted();
        QCOMPARE(ready.count(), 1);
    }

    void closingDuringAScan()
    {
        // Enough games that the scan is still running when the window closes.
        QByteArray games;
        for (int i = 0; i < 40000; ++i)
            games += "[White \"W" + QByteArray::number(i % 50) + "\"]\n[Black \"B" + QByteArray::number(i % 70) +
                     "\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n";
        Fixture f(games);
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        HeadToHeadWindow *h = f.w->_h2h;
        QVERIFY(h);
        QSignalSpy ready(h, &HeadToHeadWindow::dataReady);
        QVERIFY(h->readingOrSaving());
        h->close();
        QVERIFY(!h->readingOrSaving());
        QVERIFY(h->findChild<QProgressBar *>(QStringLiteral("h2h_progress"))->isHidden());
        QThreadPool::globalInstance()->waitForDone();
        deliverPosted();
        QCOMPARE(ready.count(), 0);
        QCOMPARE(h->table().engineCount(), 0);
        QCOMPARE(f.w.dialogs->messageCount(), 0);
        // Opened again: read anew. Then the main window goes while a scan runs; its worker drops its result.
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        QVERIFY(settle(h));
        QCOMPARE(ready.count(), 1);
        QCOMPARE(h->table().engineCount(), 120);
        h->refresh();
        QTest::mouseClick(f.w->_btn_h2h, Qt::LeftButton);
        QVERIFY(h->readingOrSaving());
    }

    void newerExportDropsTheOlder()
    {
        // 1,500 engines in a ring. The exports' threads are kept busy until both exports are asked for, so
        // the first is still to be written when the second drops it: it leaves no file at all (nor a
        // temporary one); the second is whole, the bytes of the whole table by the CSV rule.
        QByteArray games;
        for (int i = 0; i < 1500; ++i)
            games += "[White \"E" + QByteArray::number(i) + "\"]\n[Black \"E" + QByteArray::number((i + 1) % 1500) +
                     "\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n";
        Fixture f(games);
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        QCOMPARE(h->table().engineCount(), 1500);
        QSignalSpy done(h, &HeadToHeadWindow::exportDone);
        const QString first = f.dir.filePath("first.csv"), second = f.dir.filePath("second.csv");
        f.w.dialogs->fileAnswers << first << second;
        QThreadPool *exports = QThreadPool::globalInstance();
        const auto held = std::make_shared<QSemaphore>();
        const int threads = exports->maxThreadCount();
        // One blocking task for each thread the pool may use leaves no thread free, so the exports
        // can only queue. The semaphore is shared with the tasks by value and lives until the last
        // of them has returned, even if that is after the test.
        for (int i = 0; i < threads; ++i) exports->start([held] { held->acquire(); });
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        // One permit per blocked task frees the whole pool, after both clicks have been made. The
        // first export then starts already outdated.
        held->release(threads);
        QVERIFY(settle(h));
        QCOMPARE(done.count(), 1);
        QVERIFY(!QFile::exists(first));
        // Hidden files are listed too, so that a temporary file left by the dropped export would
        // show up. No calculation was run, so there is no rating file in the folder either.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"games.pgn", "second.csv"}));
        QCOMPARE(readBytes(second), resultsexport::csv(h->table().crossCsvHeaders(), h->table().crossCsvRows()));
        QCOMPARE(h->lbl_status->text(), i18n::tr("status_h2h_saved", {{"file", "second.csv"}}));
    }

    // Applies the fixed limit on displayed names: of 300 characters, 200 and an ellipsis remain in
    // the cells and in the match choices. The full name must survive wherever it is used as data:
    // tooltips, the choice's own value and the CSV.
    void longNamesCutInTheWindow()
    {
        const QByteArray longName(300, 'L');
        Fixture f("[White \"" + longName + "\"]\n[Black \"Short\"]\n[Result \"1-0\"]\n\n1-0\n");
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        const QString cut = QString(200, u'L') + u'…';
        QCOMPARE(column(h->crosstable, 1), (QStringList{cut, "Short"}));
        QCOMPARE(column(h->los, 1), (QStringList{cut, "Short"}));
        QCOMPARE(h->crosstable->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QString::fromUtf8(longName));
        QCOMPARE(h->crosstable->model()
                     ->headerData(headtohead::HeadToHead::CROSS_FIXED, Qt::Horizontal, Qt::ToolTipRole)
                     .toString(),
                 QString::fromUtf8(longName));
        // The match test's choices show the name cut and hold it whole.
        QCOMPARE(h->match_a->itemText(0), cut);
        QCOMPARE(h->match_a->itemData(0).toString(), QString::fromUtf8(longName));
        // The engine column is as wide as the cut name, not the whole one.
        const QFontMetrics metrics(h->crosstable->font());
        QVERIFY(h->crosstable->horizontalHeader()->sectionSize(1) <
                metrics.horizontalAdvance(QString::fromUtf8(longName)));
        // The export has the whole name.
        const QString out = f.dir.filePath("long.csv");
        f.w.dialogs->fileAnswers << out;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        QVERIFY(readBytes(out).contains("," + longName + ","));
        // The ellipsis belongs to the display only; a cut name in the file could no longer be
        // matched with its engine.
        QVERIFY(!readBytes(out).contains("…"));
    }

    // Each engine draws with its two neighbours in the ring, which is the 1 point of 2 games, 50
    // percent, in the rating lines. Elo falls by one per rank, from 3000 to 2801.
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
        // The scroll range depends on the real size of the area, which is only known after the
        // window has been laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(h));
        QCOMPARE(h->chart->bars().size(), 200);
        // Each engine keeps its full row height: the chart grows beyond the visible area and does
        // not squeeze 200 rows into it.
        QVERIFY(h->chart->height() >= 200 * HeadToHeadChart::ROW_HEIGHT);
        QVERIFY(h->chartArea->verticalScrollBar()->maximum() > 0);
    }
};

// Supplies the main function with a QApplication, which the widgets need, and runs the slots. The
// class with Q_OBJECT is defined in a source file, so the generated meta-object code has to be
// included after it.
QTEST_MAIN(TestHeadToHead)
#include "tst_headtohead.moc"
