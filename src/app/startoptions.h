// The program's command line: kellmark [options] [FILE.pgn]. Help and version are answered on standard
// output without a window; a file named becomes the PGN path once the window has restored its settings.
#pragma once

#include <QProcessEnvironment>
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
// An argument that begins with a dash but is none of the program's options and names an existing file
// is that file, as it would be after "--"; an empty argument names no file and is an error.
Start read(const QStringList &arguments);

// Why the window could not be opened with `arguments` in `environment`, or empty when nothing says so:
// the window system chosen (by -platform, QT_QPA_PLATFORM, the session type, else X11) needs a display
// that none of DISPLAY, -display, WAYLAND_DISPLAY or a Wayland socket gives. Asked before the
// application object is made, which would otherwise end the process with an abort.
QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment);

// Prints the help (with the toolkit's options for HelpAll) or the version to standard output and ends
// the process with code 0. Needs no display: it makes a core application object only.
[[noreturn]] void answer(int &argc, char **argv, Ask ask);

} // namespace startoptions
