// The head-to-head window: crosstable, likelihood of superiority, Elo chart and match test of the PGN's
// games, with the ranking of the main window. Non-modal, owned by the main window, handed the ranking as
// records each time it is shown, sorted or cleared.
#pragma once

#include "headtohead/gamescan.h"
#include "headtohead/h2htable.h"
#include "headtohead/matchtest.h"
#include "results/rankingrecord.h"

#include <QDateTime>
#include <QHash>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>

class Dialogs;
class HeadToHeadChart;
class HeadToHeadModel;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTableWidget;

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
    ~HeadToHeadWindow() override;

    // The rows of the match table, in order.
    enum class MatchRow { Games, Wdl, Points, Draws, White, Black, Pentanomial, Elo, NElo, Los, Llr, Verdict, Count };
    // The covariance is computed on a thread of the window's own from this many rated engines on.
    static constexpr int ASYNC_FROM = 100;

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
    // The match test as last computed; none before its games are read.
    const std::optional<headtohead::MatchReport> &match() const { return matchResult; }
    // The covariance or the match games are still being computed or read.
    bool busy() const;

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
    QComboBox *match_a = nullptr;
    QComboBox *match_b = nullptr;
    QComboBox *match_model = nullptr;
    QDoubleSpinBox *match_elo0 = nullptr;
    QDoubleSpinBox *match_elo1 = nullptr;
    QDoubleSpinBox *match_alpha = nullptr;
    QDoubleSpinBox *match_beta = nullptr;
    QTableWidget *match_table = nullptr;

signals:
    // The match verdict turned from "continue" to a decision after a new ranking.
    void matchDecided(const QString &status);

private:
    // Takes the games of `path`, read just now.
    void setGames(const QString &path, headtohead::Tally games);
    // Rebuilds the tables from the games and the ranking as it shows now.
    void rebuild();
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
    // The covariance for `table`, now or on the thread, then shown.
    void attachCovariance(const std::shared_ptr<headtohead::HeadToHead> &table);
    void showTable(std::shared_ptr<const headtohead::HeadToHead> table);
    // The engine choices from the rows, keeping the names chosen.
    void fillMatchChoices();
    // Reads the games of the chosen pair when they are not at hand, then recomputes the test.
    void updateMatch(bool afterRanking);
    void showMatch(bool afterRanking);
    void retranslateMatch();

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

    QString historyPath;                 // the PGN whose rankings the change column compares
    QHash<QString, double> latestElos;   // the last ranking of that PGN
    QHash<QString, double> previousElos; // the one before it
    int generation = 0;                  // of the table shown; a covariance computed for another is dropped
    int covarianceRunning = 0;

    // The match games of one pair of one file state, read on the thread.
    struct MatchKey {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QString a;
        QString b;
        bool operator==(const MatchKey &o) const
        {
            return path == o.path && size == o.size && modified == o.modified && a == o.a && b == o.b;
        }
    };
    MatchKey matchKey;
    bool matchKeyValid = false;
    std::vector<headtohead::MatchGame> matchGames;
    int matchReading = 0;
    bool matchPendingAfterRanking = false;
    std::optional<headtohead::MatchReport> matchResult;
    std::optional<headtohead::Verdict> shownVerdict;
    QThreadPool workers;
};
