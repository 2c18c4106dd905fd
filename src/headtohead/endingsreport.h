// The endings of a scan as the "Endings" tab shows them: a row per engine of the crosstable with its
// counts and the games of each cell, the abnormal games summed up, the pairs' openings statistics, and the
// two CSV exports (the table, and the list of games that did not end normally).
#pragma once

#include "headtohead/endings.h"
#include "headtohead/tally.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QIODevice;

namespace headtohead {

// The columns of the endings table, in order.
enum class EndingsColumn {
    Engine,
    Games,
    TimeLoss,
    IllegalMove,
    Crash,
    Stalled,
    Other,
    AdjudicatedWin,
    AdjudicatedLoss,
    AdjudicatedDraw,
    Normal,
    AverageMoves,
    Count,
};
// The ending charged in a column's cells; None for the other columns.
EndingColumn endingOfColumn(EndingsColumn column);
// An abnormal end (not an adjudication): its cells are warned of.
bool isAbnormal(EndingColumn column);

struct EndingsRow {
    QString name;
    int id = -1; // in the tally; -1: an engine of the table without games in the scan
    EngineEndings counts;
    std::array<std::vector<int>, ENDING_COLUMNS> games; // each cell's games, as places in `ended`
};

struct EndingsReport {
    std::shared_ptr<const Tally> tally; // holds the games the rows point to
    std::vector<EndingsRow> rows;       // in the table's order
    int enginesAbnormal = 0;            // rows with an abnormal end
    // Abnormal games by kind (TimeLoss to Other), each game once.
    std::array<qint64, int(EndingColumn::AdjudicatedWin)> abnormalGames{};
    OpeningStats openings;

    const EndedGame &game(int place) const { return tally->endings.ended()[size_t(place)]; }
    QString openingText(quint64 opening) const;
};

// How far a report is made, in thousandths of its games gone through, for a progress bar.
inline constexpr int PROGRESS_WHOLE = 1000;

// The report of `tally`'s games for the engines `names` in that order (the crosstable's). Gives an
// incomplete report once `stop` is set. `progress`, when given, is raised as the games are gone through.
EndingsReport endingsReport(std::shared_ptr<const Tally> tally, const QStringList &names,
                            const std::atomic<bool> *stop = nullptr, std::atomic<int> *progress = nullptr);

// "1-0", "0-1", "1/2-1/2" or "*".
QString resultText(Result result);
// The UTF-8 bytes a tally keeps of a game's round or ending, as text.
QString bytesText(std::string_view bytes);
// An engine's average game length as the tab and the CSV show it: one decimal.
QString averageMovesText(const EngineEndings &counts);

// The table: engine,games,time_losses,illegal_moves,crashes,stalled,other_abnormal,adjudicated_wins,
// adjudicated_losses,adjudicated_draws,decided_normally,average_moves (one decimal, empty when no game has
// a length). The CSV of resultsexport::csv(). Gives the device's description of a failed write.
QString writeEndingsCsv(QIODevice &out, const EndingsReport &report, const std::atomic<bool> &stop);
// The games that did not end normally, in file order: game,white,black,result,round,ending.
QString writeEndedGamesCsv(QIODevice &out, const EndingsReport &report, const std::atomic<bool> &stop);

} // namespace headtohead
