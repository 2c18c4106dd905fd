// The fixture of the run tests: a window with a PGN in a temporary folder and the result path beside it,
// running the stand-in tools of tests/fixtures/tools.
#pragma once

#include "support/testwindow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QLineEdit;

// Generous: the runs start real processes on a machine that may be busy.
inline constexpr int RUN_TIMEOUT_MS = 60000;

// The path of a stand-in tool.
QString tool(const char *name);
// The console's plain text, line by line.
QStringList consoleLines(const TestWindow &w);

struct Run {
    QTemporaryDir dir;
    TestWindow w;
    QString pgn; // games.pgn in `dir`, in the PGN field
    QString out; // rating.txt beside it, in the result field

    Run();

    QLineEdit *field(const char *key) const;
    // Derived from `out`, as the run derives it.
    QString anchorsTmp() const;
    void useTool(const char *name);

    // Ticks row `row` on `name` (offered with "Alpha", "Beta One", "EngineA" and "Engine C") at `elo`.
    void setAnchor(int row, const QString &name, qint64 elo);
    // "EngineA" 3000 in the first row and "Engine C" -5 in the fourth: two engines that the stand-in
    // tools' rating text ranks, so that both anchors take effect.
    void twoAnchors();

    // Waits until Calculate is enabled again, that is until the run has ended, and until the console
    // has caught up with the output, which it may still be taking in after the end.
    bool waitForEnd() const;
    // The arguments the stand-in tool recorded beside the result path.
    QStringList recordedArgs() const;
    // Lets a waiting stand-in tool end with the exit code `code`.
    void release(const QByteArray &code) const;
};
