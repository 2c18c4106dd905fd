// The head-to-head window: crosstable, likelihood of superiority, Elo chart and match test of the PGN's
// games, with the ranking of the main window. Non-modal, owned by the main window, handed the ranking as
// records each time it is shown, sorted or cleared. The scan, the tables and the exports are made on
// worker threads; the window shows each whole result when it arrives, and a newer request drops an older
// one.
#pragma once

#include "common/job.h"
#include "headtohead/gamescan.h"
#include "headtohead/h2hcolumns.h"
#include "headtohead/h2hendingstab.h"
#include "headtohead/h2hhistorytab.h"
#include "headtohead/h2hmatchtab.h"
#include "headtohead/h2htable.h"
#include "headtohead/matchtest.h"
#include "headtohead/tailscan.h"
#include "results/rankingrecord.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class Dialogs;
class HeadToHeadChart;
class HeadToHeadModel;
class QComboBox;
class QDoubleSpinBox;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTableWidget;
class QVBoxLayout;

class HeadToHeadWindow : public QWidget {
    Q_OBJECT

public:
    // What the window asks of the main window: its dialogs seam and the path of its PGN field, as the
    // window's actions read it. Both are asked each time, never kept.
    struct Host {
        QWidget *window = nullptr;
        std::function<Dialogs &()> dialogs;
        std::function<QString()> pgnPath;
    };

    explicit HeadToHeadWindow(Host host);
    // Stops the work in progress; a worker still finishing drops its result.
    ~HeadToHeadWindow() override;

    using MatchRow = HeadToHeadMatchTab::MatchRow;
    // The covariance is computed apart, once the table is shown without it, from this many rated engines on.
    static constexpr int ASYNC_FROM = 100;

    // The click of the main window's h2h_btn: checks the PGN, then shows `window` (made now, a child of
    // the host's window, when null) and has it read the PGN with `ranking` in display order, or raises
    // and refreshes it. Gives the window shown, or `window` as it was when the PGN cannot be opened (a
    // box says why). A read that fails later says so in a box too, and hides a window that never had
    // data.
    static HeadToHeadWindow *open(HeadToHeadWindow *window, const Host &host, const QList<RankingRecord> &ranking);
    // A ranking shown, sorted or cleared: the window follows it, and takes the PGN again if it changed.
    void setRanking(const QList<RankingRecord> &ranking);
    void refresh();
    void retranslate();
    // True while a scan, a build or an export runs (the tables shown may still wait for their intervals
    // or the match games: busy() tells all of it).
    bool readingOrSaving() const;

    void saveCsv();
    // The match table's figures as CSV.
    void saveMatchCsv();
    void saveImage();
    // The two exports of the "Elo over time" tab: its CSV and its chart.
    void saveHistoryCsv();
    void saveHistoryImage();
    // The games of the endings tab that did not end normally, as CSV.
    void saveEndedGames();

    const headtohead::HeadToHead &table() const { return *current; }
    // The match test as last computed; none before its games are read.
    const std::optional<headtohead::MatchReport> &match() const { return matchTab->report(); }
    // A scan, a build or an export runs, or the covariance or the match games are still being computed
    // or read.
    bool busy() const;

    QProgressBar *h2h_progress = nullptr;

    QTabWidget *tabs = nullptr;
    QTableView *crosstable = nullptr;
    QTableView *los = nullptr;
    QScrollArea *chartArea = nullptr;
    HeadToHeadChart *chart = nullptr;
    QLabel *lbl_counted = nullptr;
    QLabel *lbl_left_out = nullptr;
    QLabel *lbl_chart = nullptr;
    QLabel *lbl_status = nullptr;
    QPushButton *btn_csv = nullptr;
    QPushButton *btn_image = nullptr;
    QLabel *lbl_pools = nullptr;
    QLabel *lbl_no_games = nullptr;
    HeadToHeadMatchTab *matchTab = nullptr;
    // "Elo over time", after the match tab.
    HeadToHeadHistoryTab *historyTab = nullptr;
    // The match tab's controls, reached from the window as its other widgets are.
    QComboBox *match_a = nullptr;
    QComboBox *match_b = nullptr;
    QComboBox *match_model = nullptr;
    QDoubleSpinBox *match_elo0 = nullptr;
    QDoubleSpinBox *match_elo1 = nullptr;
    QDoubleSpinBox *match_alpha = nullptr;
    QDoubleSpinBox *match_beta = nullptr;
    QTableWidget *match_table = nullptr;
    QLabel *match_note = nullptr;
    QPushButton *match_copy = nullptr;
    HeadToHeadEndingsTab *endingsTab = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc closes the window, as in a dialog, once nothing inside (an open drop-down list, a table) took it.
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // The match verdict turned from "continue" to a decision after a new ranking.
    void matchDecided(const QString &status);
    // The tables of a request are shown, whole: the point to hang anything off that reads them. `table`
    // is the one shown, for a listener that must not keep it alive.
    void dataReady(const std::weak_ptr<const headtohead::HeadToHead> &table);
    // An export has ended (saved, failed or dropped).
    void exportDone();

private:
    struct Job;
    struct Prepared;
    // The building steps, in the order of the window from top to bottom.
    void buildCounts(QVBoxLayout *layout);
    void buildTabs(QVBoxLayout *layout);
    QWidget *buildChartPage();
    void buildActionBar(QVBoxLayout *layout);
    void connectControls();
    // Starts making the tables again on a worker: from the PGN when it is new or changed since it was
    // read (or `force`), else from the games held; `interactive` says a failed read gets a box.
    void request(bool interactive, bool force = false);
    // What the worker of `job` makes of it; an outcome of a stopped job is incomplete (and dropped).
    static std::shared_ptr<Prepared> prepare(Job &job, const BackgroundJob::Stop &stopped);
    // The outcome of the newest request, whole.
    void take(const std::shared_ptr<Prepared> &prepared);
    void exportFinished(const QString &error, const QString &path);
    void startExport(const QString &path, std::function<QString(class QIODevice &, const std::atomic<bool> &)> write);
    void showProgress();
    // Drops the request in progress, if any.
    void cancelRequest();
    void fitColumns();
    void updateButtons();
    // The window by keyboard: Tab from the tabs through the current page to the export buttons (a
    // table's cells move with the arrows), visible focus, and the keys that turn the tabs, save and close.
    void setUpKeyboard();
    // Accessible names from the tab titles, and the chart's description of what it shows.
    void nameViews();
    void updateLabels();
    // Takes the ranking's Elo as the latest of its PGN, the one before it kept for the change column.
    void noteRanking();
    // Computes the covariance of `table` (shown without it) on a worker, then shows the table with it.
    void startCovariance(std::shared_ptr<const headtohead::HeadToHead> table);
    // The table shown with its covariance, from the newest covariance job.
    void takeCovariance(std::shared_ptr<const headtohead::HeadToHead> withCovariance);
    // Stops the covariance being computed, if any: its result is dropped.
    void stopCovariance();
    // Shows the tables without a large field's covariance, which is let go of on a worker.
    void dropCovariance();
    void showTable(std::shared_ptr<const headtohead::HeadToHead> table);

    Dialogs &dialogs() const;

    Host host;
    QString pgnPath;
    qint64 pgnSize = -1;
    QDateTime pgnModified;
    std::shared_ptr<const headtohead::Tally> games;
    // What the last read of the PGN holds for the next one to read only the bytes appended since.
    std::shared_ptr<const headtohead::HeldScan> held;
    QList<RankingRecord> ranking;
    QString readNotes;        // what the status says of the last PGN read (changing, long lines); empty if nothing
    std::shared_ptr<Job> job; // how far the request in progress got, null when none
    BackgroundJob requestJob{this}; // the scan and the tables
    BackgroundJob exportJob{this};  // the CSV or the PNG being saved
    bool everShown = false;         // a request's tables have been shown
    QTimer *progressTimer = nullptr;
    std::shared_ptr<const headtohead::HeadToHead> current;
    HeadToHeadModel *crossModel = nullptr;
    HeadToHeadModel *losModel = nullptr;

    QString historyPath;                 // the PGN whose rankings the change column compares
    QHash<QString, double> latestElos;   // the last ranking of that PGN
    QHash<QString, double> previousElos; // the one before it
    BackgroundJob covarianceJob{this};   // of the table shown; a newer table or request stops it
    headtohead::ColumnFit columns;       // measured with the table shown
};
