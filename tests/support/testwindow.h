// Building the real window for a test: a clean settings store, the style sheet, scripted dialogs.
#pragma once

#include "app/elskogui.h"
#include "headtohead/h2htable.h"
#include "results/rankingcolumns.h"
#include "support/scripteddialogs.h"

#include <QTemporaryDir>
#include <memory>

class HeadToHeadWindow;

class AnchorRow;

struct TestWindow {
    // Empties the settings store of the test's own location (set by the test runner) before building,
    // unless `keepSettings` is true (for restore tests that stored values first).
    explicit TestWindow(bool keepSettings = false);
    ~TestWindow();

    ElskoGUI *operator->() const { return window.get(); }
    ElskoGUI &operator*() const { return *window; }
    // One of the three path fields, by its key ("pgn", "elsko", "out_txt").
    QLineEdit *field(const QString &key) const;

    std::unique_ptr<ElskoGUI> window;
    ScriptedDialogs *dialogs = nullptr; // owned by the window
};

// Clears the settings store that ElskoGUI opens, in the test's own location: the folder named by
// KELLMARK_TEST_SETTINGS, else a temporary one; any other location stops the test. Stores set aside for
// their size beside it are removed.
void clearTestSettings();
// A "code" column and one row per language, named by its code, for the tests run in every language.
void addLanguageRows();
// The engine names a row offers: its choices after the leading no-engine entry.
QStringList engineChoices(const AnchorRow *row);
// A column's index in its table, so that the tests name columns as the code does.
constexpr int col(ranking::Column column) { return ranking::index(column); }
constexpr int col(headtohead::CrossColumn column) { return int(column); }
constexpr int col(headtohead::LosColumn column) { return int(column); }
// Writes a file (creating folders) and returns its path.
QString writeFile(const QString &path, const QByteArray &bytes);
// Delivers what is posted to the GUI thread, and what that posts in turn. Once the worker whose signals
// might still come has ended, everything it sent has arrived when this returns: a check that nothing
// more arrives needs no wait of a fixed length.
void deliverPosted();
// Waits until the head-to-head window has no work in progress (30 s at most); false when it still has.
bool settle(HeadToHeadWindow *h);
// A file's bytes; "<unreadable>" when it cannot be read, so that a missing file never passes for an
// empty one.
QByteArray readBytes(const QString &path);
