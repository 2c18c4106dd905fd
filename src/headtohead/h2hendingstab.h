// The head-to-head window's "Endings" tab: how each engine's games ended (losses on time, illegal moves,
// crashes, stalls, adjudications), the games behind each cell in its tooltip and copied by Enter or a
// double-click, a line that sums the abnormal endings up, and the pairs whose openings decided them.
// The report behind it is made on a worker, with a progress bar of the tab's own.
#pragma once

#include "common/job.h"
#include "headtohead/endingsreport.h"
#include "headtohead/h2hendingsmodel.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

class HeadToHeadEndingsTab : public QWidget {
    Q_OBJECT

public:
    explicit HeadToHeadEndingsTab(QWidget *parent);

    // The games of a new scan, the engines in the crosstable's order: the report is made on a worker, its
    // progress shown, and the report shown whole when it arrives. The report shown stays until then.
    void setGames(std::shared_ptr<const headtohead::Tally> games, const QStringList &names);
    // Drops the report being made, if any; resume() makes it again.
    void stop();
    // Makes again the report that stop() dropped, if no newer games came since.
    void resume();
    bool computing() const { return job.active(); }
    // The report shown, whole and never changed (the exports share it); null before the first one arrives.
    const std::shared_ptr<const headtohead::EndingsReport> &report() const { return endingsModel->report(); }
    HeadToHeadEndingsModel *model() const { return endingsModel; }
    void retranslate();

    QLabel *h2h_endings_summary = nullptr;
    QProgressBar *h2h_endings_progress = nullptr;
    QTableView *h2h_endings = nullptr;
    QPushButton *h2h_endings_games_csv = nullptr;
    QLabel *h2h_endings_pairs = nullptr;
    QTableWidget *h2h_openings = nullptr;

    // At most this many games are listed in a cell's tooltip.
    static constexpr int TOOLTIP_GAMES = HeadToHeadEndingsModel::TOOLTIP_GAMES;

signals:
    // The games of a cell were copied: what the status says.
    void copied(const QString &status);
    // The list of games that did not end normally is asked for, as CSV.
    void saveGamesRequested();

private:
    void start();
    struct Built;
    void take(Built built);
    void hideProgress();
    void showProgress();
    void fitColumns();
    void fillOpenings();
    void updateSummary();
    void copyCell(const QModelIndex &index);

    HeadToHeadEndingsModel *endingsModel = nullptr;
    QTimer *progressTimer = nullptr;
    // How far the job in progress got, written by its worker.
    std::shared_ptr<std::atomic<int>> progress;
    // The games of the job in progress, or of the one stop() dropped; null once its report is shown.
    std::shared_ptr<const headtohead::Tally> askedGames;
    QStringList askedNames;
    std::vector<int> widest; // of the report shown, per column, without padding
    BackgroundJob job{this};
};
