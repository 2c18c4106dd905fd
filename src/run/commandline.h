// Elsko's argument list, the two paths derived from the result path, the anchors temporary file's bytes,
// the program path actually started and the copied command's quoting: pure functions shared by a run
// and the copy button.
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

// What a command line is made of. The texts go in as given: the caller trims what must be trimmed.
struct Arguments {
    QString elsko;               // the executable, the first entry
    bool whiteAdvantage = false; // "-W"
    QString anchorsTmp;          // "-m", only when not empty
    QString pgn;                 // "-p"
    QString outTxt;              // "-o"
    QString outCsv;              // "-c"
};

// Executable, optional "-W", optional "-m", "-p", "-o", "-c".
QStringList buildArguments(const Arguments &arguments);

// One line per anchor: "name",elo LF. Names are written verbatim, nothing escaped.
QByteArray formatAnchorsTmp(const AnchorList &anchors);

// One argument as a POSIX shell reads it back: unchanged when it holds only letters, digits, characters
// beyond ASCII and _-./,:+@% (and is not empty); otherwise between single quotes, each single quote
// inside written '\''.
QString quotePosix(const QString &argument);
// One argument as the Windows C runtime splits a CreateProcess command line: unchanged when it is not
// empty and holds no blank, tab, line feed, vertical tab or double quote; otherwise between double
// quotes, a double quote inside escaped by a backslash and the backslashes before any double quote
// doubled.
QString quoteWindows(const QString &argument);
// The arguments joined by single blanks, each quoted for this platform's shell as above, so that the
// text pasted into a shell starts the same program with the same arguments.
QString shellCommand(const QStringList &arguments);

// The path to hand to the process launcher. A bare name means the file in the working directory (that
// is the file the run checked), whereas the launcher would look a bare name up on PATH instead.
QString programPath(const QString &executable);

} // namespace commandline
