// The head-to-head window: crosstable, likelihood of superiority and Elo chart of the PGN's games, with
// the ranking of the main window. Non-modal, owned by the main window, refreshed after each ranking shown.
#pragma once

#include "headtohead/gamescan.h"
#include "headtohead/h2htable.h"

#include <QDateTime>
#include <QWidget>

#include <memory>

class ElskoGUI;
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
    explicit HeadToHeadWindow(ElskoGUI *gui);

    // The click of the main window's h2h_btn: checks and reads the PGN of the `pgn` field, then shows the
    // window, or raises the one already open and refreshes it.
    static void openFrom(ElskoGUI *gui);
    // After a completed run or a result load: the ranking may have changed, and so may the PGN.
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
    void setGames(const QString &path, headtohead::Tally games);
    // Rebuilds the tables from the games and the ranking as it shows now.
    void rebuild();
    // Rebuilds once the event loop comes round, however often the ranking changes until then.
    void scheduleRebuild();
    QList<headtohead::RankedEngine> ranking() const;
    void fitColumns();
    void updateButtons();

    ElskoGUI *gui;
    QString pgnPath;
    qint64 pgnSize = -1;
    QDateTime pgnModified;
    headtohead::Tally games;
    std::shared_ptr<const headtohead::HeadToHead> current;
    HeadToHeadModel *crossModel = nullptr;
    HeadToHeadModel *losModel = nullptr;
    bool rebuildQueued = false;
};
