// The checks that Calculate makes before it starts a run, in the order it makes them.
#pragma once

#include "anchors/anchor.h"
#include "results/ratingtext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace runchecks {

enum class Failure {
    None,
    ElskoMissing,        // the tool path is empty
    ElskoNotFound,       // the tool path is not an existing regular file
    PgnMissing,          // the PGN path is empty or not an existing regular file
    TickedWithoutAnchor, // a ticked row yields no anchor (no engine, or an Elo that is not a number)
    TooFewAnchors,       // exactly one active anchor: a run needs none or at least two
};

struct Inputs {
    QString elsko; // the paths as the run reads them, trimmed
    QString pgn;
    qsizetype activeAnchors = 0;
    QList<int> tickedWithoutAnchor; // the numbers (from 1) of the ticked rows that yield no anchor
};

// The first check that fails, or None. The run fills an empty result path after the PGN check and before
// the anchors ones, so a caller acts on the first three before that step and on the anchor checks after it.
// Incomplete ticked rows are told before the count of anchors: a row whose Elo field shows only its
// placeholder is the likelier reason for a single anchor.
Failure firstFailure(const Inputs &inputs);

// What an output file of the run would overwrite: the result path or its CSV companion naming one of
// the files the run reads or runs.
enum class Clash { None, Pgn, Elsko, AnchorsTmp };

struct OutputClash {
    Clash with = Clash::None;
    QString output; // the result path or its CSV companion, as the run would hand it over
    QString other;  // the input file it names, as given
};

// The first output (the result path, then the CSV companion) that names the same file as the PGN, the
// calculator or the anchors temporary file (in this order; an empty `anchorsTmp` when the run writes
// none), links resolved and files that do not exist yet compared by where they would be made
// (paths::sameFile()).
OutputClash outputClash(const QString &result, const QString &csv, const QString &pgn, const QString &elsko,
                        const QString &anchorsTmp);

// The engines of `anchors` (the anchors a run was given, in row order) that took no effect in its
// ranking: those the ranking `records` does not hold, and, when the rating text `text` marks the lines
// of its anchors ("(anchor)" at the line's end, as the bundled calculator writes it), those whose line
// is not marked. Each name once, in row order.
QStringList ignoredAnchors(const AnchorList &anchors, const QList<ResultRecord> &records, const QString &text);

// Row numbers as the anchor rows show them, two digits at least, joined by ", ": {1, 4} -> "01, 04".
QString rowNumbers(const QList<int> &rows);

} // namespace runchecks
