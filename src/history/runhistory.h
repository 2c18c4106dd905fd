// What a successful run leaves in the history of its PGN: the snapshot of its ranking, and the status bar's
// ending with the games since the previous ranking and the time of the run.
#pragma once

#include "results/ratingtext.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QStatusBar;
class QWidget;

namespace runhistory {

// Has the history of `pgn` read for `window` (on a worker) and names a damaged file that was set aside in
// `status`; the first call makes `window`'s history store.
void attach(QWidget *window, QStatusBar *status, const QString &pgn);
// Adds the snapshot of the run's `records` to the history of `pgn`; the status, if it still shows what it
// shows now, then ends with the games since the previous ranking and the time.
void note(QWidget *window, QStatusBar *status, const QString &pgn, const QList<ResultRecord> &records);
// The status's ending for what a snapshot changed.
QString statusEnding(const std::optional<qint64> &previousGames, qint64 games, const QDateTime &time);

} // namespace runhistory
