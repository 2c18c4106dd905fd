// The head-to-head window's "Endings" tab: how each engine's games ended (losses on time, illegal moves,
// crashes, stalls, adjudications), the games behind each cell in its tooltip and copied by Enter or a
// double-click, a line that sums the abnormal endings up, and the pairs whose openings decided them.
#pragma once

#include "common/job.h"
#include "headtohead/endingsreport.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class HeadToHeadEndingsTab : public QWidget {
    Q_OBJECT

public:
    explicit HeadToHeadEndingsTab(QWidget *parent);

    // The games of a new scan, the engines in the crosstable's order: the report is made on a worker and
    // shown whole when it arrives.
    void setGames(std::shared_ptr<const headtohead::Tally> games, const QStringList &names);
    // Drops the report being made, if any.
    void stop();
    bool computing() const { return job.active(); }
    // The report shown; none before the first one arrives.
    const std::optional<headtohead::EndingsReport> &report() const { return shown; }
    void retranslate();

    QLabel *h2h_endings_summary = nullptr;
    QTableWidget *h2h_endings = nullptr;
    QPushButton *h2h_endings_games_csv = nullptr;
    QLabel *h2h_endings_pairs = nullptr;
    QTableWidget *h2h_openings = nullptr;

    // At most this many games are listed in a cell's tooltip.
    static constexpr int TOOLTIP_GAMES = 20;

signals:
    // The games of a cell were copied: what the status says.
    void copied(const QString &status);
    // The list of games that did not end normally is asked for, as CSV.
    void saveGamesRequested();

private:
    void take(headtohead::EndingsReport report);
    void fill();
    void fillOpenings();
    void updateSummary();
    QString tooltipOf(const headtohead::EndingsRow &row, headtohead::EndingColumn column) const;
    void copyCell(QTableWidgetItem *item);

    BackgroundJob job{this};
    std::optional<headtohead::EndingsReport> shown;
};
