// The console pane's queue, its passes and its plain-text append.
#include "run/consolepane.h"

#include "i18n/catalogue.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using consolesplit::PARAGRAPH_COST;
using consolesplit::PASS_BUDGET;

// What a paragraph is, kept in its block's user state: the first (or only) paragraph of a line (Qt's
// default state), a later paragraph of a long line or its note of what was left out, or the first
// paragraph's note of how many earlier lines are no longer shown. A trim removes whole lines only.
enum ParagraphKind : int { LineStart = -1, Continued = 1, TrimNote = 2 };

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

    void paragraph(const QString &text, ParagraphKind kind = LineStart)
    {
        if (!doc->isEmpty()) cursor.insertBlock();
        cursor.insertText(text);
        cursor.block().setUserState(kind);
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

void ConsolePane::enqueue(const QString &line, qint64 leftOut)
{
    if (leftOut == 0 && line.size() <= bounds.lineCharacters) {
        queued.append({line});
    } else {
        const qsizetype shown = consolesplit::shownLength(line, bounds.lineCharacters);
        queued.append({shown < line.size() ? line.first(shown) : line, line.size() - shown + leftOut});
    }
    queuedCharacters += queued.last().text.size();
}

void ConsolePane::queueLine(const QString &line)
{
    enqueue(line);
    bound(bounds.queuedLines(), bounds.queuedCharacters());
    scheduleFlush();
}

void ConsolePane::queueLines(const QList<QString> &lines, qint64 skipped, const QList<qint64> &leftOut)
{
    // Only the newest lines that the queue can hold are worth taking in; the rest, and whatever waits
    // before them, would be trimmed away unseen.
    const qsizetype from = qMax(qsizetype(0), lines.size() - bounds.queuedLines());
    if (skipped > 0 || from > 0) {
        bound(0, -1);
        droppedLines += skipped + from;
        gap = true;
    }
    for (qsizetype i = from; i < lines.size(); ++i) enqueue(lines.at(i), leftOut.value(i));
    bound(bounds.queuedLines(), bounds.queuedCharacters());
    if (hasQueued()) scheduleFlush();
}

void ConsolePane::bound(qsizetype lines, qsizetype characters)
{
    while (!queued.isEmpty() && !queued.first().plain && (queued.size() > lines || queuedCharacters > characters) &&
           (lines == 0 || queued.size() > 1))
        dropFirst();
}

void ConsolePane::dropFirst()
{
    queuedCharacters -= queued.first().text.size();
    // A line begun on the console is counted with the console's own lines when the gap is closed.
    if (readAt == 0) ++droppedLines;
    readAt = 0;
    queued.removeFirst();
    gap = true;
}

void ConsolePane::flush() { insertQueued(-1); }

void ConsolePane::dropQueued()
{
    queued.clear();
    queuedCharacters = 0;
    readAt = 0;
    droppedLines = 0;
    gap = false;
}

void ConsolePane::dropBacklog()
{
    // The newest entries that one pass takes in.
    qsizetype keep = 0;
    qsizetype cost = 0;
    for (qsizetype i = queued.size() - 1; i >= 0; --i) {
        cost += queued.at(i).text.size() + PARAGRAPH_COST;
        if (keep > 0 && cost > PASS_BUDGET) break;
        ++keep;
    }
    while (queued.size() > keep && !queued.first().plain) dropFirst();
}

void ConsolePane::appendPlain(const QString &text)
{
    const qsizetype pending = queuedCharacters - readAt + queued.size() * PARAGRAPH_COST;
    if (pending <= PASS_BUDGET) {
        flush();
        EndBlock(this).paragraph(text);
        trim();
        return;
    }
    // A backlog goes in pass by pass, the text after it: inserting it here would hold the window.
    queued.append({text, 0, true});
    queuedCharacters += text.size();
    scheduleFlush();
}

void ConsolePane::closeGap()
{
    QTextDocument *doc = document();
    qint64 earlier = droppedLines;
    if (!doc->isEmpty()) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b.userState() == TrimNote)
                earlier += trimmedLines;
            else if (b.userState() != Continued)
                ++earlier;
        }
    }
    gap = false;
    droppedLines = 0;
    trimmedLines = earlier;
    clear();
    EndBlock(this).paragraph(i18n::tr("console_trimmed", {{"n", earlier}}), TrimNote);
}

// A line goes in as the paragraphs that consolesplit::paragraphLength cuts (a short one, the empty one
// included, as one), cut from the line only here, at most one pass's worth at a time; a cut line's note
// follows its last paragraph.
void ConsolePane::insertQueued(qsizetype budget)
{
    if (gap) {
        closeGap();
        // A pass of its own: the console's old text has just gone.
        if (budget >= 0) return;
    }
    if (queued.isEmpty()) return;
    {
        EndBlock block(this);
        qsizetype spent = 0;
        qsizetype done = 0; // lines wholly on the console
        bool full = false;
        while (done < queued.size() && !full) {
            const Queued &entry = queued.at(done);
            const QString &line = entry.text;
            if (entry.plain) {
                const qsizetype cost = line.size() + PARAGRAPH_COST;
                if (budget >= 0 && spent > 0 && spent + cost > budget) break;
                spent += cost;
                block.paragraph(line);
                queuedCharacters -= line.size();
                ++done;
                continue;
            }
            do {
                const qsizetype n = consolesplit::paragraphLength(line, readAt);
                const qsizetype cost = n + PARAGRAPH_COST;
                if (budget >= 0 && spent > 0 && spent + cost > budget) {
                    full = true;
                    break;
                }
                spent += cost;
                block.paragraph(n == line.size() ? line : line.sliced(readAt, n), readAt ? Continued : LineStart);
                readAt += n;
            } while (readAt < line.size());
            if (!full) {
                if (entry.leftOut > 0) {
                    spent += PARAGRAPH_COST;
                    block.paragraph(i18n::tr("console_cut", {{"n", entry.leftOut}}), Continued);
                }
                queuedCharacters -= line.size();
                readAt = 0;
                ++done;
            }
        }
        queued.remove(0, done);
    }
    // A pass of the event loop leaves the trim to a pass of its own: the two together would hold it
    // longer than either.
    if (budget < 0) trim();
}

bool ConsolePane::overLimits() const
{
    const QTextDocument *doc = document();
    return doc->blockCount() > bounds.paragraphs || doc->characterCount() > bounds.characters;
}

bool ConsolePane::trim()
{
    if (!overLimits()) return false;
    QTextDocument *doc = document();

    // After a clear the count starts again: it lives with the note in the first paragraph.
    const QTextBlock first = doc->begin();
    const bool noted = first.userState() == TrimNote;
    qint64 earlier = noted ? trimmedLines : 0;
    // The note takes a paragraph of its own where there was none.
    qsizetype blocks = doc->blockCount() + (noted ? 0 : 1);
    // The new note counted at its longest: no more lines can go than there are paragraphs.
    const qsizetype noteSize = i18n::tr("console_trimmed", {{"n", earlier + doc->blockCount()}}).size() + 1;
    qsizetype chars = doc->characterCount() + noteSize - (noted ? first.length() : 0);
    QTextBlock keep = noted ? first.next() : first;
    qsizetype removed = 0;
    // Whole lines from the oldest on, the last paragraph never.
    while (keep.isValid() && keep.next().isValid() &&
           (blocks > bounds.keptParagraphs() || chars > bounds.keptCharacters() || keep.userState() == Continued)) {
        if (keep.userState() != Continued) ++earlier;
        --blocks;
        chars -= keep.length();
        ++removed;
        keep = keep.next();
    }
    if (removed == 0) return false;
    trimmedLines = earlier;

    // The old note and the removed lines, up to the paragraph break before the first line kept, become
    // the new note: the lines kept stay as they are.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(keep.position() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(i18n::tr("console_trimmed", {{"n", earlier}}));
    cursor.block().setUserState(TrimNote);
    cursor.endEditBlock();
    return true;
}

void ConsolePane::scheduleFlush()
{
    if (flushScheduled) return;
    flushScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            flushScheduled = false;
            if (gap) {
                closeGap();
                scheduleFlush();
                return;
            }
            // Either a trim or an insertion. A pass that did either and left the console past its limits
            // is followed by one that trims; a trim that could remove nothing is not tried again.
            const bool trimmed = trim();
            const bool inserting = !trimmed && !queued.isEmpty();
            if (inserting) insertQueued(PASS_BUDGET);
            if (!queued.isEmpty() || ((trimmed || inserting) && overLimits())) scheduleFlush();
        },
        Qt::QueuedConnection);
}
