// The head-to-head window: crosstable, likelihood of superiority and Elo chart of the PGN's games, with
// the ranking of the main window. Non-modal, owned by the main window, handed the ranking as records
// each time it is shown, sorted or cleared. The scan, the tables and the exports are made on worker
// threads; the window shows each whole result when it arrives, and a newer request drops an older one.
#pragma once

#include "headtohead/gamescan.h"
#include "headtohead/h2htable.h"
#include "results/rankingrecord.h"

#include <QDateTime>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class Dialogs;
class HeadToHeadChart;
class HeadToHeadModel;
class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QScrollArea;
class QTabWidget;
class QTableView;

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
    // True while a scan, a build or an export runs.
    bool isBusy() const;

    void saveCsv();
    void saveImage();

    const headtohead::HeadToHead &table() const { return *current; }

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

protected:
    void closeEvent(QCloseEvent *event) override;

signals:
    // The tables of a request are shown, whole: the point to hang anything off that reads them.
    void dataReady();
    // An export has ended (saved, failed or dropped).
    void exportDone();

private:
    struct Job;
    struct Prepared;
    struct Export;
    // Starts making the tables again on a worker: from the PGN when it is new or changed since it was
    // read (or `force`), else from the games held; `interactive` says a failed read gets a box.
    void request(bool interactive, bool force = false);
    void take(quint64 generation, const std::shared_ptr<Prepared> &prepared);
    void exportFinished(quint64 generation, const QString &error, const QString &path);
    void startExport(const QString &path, std::function<QString(class QIODevice &, const std::atomic<bool> &)> write);
    void showProgress();
    // Drops the request in progress, if any.
    void cancelRequest();
    void fitColumns();
    void updateButtons();

    Dialogs &dialogs() const;

    Host host;
    QString pgnPath;
    qint64 pgnSize = -1;
    QDateTime pgnModified;
    std::shared_ptr<const headtohead::Tally> games;
    QList<RankingRecord> ranking;
    quint64 generation = 0;
    std::shared_ptr<Job> job; // the request in progress, null when none
    quint64 exportGeneration = 0;
    std::shared_ptr<std::atomic<bool>> exportStop; // the export in progress, null when none
    bool everShown = false;                        // a request's tables have been shown
    QTimer *progressTimer = nullptr;
    std::shared_ptr<const headtohead::HeadToHead> current;
    HeadToHeadModel *crossModel = nullptr;
    HeadToHeadModel *losModel = nullptr;
};
