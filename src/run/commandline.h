// Elsko's argument list, the two paths derived from the result path, the anchors temporary file's bytes
// and the program path actually started: pure functions shared by a run and the copy button.
#pragma once

#include "anchors/anchor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace commandline {

struct CompanionPaths {
    QString csv;        // "-c": the CSV that Elsko writes beside the rating text
    QString anchorsTmp; // "-m": where a run writes its anchors temporary file
};

// A final ".txt" (exactly, lower case) is replaced; any other path gets the suffixes appended.
CompanionPaths companionPaths(const QString &resultPath);

// Executable, optional "-W", optional "-m" (only when `anchorsTmp` is not empty), "-p", "-o", "-c".
// The texts go in as given: the caller trims what must be trimmed.
QStringList buildArguments(const QString &elsko, bool whiteAdvantage, const QString &anchorsTmp, const QString &pgn,
                           const QString &outTxt, const QString &outCsv);

// One line per anchor: "name",elo LF. Names are written verbatim, nothing escaped.
QByteArray formatAnchorsTmp(const AnchorList &anchors);

// The path to hand to the process launcher. A bare name means the file in the working directory (that
// is the file the run checked), whereas the launcher would look a bare name up on PATH instead.
QString programPath(const QString &executable);

} // namespace commandline
