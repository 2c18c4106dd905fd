// The head-to-head window: crosstable, likelihood of superiority and Elo chart of the PGN's games, with
// the ranking of the main window. Non-modal, owned by the main window, handed the ranking as records
// each time it is shown, sorted or cleared.
#pragma once

#include "headtohead/gamescan.h"
#include "headtohead/h2htable.h"
#include "results/rankingrecord.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class Dialogs;
class HeadToHeadChart;
class HeadToHeadModel;
class QLabel;
class QPushButton;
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

    // The click of the main window's h2h_btn: checks and reads the PGN, then shows `window` (made now, a
    // child of the host's window, when null) with `ranking` in display order, or raises and refreshes
    // it. Gives the window shown, or `window` as it was when the PGN cannot be read (a box says why).
    static HeadToHeadWindow *open(HeadToHeadWindow *window, const Host &host, const QList<RankingRecord> &ranking);
    // A ranking shown, sorted or cleared: the window follows it, and takes the PGN again if it changed.
    void setRanking(const QList<RankingRecord> &ranking);
    void refresh();
    void retranslate();

    void saveCsv();
    void saveImage();

    const headtohead::HeadToHead &table() const { return *current; }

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

private:
    // Takes the games of `path`, read just now.
    void setGames(const QString &path, headtohead::ScanOutcome scan);
    // Rebuilds the tables from the games and the ranking as it shows now.
    void rebuild();
    void fitColumns();
    void updateButtons();

    Dialogs &dialogs() const;

    Host host;
    QString pgnPath;
    qint64 pgnSize = -1;
    QDateTime pgnModified;
    headtohead::Tally games;
    QList<RankingRecord> ranking;
    std::shared_ptr<const headtohead::HeadToHead> current;
    HeadToHeadModel *crossModel = nullptr;
    HeadToHeadModel *losModel = nullptr;
};
