// The checks that Calculate makes before it starts a run, in the order it makes them.
#pragma once

#include <QString>

namespace runchecks {

enum class Failure {
    None,
    ElskoMissing,  // the tool path is empty
    ElskoNotFound, // the tool path is not an existing regular file
    PgnMissing,    // the PGN path is empty or not an existing regular file
    TooFewAnchors, // exactly one active anchor: a run needs none or at least two
};

struct Inputs {
    QString elsko; // the paths as the run reads them, trimmed
    QString pgn;
    qsizetype activeAnchors = 0;
};

// The first check that fails, or None. The run fills an empty result path after the PGN check and before
// the anchors one, so a caller acts on the first three before that step and on TooFewAnchors after it.
Failure firstFailure(const Inputs &inputs);

} // namespace runchecks
