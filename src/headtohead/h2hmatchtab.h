// The head-to-head window's match tab: two engines of the table, the model and the test's bounds, the
// sequential test of their games, taken from the games the window holds on a worker for each pair, and
// its report as text.
#pragma once

#include "common/job.h"
#include "headtohead/h2htable.h"
#include "headtohead/matchtest.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class LlrPathChart;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

class HeadToHeadMatchTab : public QWidget {
    Q_OBJECT

public:
    // The rows of the match table, in order.
    enum class MatchRow {
        Games,
        Wdl,
        Points,
        Draws,
        White,
        Black,
        Pentanomial,
        Elo,
        NElo,
        Los,
        Llr,
        Verdict,
        LlrProgress,
        PairsRatio,
        WinLossOverDrawDraw,
        Paired,
        Count
    };
    explicit HeadToHeadMatchTab(QWidget *parent);

    // A new table of the games held (`games`, those the window scanned, shared): the choices follow its
    // rows, keeping the names chosen, and the test is made again, from new games when they changed;
    // `afterRanking` says that a new ranking brought it.
    void setTable(std::shared_ptr<const headtohead::HeadToHead> table, std::shared_ptr<const headtohead::Tally> games,
                  bool afterRanking);
    // A table with the same rows (the one shown, with its intervals): nothing the tab shows changes, and
    // the one before is let go.
    void swapTable(std::shared_ptr<const headtohead::HeadToHead> table);
    // Stops the count of the match games in progress, if any: its games are dropped.
    void stopRead();
    // A count of a pair's games runs, or a stopped one is still ending.
    bool reading() const { return read.pending() > 0; }
    // The match test as last computed; none before its games are read.
    const std::optional<headtohead::MatchReport> &report() const { return matchResult; }
    // The match test as a tester pastes it: one item a line, in the current language; empty without a test.
    QString reportText() const;
    // Puts reportText() on the clipboard, when there is a test.
    void copyReport();
    void retranslate();

    QComboBox *match_a = nullptr;
    QComboBox *match_b = nullptr;
    QComboBox *match_model = nullptr;
    QDoubleSpinBox *match_elo0 = nullptr;
    QDoubleSpinBox *match_elo1 = nullptr;
    QDoubleSpinBox *match_alpha = nullptr;
    QDoubleSpinBox *match_beta = nullptr;
    QTableWidget *match_table = nullptr;
    // What the table cannot show in its cells: pairs guessed, bounds that make no test, a pair that never met.
    QLabel *match_note = nullptr;
    QPushButton *match_copy = nullptr;
    LlrPathChart *h2h_llr_path = nullptr; // the test's path, below the table

signals:
    // The verdict turned from "continue" to a decision after a new ranking.
    void decided(const QString &status);
    // The report went to the clipboard: the status that says so.
    void copied(const QString &status);

private:
    class EngineChoices;
    // The match games of one pair of the games held.
    struct MatchKey {
        std::shared_ptr<const headtohead::Tally> games;
        QString a;
        QString b;
        bool operator==(const MatchKey &o) const { return games == o.games && a == o.a && b == o.b; }
    };

    void buildChoices(QVBoxLayout *layout);
    void buildTable(QVBoxLayout *layout);
    void fillChoices(std::shared_ptr<const headtohead::HeadToHead> table);
    // Counts the games of the chosen pair when they are not at hand, then recomputes the test.
    void updateMatch(bool afterRanking);
    // The pair's games as the worker counted them.
    struct PairRead {
        headtohead::MatchCounts counts;
        // Their records in file order, the first engine 0 and the second 1, for the test's path.
        std::shared_ptr<const std::vector<headtohead::OpeningGame>> games;
    };
    void takeGames(PairRead read);
    void showMatch(bool afterRanking);
    // The figures of `report` in the match table, each in its row and column.
    void showFigures(const headtohead::MatchReport &report);
    // Empties the figures of the match table, leaving the names of its rows.
    void clearFigures();
    // The note under the table for the test shown, or for the pair that never met.
    void showNote();

    std::shared_ptr<const headtohead::Tally> held;
    EngineChoices *choiceModel = nullptr;
    MatchKey matchKey;
    bool matchKeyValid = false;
    headtohead::MatchCounts matchCounts;
    std::shared_ptr<const std::vector<headtohead::OpeningGame>> matchGames;
    bool pendingAfterRanking = false;
    std::optional<headtohead::MatchReport> matchResult;
    std::optional<headtohead::Verdict> shownVerdict;
    BackgroundJob read{this};
};
