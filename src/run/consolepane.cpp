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

// One edit block at the end of a console: each paragraph goes in exactly as QTextEdit::append would put
// it (the first paragraph of an empty document is that document's empty block; the view follows the end
// when it was at the end).
class EndBlock {
public:
    explicit EndBlock(QTextEdit *edit)
        : doc(edit->document())
        , bar(edit->verticalScrollBar())
        , atBottom(bar->value() >= bar->maximum())
        , cursor(doc)
    {
        // The console is a log: an undo history would only hold a second copy of every line.
        if (doc->isUndoRedoEnabled()) doc->setUndoRedoEnabled(false);
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
    }
    ~EndBlock()
    {
        cursor.endEditBlock();
        if (atBottom) bar->setValue(bar->maximum());
    }
    EndBlock(const EndBlock &) = delete;
    EndBlock &operator=(const EndBlock &) = delete;

    void paragraph(const QString &text)
    {
        if (!doc->isEmpty()) cursor.insertBlock();
        cursor.insertText(text);
    }

private:
    QTextDocument *doc;
    QScrollBar *bar;
    bool atBottom;
    QTextCursor cursor;
};

} // namespace

ConsolePane::ConsolePane(QWidget *parent)
    : QTextEdit(parent)
{
}

void ConsolePane::queueLine(const QString &line)
{
    queued.append(line);
    scheduleFlush();
}

void ConsolePane::flush() { insertQueued(-1); }

void ConsolePane::dropQueued()
{
    queued.clear();
    readAt = 0;
    if (then) scheduleFlush();
}

void ConsolePane::abandon()
{
    then = nullptr;
    queued.clear();
    readAt = 0;
}

void ConsolePane::appendPlain(const QString &text)
{
    flush();
    EndBlock(this).paragraph(text);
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

// A line goes in as the paragraphs that consolesplit::paragraphs gives (a short one, the empty one
// included, as one), cut from the line only here, at most one pass's worth at a time.
void ConsolePane::insertQueued(qsizetype budget)
{
    if (queued.isEmpty()) return;
    EndBlock block(this);
    qsizetype spent = 0;
    qsizetype done = 0; // lines wholly on the console
    bool full = false;
    while (done < queued.size() && !full) {
        const QString &line = queued.at(done);
        do {
            const qsizetype n = consolesplit::paragraphLength(line, readAt);
            const qsizetype cost = n + PARAGRAPH_COST;
            if (budget >= 0 && spent > 0 && spent + cost > budget) {
                full = true;
                break;
            }
            spent += cost;
            block.paragraph(n == line.size() ? line : line.sliced(readAt, n));
            readAt += n;
        } while (readAt < line.size());
        if (!full) {
            readAt = 0;
            ++done;
        }
    }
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
