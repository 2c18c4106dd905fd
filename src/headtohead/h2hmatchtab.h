// The head-to-head window's match tab: two engines of the table, the model and the test's bounds, the
// sequential test of their games, read from the PGN on a worker for each pair, and its report as text.
#pragma once

#include "common/job.h"
#include "headtohead/h2htable.h"
#include "headtohead/matchtest.h"

#include <QDateTime>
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
    // The PGN that the table counts, as it was read: a pair's games are read again when it changes.
    struct Source {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Source &o) const { return path == o.path && size == o.size && modified == o.modified; }
    };

    explicit HeadToHeadMatchTab(QWidget *parent);

    // A new table of `source`'s games: the choices follow its rows, keeping the names chosen, and the
    // test is made again; `afterRanking` says that a new ranking brought it.
    void setTable(std::shared_ptr<const headtohead::HeadToHead> table, const Source &source, bool afterRanking);
    // A table with the same rows (the one shown, with its intervals): nothing the tab shows changes, and
    // the one before is let go.
    void swapTable(std::shared_ptr<const headtohead::HeadToHead> table);
    // Stops the read of the match games in progress, if any: its games are dropped.
    void stopRead();
    // A read of a pair's games runs, or a stopped one is still ending.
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
    // The games of the pair chosen could not be read: why.
    void readFailed(const QString &reason);
    // The report went to the clipboard: the status that says so.
    void copied(const QString &status);

private:
    class EngineChoices;
    // The match games of one pair of one file state.
    struct MatchKey {
        Source source;
        QString a;
        QString b;
        bool operator==(const MatchKey &o) const { return source == o.source && a == o.a && b == o.b; }
    };

    void buildChoices(QVBoxLayout *layout);
    void buildTable(QVBoxLayout *layout);
    void fillChoices(std::shared_ptr<const headtohead::HeadToHead> table);
    // Reads the games of the chosen pair when they are not at hand, then recomputes the test.
    void updateMatch(bool afterRanking);
    // The pair's games as the worker counted them: the counts, or why the file could not be read.
    struct PairRead {
        QString error; // null on success
        headtohead::MatchCounts counts;
        std::vector<headtohead::MatchGame> games; // in file order, for the test's path
    };
    void takeGames(PairRead read);
    void showMatch(bool afterRanking);
    // The figures of `report` in the match table, each in its row and column.
    void showFigures(const headtohead::MatchReport &report);
    // Empties the figures of the match table, leaving the names of its rows.
    void clearFigures();
    // The note under the table for the test shown, or for the pair that never met.
    void showNote();

    Source source;
    EngineChoices *choiceModel = nullptr;
    MatchKey matchKey;
    bool matchKeyValid = false;
    headtohead::MatchCounts matchCounts;
    std::vector<headtohead::MatchGame> matchGames;
    bool pendingAfterRanking = false;
    std::optional<headtohead::MatchReport> matchResult;
    std::optional<headtohead::Verdict> shownVerdict;
    BackgroundJob read{this};
};
