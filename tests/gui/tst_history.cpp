// The history of rankings through the window: each run of the reference calculator adds a snapshot and the
// status says what changed; the "Elo over time" tab's chart, list, band, exports and Clear; a damaged file
// set aside; and the match tab's path of the test against its figures.
#include "support/testwindow.h"

#include "headtohead/h2hhistorytab.h"
#include "headtohead/h2hllrpath.h"
#include "headtohead/h2hwindow.h"
#include "history/historystore.h"
#include "history/runhistory.h"
#include "i18n/catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

// Fourteen engines, each pair meeting twice with the colours reversed, the results varied by the pair:
// more engines than the chart shows by default.
QByteArray fourteenEngines()
{
    QByteArray games;
    const char *results[] = {"1-0", "1/2-1/2", "0-1"};
    for (int i = 0; i < 14; ++i)
        for (int j = i + 1; j < 14; ++j)
            for (int g = 0; g < 2; ++g) {
                const QByteArray a = "E" + QByteArray::number(10 + i), b = "E" + QByteArray::number(10 + j);
                const int aScore = (i + j + g) % 5 == 0 ? 2 : (i + j + g) % 3 == 0 ? 1 : 0;
                const QByteArray white = g == 0 ? a : b, black = g == 0 ? b : a;
                const char *result = results[g == 0 ? aScore : 2 - aScore];
                games += "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result + "\"]\n\n" +
                         result + "\n\n";
            }
    return games;
}

// A window rating a PGN in a temporary folder (the sample's games unless given) with the reference
// calculator.
struct Fixture {
    QTemporaryDir dir;
    TestWindow w;
    QString pgn;
    QByteArray games;

    explicit Fixture(const QByteArray &given = QByteArray())
        : games(given.isEmpty() ? readBytes(QStringLiteral(KELLMARK_EXAMPLES "/sample.pgn")) : given)
    {
        pgn = writeFile(dir.filePath(QStringLiteral("games.pgn")), games);
        w.field("pgn")->setText(pgn);
        w.field("elsko")->setText(QStringLiteral(KELLMARK_ELSKO_REF));
        w.field("out_txt")->setText(dir.filePath(QStringLiteral("rating.txt")));
    }
    history::Store *store() const { return history::Store::of(&*w); }
    std::shared_ptr<const history::History> history() const { return store()->history(pgn); }
    int snapshots() const { return history() ? int(history()->snapshots.size()) : 0; }
    // A run, and its snapshot added.
    bool calculate()
    {
        const int before = snapshots();
        QTest::mouseClick(w->btn_run, Qt::LeftButton);
        return QTest::qWaitFor([this, before] { return w->btn_run->isEnabled() && snapshots() == before + 1; }, 60000);
    }
    // The ranking's games as the table shows them, each game counted for both its players.
    qint64 rankedGames() const
    {
        qint64 sum = 0;
        for (int r = 0; r < w->table->rowCount(); ++r)
            sum += w->table->item(r, col(ranking::Column::Games))->text().toLongLong();
        return sum / 2;
    }
    // The games once more at the end of the PGN.
    void appendSample() const
    {
        QFile file(pgn);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n\n" + games);
    }
    HeadToHeadWindow *open()
    {
        QTest::mouseClick(w->_btn_h2h, Qt::LeftButton);
        HeadToHeadWindow *h = w->findChild<HeadToHeadWindow *>(QStringLiteral("h2h_window"));
        return settle(h) ? h : nullptr;
    }
};

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setCurrentLanguage(QStringLiteral("en")); }

    // One snapshot per run, with the ranking's figures; the status ends with the games since the last one.
    void runsAddSnapshots()
    {
        Fixture f;
        QVERIFY(f.calculate());
        const qint64 first = f.rankedGames();
        QTRY_VERIFY(f.w->status->currentMessage().contains(i18n::tr("status_history_first", {{"time", ""}})));
        QVERIFY(f.w->status->currentMessage().startsWith(i18n::tr("status_done", {{"n", f.w->table->rowCount()}})));
        const history::Snapshot &s = *f.history()->snapshots.back();
        QCOMPARE(s.games, first);
        QCOMPARE(int(s.entries.size()), f.w->table->rowCount());
        for (int r = 0; r < f.w->table->rowCount(); ++r) {
            const history::Entry &e = s.entries[size_t(r)];
            QCOMPARE(f.history()->engines[e.engine], f.w->table->item(r, col(ranking::Column::Engine))->text());
            QCOMPARE(QString::number(e.elo, 'f', 1), f.w->table->item(r, col(ranking::Column::Elo))->text());
            QCOMPARE(QString::number(e.games), f.w->table->item(r, col(ranking::Column::Games))->text());
        }

        f.appendSample();
        QVERIFY(f.calculate());
        const qint64 second = f.rankedGames();
        QVERIFY(second > first);
        const QString message = f.w->status->currentMessage();
        const QString ending = runhistory::statusEnding(first, second, f.history()->snapshots.back()->time);
        QVERIFY2(message.endsWith(ending), qPrintable(message));
        const QString at = QLocale::c().toString(f.history()->snapshots.back()->time.toLocalTime(), "HH:mm:ss");
        QCOMPARE(ending, i18n::tr("status_history_since", {{"n", second - first}, {"time", at}}));

        // The same PGN rated again without a new game: a snapshot, and +0.
        QVERIFY(f.calculate());
        QCOMPARE(f.snapshots(), 3);
        QVERIFY(f.w->status->currentMessage().endsWith(
            runhistory::statusEnding(second, second, f.history()->snapshots.back()->time)));
        QTRY_COMPARE(f.store()->pendingWrites(), 0);
        QVERIFY(QFile::exists(history::fileFor(history::Store::defaultFolder(), history::Store::keyOf(f.pgn))));
    }

    // The tab after the match tab, its chart drawing the ticked engines over the snapshots, the first ten
    // of the crosstable by default; the list ticks by keyboard and its current engine gets the band.
    void eloOverTimeTab()
    {
        Fixture f(fourteenEngines());
        QVERIFY(f.calculate());
        f.appendSample();
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        HeadToHeadHistoryTab *tab = h->historyTab;
        QCOMPARE(h->tabs->indexOf(tab), 4);
        QCOMPARE(h->tabs->tabText(4), i18n::tr("tab_h2h_history"));
        QCOMPARE(h->findChild<HistoryChart *>("h2h_history"), tab->h2h_history);
        QCOMPARE(h->findChild<QListView *>("h2h_history_list"), tab->h2h_history_list);

        const QStringList crosstable = h->table().names();
        headtohead::HistoryModel *model = tab->model();
        QCOMPARE(crosstable.size(), 14);
        QCOMPARE(model->rowCount(), crosstable.size());
        QCOMPARE(model->engines(), crosstable);
        for (int r = 0; r < model->rowCount(); ++r) QCOMPARE(model->ticked(r), r < 10);
        const headtohead::HistoryPicture &picture = tab->h2h_history->picture();
        QCOMPARE(int(picture.lines.size()), 10);
        QCOMPARE(picture.snapshotGames.size(), size_t(2));
        const history::History &history = *f.history();
        for (const headtohead::HistoryPicture::Line &line : picture.lines) {
            QCOMPARE(line.points.size(), size_t(2));
            const int engine = history.index.value(line.name);
            for (size_t i = 0; i < 2; ++i) {
                const history::Snapshot &s = *history.snapshots[i];
                const auto entry = std::find_if(s.entries.begin(), s.entries.end(),
                                                [engine](const history::Entry &e) { return e.engine == engine; });
                QVERIFY(entry != s.entries.end());
                QCOMPARE(line.points[i].games, double(s.games));
                QCOMPARE(line.points[i].elo, entry->elo);
            }
            QVERIFY(!line.band);
        }
        QCOMPARE(tab->h2h_history->accessibleDescription(), i18n::tr("acc_h2h_history_d", {{"n", 10}, {"m", 2}}));
        QCOMPARE(tab->h2h_history->accessibleName(), i18n::tr("tab_h2h_history"));

        // The tooltip names the snapshot nearest the pointer: at the right end, the newest.
        h->tabs->setCurrentIndex(4);
        HistoryChart *chart = tab->h2h_history;
        QHelpEvent help(QEvent::ToolTip, QPoint(chart->width() - 121, chart->height() / 2),
                        chart->mapToGlobal(QPoint(chart->width() - 121, chart->height() / 2)));
        QApplication::sendEvent(chart, &help);
        const history::Snapshot &newest = *history.snapshots.back();
        QCOMPARE(QToolTip::text(),
                 i18n::tr("tip_h2h_history",
                          {{"games", newest.games},
                           {"time", QLocale::c().toString(newest.time.toLocalTime(), "yyyy-MM-dd HH:mm:ss")}}));
        QToolTip::hideText();

        // By keyboard: to the list, down to the eleventh engine, ticked with Space; the first unticked.
        h->tabs->setCurrentIndex(4);
        tab->h2h_history_list->setFocus();
        tab->h2h_history_list->setCurrentIndex(model->index(0));
        for (int i = 0; i < 10; ++i) QTest::keyClick(tab->h2h_history_list, Qt::Key_Down);
        QCOMPARE(tab->h2h_history_list->currentIndex().row(), 10);
        QTest::keyClick(tab->h2h_history_list, Qt::Key_Space);
        QVERIFY(model->ticked(10));
        QCOMPARE(int(tab->h2h_history->picture().lines.size()), 11);
        const auto band =
            std::find_if(tab->h2h_history->picture().lines.begin(), tab->h2h_history->picture().lines.end(),
                         [](const auto &line) { return line.band; });
        QVERIFY(band != tab->h2h_history->picture().lines.end());
        QCOMPARE(band->name, crosstable.at(10));
        QTest::keyClick(tab->h2h_history_list, Qt::Key_Home);
        QTest::keyClick(tab->h2h_history_list, Qt::Key_Space);
        QVERIFY(!model->ticked(0));
        QCOMPARE(int(tab->h2h_history->picture().lines.size()), 10);
        QCOMPARE(tab->h2h_history->accessibleDescription(), i18n::tr("acc_h2h_history_d", {{"n", 10}, {"m", 2}}));

        // A third run: the ticks stay, the lines grow.
        f.appendSample();
        QVERIFY(f.calculate());
        QVERIFY(settle(h));
        QTRY_COMPARE(tab->h2h_history->picture().snapshotGames.size(), size_t(3));
        QVERIFY(!model->ticked(0));
        QVERIFY(model->ticked(10));
    }

    // The window's two buttons on this tab: the CSV of the ticked engines and the chart as PNG.
    void exports()
    {
        Fixture f;
        QVERIFY(f.calculate());
        f.appendSample();
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        h->tabs->setCurrentIndex(4);
        QVERIFY(h->btn_csv->isEnabled());
        QVERIFY(h->btn_image->isEnabled());
        const QString csv = f.dir.filePath("history.csv");
        f.w.dialogs->fileAnswers << csv;
        QTest::mouseClick(h->btn_csv, Qt::LeftButton);
        QVERIFY(settle(h));
        QCOMPARE(f.w.dialogs->of(ScriptedDialogs::Kind::Save).last().dir,
                 QDir(f.dir.path()).filePath("elo_history.csv"));
        const QList<QByteArray> lines = readBytes(csv).split('\n');
        QCOMPARE(lines.first(), QByteArray("snapshot,time,games,engine,elo,ci95"));
        QCOMPARE(lines.last(), QByteArray());
        QCOMPARE(lines.size() - 2, 2 * 10);
        const history::History &history = *f.history();
        const history::Snapshot &second = *history.snapshots[1];
        const history::Entry &top = second.entries.front();
        const QByteArray expected = "2," + second.time.toString(Qt::ISODate).toLatin1() + ',' +
                                    QByteArray::number(second.games) + ',' + history.engines[top.engine].toUtf8() +
                                    ',' + QByteArray::number(top.elo) + ',';
        const auto row = std::find_if(lines.begin(), lines.end(),
                                      [&expected](const QByteArray &l) { return l.startsWith(expected); });
        QVERIFY2(row != lines.end(), expected.constData());
        QCOMPARE(row->mid(expected.size()).toDouble(), *top.ci95);

        const QString png = f.dir.filePath("history.png");
        f.w.dialogs->fileAnswers << png;
        QTest::mouseClick(h->btn_image, Qt::LeftButton);
        QVERIFY(settle(h));
        const QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), h->historyTab->h2h_history->size().expandedTo(h->historyTab->h2h_history->sizeHint()));
        QCOMPARE(f.w.dialogs->messageCount(), 0);
    }

    // Clear asks first: No keeps the history, Yes forgets it, on disk too.
    void clearAsksFirst()
    {
        Fixture f;
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        HeadToHeadHistoryTab *tab = h->historyTab;
        QVERIFY(tab->h2h_history_clear->isEnabled());
        f.w.dialogs->questionAnswers << false;
        QTest::mouseClick(tab->h2h_history_clear, Qt::LeftButton);
        const ScriptedDialogs::Request asked = f.w.dialogs->of(ScriptedDialogs::Kind::Question).last();
        QCOMPARE(asked.caption, i18n::tr("dlg_h2h_history_clear"));
        QCOMPARE(asked.text, i18n::tr("dlg_h2h_history_clear_d", {{"file", "games.pgn"}}));
        QCOMPARE(f.snapshots(), 1);
        f.w.dialogs->questionAnswers << true;
        QTest::mouseClick(tab->h2h_history_clear, Qt::LeftButton);
        QCOMPARE(f.snapshots(), 0);
        QCOMPARE(tab->model()->rowCount(), 0);
        QVERIFY(tab->h2h_history->picture().empty());
        QCOMPARE(tab->lbl_history->text(), i18n::tr("lbl_h2h_history_empty"));
        QVERIFY(!tab->h2h_history_clear->isEnabled());
        QTRY_COMPARE(f.store()->pendingWrites(), 0);
        history::Store fresh(history::Store::defaultFolder());
        fresh.load(f.pgn);
        QTRY_VERIFY(fresh.history(f.pgn));
        QCOMPARE(fresh.history(f.pgn)->snapshots.size(), size_t(0));
        // The next run starts the history again, as a first ranking.
        QVERIFY(f.calculate());
        QCOMPARE(f.snapshots(), 1);
        QVERIFY(f.w->status->currentMessage().contains(i18n::tr("status_history_first", {{"time", ""}})));
    }

    // A file that cannot be read: renamed beside itself, the status names it, and the run's snapshot
    // starts a new history.
    void damagedFileSetAside()
    {
        Fixture f;
        const QString file = history::fileFor(history::Store::defaultFolder(), history::Store::keyOf(f.pgn));
        writeFile(file, "kellmark-history 1\npgn\t/elsewhere\nsnapshot\tnot a time\t1\t0\n");
        QVERIFY(f.calculate());
        QCOMPARE(f.w->status->currentMessage(), i18n::tr("status_history_aside", {{"file", file + ".damaged"}}));
        QVERIFY(QFile::exists(file + ".damaged"));
        QCOMPARE(f.snapshots(), 1);
        QTRY_VERIFY(QFile::exists(file));
    }

    // The match tab's path follows the pair chosen: its last point is the table's LLR, against pairs when
    // the table decides by pairs.
    void llrPathFollowsTheMatch()
    {
        Fixture f;
        QVERIFY(f.calculate());
        HeadToHeadWindow *h = f.open();
        QVERIFY(h);
        auto *path = h->findChild<LlrPathChart *>("h2h_llr_path");
        QVERIFY(path);
        QCOMPARE(path, h->matchTab->h2h_llr_path);
        QCOMPARE(path->accessibleName(), i18n::tr("acc_h2h_llr_path"));
        h->match_a->setCurrentIndex(0);
        h->match_b->setCurrentIndex(1);
        QVERIFY(settle(h));
        QVERIFY(h->match());
        const headtohead::MatchReport &report = *h->match();
        QVERIFY(!path->path().points.empty());
        const bool byPair = report.counts.pairs() > 0;
        QCOMPARE(path->path().byPair, byPair);
        const std::optional<double> &llr = byPair ? report.byPair.llr : report.byGame.llr;
        QVERIFY(llr);
        QCOMPARE(path->path().points.back().llr, *llr);
        QCOMPARE(path->path().points.back().games, report.counts.total.games());
        QVERIFY(!path->accessibleDescription().isEmpty());
        // Another bound: the path again, from the same games.
        h->match_elo1->setValue(h->match_elo1->value() + 5);
        QVERIFY(settle(h));
        const headtohead::MatchReport &again = *h->match();
        QCOMPARE(path->path().points.back().llr, *(byPair ? again.byPair.llr : again.byGame.llr));
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
