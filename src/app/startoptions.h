// The program's command line: kellmark [options] [FILE.pgn]. Help and version are answered on standard
// output without a window; a file named becomes the PGN path once the window has restored its settings.
#pragma once

#include <QString>
#include <QStringList>

namespace startoptions {

// The program's name: the application name, and with it the window class the desktop entry names.
inline constexpr const char *PROGRAM = "kellmark";

enum class Ask { Window, Help, HelpAll, Version, Error };

struct Start {
    Ask ask = Ask::Window;
    QString file;  // the file named, for Ask::Window; empty when none
    QString error; // what is wrong, for Ask::Error
};

// Reads `arguments` (the program's name first). Help and version win over everything else, so they
// are found even among the window system's own options, which only the application object removes.
Start read(const QStringList &arguments);

// Prints the help (with the toolkit's options for HelpAll) or the version to standard output and ends
// the process with code 0. Needs no display: it makes a core application object only.
[[noreturn]] void answer(int &argc, char **argv, Ask ask);

} // namespace startoptions
