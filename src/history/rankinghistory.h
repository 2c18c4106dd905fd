// The history of the rankings of one PGN: a snapshot per successful run (its time, the games rated and each
// engine's Elo, games and 95 % half-width), thinned to a bounded number, and its file's text form.
#pragma once

#include "results/rankingrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace history {

// The snapshots a history keeps; past it the older ones are thinned.
inline constexpr int MOST_SNAPSHOTS = 1000;

struct Entry {
    int engine = 0; // index into History::engines
    double elo = 0.0;
    qint64 games = 0;
    std::optional<double> ci95; // the half-width of the 95 % interval; none where the ranking has no ±
};

struct Snapshot {
    QDateTime time;             // UTC
    qint64 games = 0;           // the games the ranking rated: each engine's games summed, halved
    std::vector<Entry> entries; // in the ranking's order
};

struct History {
    QString pgn;         // the PGN's path, as the store keys it
    QStringList engines; // every engine that was ever ranked, in the order first seen
    QHash<QString, int> index;
    // Shared and never changed once made: a copy of the history costs a vector of pointers.
    std::vector<std::shared_ptr<const Snapshot>> snapshots;

    // The engine's index, added when new.
    int engineIndex(const QString &name);
};

// The snapshot of `ranking` taken at `time`; engine names enter `into`'s list. A name ranked twice keeps its
// first row.
Snapshot snapshotOf(History &into, const QList<RankingRecord> &ranking, const QDateTime &time);

// Keeps at most `most` snapshots (at least 2): while there are more, the one whose neighbours lie closest
// together in games goes (the oldest of equals), so that the path stays spread evenly over the games; the
// first and the newest always stay.
void thin(std::vector<std::shared_ptr<const Snapshot>> &snapshots, int most = MOST_SNAPSHOTS);

// `snapshot` appended to `history` (thinned).
void append(History &history, std::shared_ptr<const Snapshot> snapshot, int most = MOST_SNAPSHOTS);

// The file's text, UTF-8: a first line "kellmark-history 1", "pgn<TAB>path", an "engine<TAB>name" line per
// engine, then per snapshot "snapshot<TAB>time<TAB>games<TAB>rows" and its rows "index<TAB>elo<TAB>games<TAB>ci95"
// (ci95 empty when none). Names and paths escape the backslash, the tab and the line ends.
QByteArray serialise(const History &history);
// The history of `bytes`, or none when they are not such a file whole (`why` says what is wrong).
std::optional<History> parse(const QByteArray &bytes, QString *why = nullptr);

// The file of `pgn`'s history in `folder`: named after a hash of the path, so that any path makes a name.
QString fileFor(const QString &folder, const QString &pgn);

} // namespace history
