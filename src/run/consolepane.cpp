// The console pane's queue, its passes and its plain-text append.
#include "run/consolepane.h"

#include "run/consolesplit.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

// How much output one pass of the event loop inserts; the rest waits for the next pass. The layout that
// follows the edit block costs in proportion to what the block inserted, so a bound on the inserted
// characters bounds the pass, on any machine and at any load; a bound on time would not, because the
// layout comes after the clock has stopped. Each paragraph also counts a fixed cost of its own, so that
// a flood of empty lines is bounded too.
constexpr qsizetype PASS_BUDGET = 64 * 1024;
constexpr qsizetype PARAGRAPH_COST = 64;

} // namespace

ConsolePane::ConsolePane(QWidget *parent)
    : QTextEdit(parent)
{
}

void ConsolePane::queueLine(const QString &line)
{
    if (line.size() <= consolesplit::PARAGRAPH_MAX)
        queued.append(line);
    else
        queued.append(consolesplit::paragraphs(line));
    scheduleFlush();
}

void ConsolePane::flush() { insertQueued(-1); }

void ConsolePane::dropQueued()
{
    queued.clear();
    if (then) scheduleFlush();
}

void ConsolePane::abandon()
{
    then = nullptr;
    queued.clear();
}

void ConsolePane::appendPlain(const QString &text)
{
    flush();
    appendLines(QStringList{text}, -1);
}

void ConsolePane::afterCaughtUp(std::function<void()> handler)
{
    if (queued.isEmpty()) {
        handler();
        return;
    }
    then = std::move(handler);
    scheduleFlush();
}

// Each paragraph goes in exactly as QTextEdit::append would put it (the first paragraph of an empty
// document is that document's empty block; the view follows the end when it was at the end).
qsizetype ConsolePane::appendLines(const QStringList &lines, qsizetype budget)
{
    QTextDocument *doc = document();
    // The console is a log: an undo history would only hold a second copy of every line.
    if (doc->isUndoRedoEnabled()) doc->setUndoRedoEnabled(false);
    QScrollBar *bar = verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    qsizetype i = 0;
    qsizetype spent = 0;
    while (i < lines.size()) {
        const QString &line = lines.at(i);
        const qsizetype cost = line.size() + PARAGRAPH_COST;
        if (budget >= 0 && i > 0 && spent + cost > budget) break;
        spent += cost;
        ++i;
        if (!doc->isEmpty()) cursor.insertBlock();
        cursor.insertText(line);
    }
    cursor.endEditBlock();
    if (atBottom) bar->setValue(bar->maximum());
    return i;
}

void ConsolePane::insertQueued(qsizetype budget)
{
    if (queued.isEmpty()) return;
    const qsizetype done = appendLines(queued, budget);
    queued.remove(0, done);
}

void ConsolePane::scheduleFlush()
{
    if (flushScheduled) return;
    flushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            flushScheduled = false;
            insertQueued(PASS_BUDGET);
            if (!queued.isEmpty()) {
                scheduleFlush();
            } else if (then) {
                std::exchange(then, {})();
            }
        },
        Qt::QueuedConnection);
}
