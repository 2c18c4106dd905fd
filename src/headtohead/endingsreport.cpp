// The endings tab's rows and summary from a scan's endings, the pairs' statistics, and the CSV exports.
#include "headtohead/endingsreport.h"

#include "headtohead/h2hstats.h"

#include "headtohead/rangemerge.h"
#include "results/resultsexport.h"

#include <QHash>

namespace headtohead {

EndingColumn endingOfColumn(EndingsColumn column)
{
    // Relies on EndingsColumn listing its ending columns in the same order as EndingColumn. Crash
    // is 4 and TimeLoss 2, so c = 2, which is EndingColumn::Crash; Games gives -1 and Normal gives
    // 8, both outside the range and so None.
    const int c = int(column) - int(EndingsColumn::TimeLoss);
    return c >= 0 && c < ENDING_COLUMNS ? EndingColumn(c) : EndingColumn::None;
}

// Rests on the enum's order: the abnormal kinds stand before AdjudicatedWin, and None, the last
// value, gives false too.
bool isAbnormal(EndingColumn column) { return int(column) < int(EndingColumn::AdjudicatedWin); }

QString EndingsReport::openingText(quint64 opening) const
{
    const std::string_view key = tally->endings.openingKey(opening);
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QString resultText(Result result)
{
    switch (result) {
    case Result::WhiteWins: return QStringLiteral("1-0");
    case Result::BlackWins: return QStringLiteral("0-1");
    case Result::Draw: return QStringLiteral("1/2-1/2");
    default: return QStringLiteral("*");
    }
}

EndingsReport endingsReport(std::shared_ptr<const Tally> tally, const QStringList &names, const std::atomic<bool> *stop,
                            std::atomic<int> *progress)
{
    EndingsReport report;
    report.tally = std::move(tally);
    // Taken from the report because the parameter is empty after the move; the report's shared
    // pointer keeps the tally alive for the places stored below.
    const Tally &t = *report.tally;
    QHash<QString, int> idOf;
    // From the highest id down, since insert() replaces an earlier value: a name held by two ids
    // ends up with the lower one.
    for (int id = int(t.names().size()) - 1; id >= 0; --id) idOf.insert(t.names().at(id), id);
    // The row of each engine id, -1 for engines outside `names`. When a name is listed twice, only
    // its first row collects the places of games, though both get the counts.
    std::vector<int> rowOf(size_t(t.names().size()), -1);
    for (const QString &name : names) {
        EndingsRow row;
        row.name = name;
        row.id = idOf.value(name, -1);
        if (const EngineEndings *counts = t.endings.engine(row.id)) row.counts = *counts;
        if (row.id >= 0 && rowOf[size_t(row.id)] < 0) rowOf[size_t(row.id)] = int(report.rows.size());
        if (row.counts.abnormal() > 0) ++report.enginesAbnormal;
        report.rows.push_back(std::move(row));
    }
    const Records<EndedGame> ended = t.endings.ended();
    size_t i = 0;
    // The iterator walks the chunks directly, where ended[i] would do a binary search for each
    // game; `i` is kept beside it because the rows store places, not pointers.
    for (auto at = ended.begin(); at != ended.end(); ++at, ++i) {
        const EndedGame &game = *at;
        const auto note = [&](int id, EndingColumn column) {
            if (column == EndingColumn::None || id < 0 || rowOf[size_t(id)] < 0) return;
            report.rows[size_t(rowOf[size_t(id)])].games[size_t(column)].push_back(int(i));
        };
        note(game.white, game.whiteColumn);
        note(game.black, game.blackColumn);
        const bool whiteAbnormal = game.whiteColumn != EndingColumn::None && isAbnormal(game.whiteColumn);
        const bool blackAbnormal = game.blackColumn != EndingColumn::None && isAbnormal(game.blackColumn);
        if (whiteAbnormal) ++report.abnormalGames[size_t(game.whiteColumn)];
        // A game charged Other on both sides adds one to Other, not two; two different kinds add
        // one to each.
        if (blackAbnormal && (!whiteAbnormal || game.blackColumn != game.whiteColumn))
            ++report.abnormalGames[size_t(game.blackColumn)];
        // Once every 4096 games, the first included, to keep the atomics out of most rounds. A
        // stop returns the rows filled so far with `openings` still at its defaults. At place 4096
        // of 8192 the progress is 500; the product is taken in 64 bits because it would overflow
        // an int after some two million games.
        if ((i & 0xFFF) == 0) {
            if (stop && stop->load(std::memory_order_relaxed)) return report;
            if (progress) progress->store(int(qint64(i) * PROGRESS_WHOLE / qint64(ended.size())));
        }
    }
    // Covers every rated game of the tally, not just those of the engines in `names`.
    report.openings = openingStats(pairGames(t.endings.openings()));
    return report;
}

namespace {

QString number(qint64 n) { return QString::number(n); }
QString text(std::string_view bytes) { return bytesText(bytes); }

} // namespace

QString bytesText(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

QString averageMovesText(const EngineEndings &counts) { return oneDecimal(counts.averageMoves()); }

QString writeEndingsCsv(QIODevice &out, const EndingsReport &report, const std::atomic<bool> &stop)
{
    static const QStringList header = {QStringLiteral("engine"),
                                       QStringLiteral("games"),
                                       QStringLiteral("time_losses"),
                                       QStringLiteral("illegal_moves"),
                                       QStringLiteral("crashes"),
                                       QStringLiteral("stalled"),
                                       QStringLiteral("other_abnormal"),
                                       QStringLiteral("adjudicated_wins"),
                                       QStringLiteral("adjudicated_losses"),
                                       QStringLiteral("adjudicated_draws"),
                                       QStringLiteral("decided_normally"),
                                       QStringLiteral("average_moves")};
    // One record more than the rows: record 0 is the header, and record i is row i - 1.
    return resultsexport::writeRecords(
        out, int(report.rows.size()) + 1,
        [&report](QByteArray &bytes, int i) {
            if (i == 0) {
                bytes += resultsexport::csvRecord(header);
                return;
            }
            const EndingsRow &row = report.rows[size_t(i - 1)];
            QStringList fields{row.name, number(row.counts.games)};
            // Writes the counts in EndingColumn's order, which the header's names from time_losses
            // to adjudicated_draws must follow; a new ending needs a heading at the same place.
            for (int c = 0; c < ENDING_COLUMNS; ++c) fields << number(row.counts.counts[size_t(c)]);
            // Tested here because averageMoves() gives 0.0 without timed games, which would read
            // as a real average.
            fields << number(row.counts.normal) << (row.counts.timed > 0 ? averageMovesText(row.counts) : QString());
            bytes += resultsexport::csvRecord(fields);
        },
        stop);
}

QString writeEndedGamesCsv(QIODevice &out, const EndingsReport &report, const std::atomic<bool> &stop)
{
    const Tally &t = *report.tally;
    // A view into the tally, valid during the write because the report holds the tally.
    const Records<EndedGame> ended = t.endings.ended();
    // A negative id has no place in the names, so its field is left empty.
    const auto name = [&t](int id) { return id >= 0 ? t.names().at(id) : QString(); };
    return resultsexport::writeRecords(
        out, int(ended.size()) + 1,
        [&](QByteArray &bytes, int i) {
            if (i == 0) {
                bytes += resultsexport::csvRecord({QStringLiteral("game"), QStringLiteral("white"),
                                                   QStringLiteral("black"), QStringLiteral("result"),
                                                   QStringLiteral("round"), QStringLiteral("ending")});
                return;
            }
            const EndedGame &game = ended[size_t(i - 1)];
            bytes += resultsexport::csvRecord({number(game.number), name(game.white), name(game.black),
                                               resultText(game.result), text(t.endings.round(game)),
                                               text(t.endings.words(game))});
        },
        stop);
}

} // namespace headtohead
