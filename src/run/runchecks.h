// The checks that Calculate makes before it starts a run, in the order it makes them.
#pragma once

#include <QList>
#include <QString>

namespace runchecks {

enum class Failure {
    None,
    ElskoMissing,        // the tool path is empty
    ElskoNotFound,       // the tool path is not an existing regular file
    PgnMissing,          // the PGN path is empty or not an existing regular file
    TooFewAnchors,       // exactly one active anchor: a run needs none or at least two
    TickedWithoutAnchor, // a ticked row yields no anchor (no engine, or an Elo that is not a number)
};

struct Inputs {
    QString elsko; // the paths as the run reads them, trimmed
    QString pgn;
    qsizetype activeAnchors = 0;
    QList<int> tickedWithoutAnchor; // the numbers (from 1) of the ticked rows that yield no anchor
};

// The first check that fails, or None. The run fills an empty result path after the PGN check and before
// the anchors ones, so a caller acts on the first three before that step and on the anchor checks after it.
Failure firstFailure(const Inputs &inputs);

// Row numbers as the anchor rows show them, two digits at least, joined by ", ": {1, 4} -> "01, 04".
QString rowNumbers(const QList<int> &rows);

} // namespace runchecks
