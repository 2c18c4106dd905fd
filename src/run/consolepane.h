// The console pane: a read-only QTextEdit that takes Elsko's output line by line, queues it and inserts it
// at later passes of the event loop, a bounded amount per pass, as plain text; that keeps within what Qt's
// text layout handles, dropping the oldest lines and showing only the start of a very long one; and that
// hands a run's last step over once it has caught up with the queue.
#pragma once

#include "run/consolesplit.h"

#include <QList>
#include <QString>
#include <QTextEdit>

#include <functional>

class ConsolePane : public QTextEdit {
    Q_OBJECT

public:
    explicit ConsolePane(QWidget *parent = nullptr);

    // Queues one output line for a later pass of the event loop, so that a flood of lines cannot freeze
    // the window. The line is held as it is (shared, not copied) and cut into paragraphs only as the
    // passes insert it, so its arrival costs the same as a short line's. A line beyond the limits'
    // `lineCharacters` keeps only that many (the rest is let go of at once) and is followed on the console
    // by a paragraph that says how many characters were left out.
    void queueLine(const QString &line);
    // Inserts every queued line now; called before anything else writes to the console.
    void flush();
    // Forgets the queued lines; called whenever the console is cleared. A handler waiting for them runs at
    // the next pass, after the caller's own clearing.
    void dropQueued();
    // Forgets the queued lines and the waiting handler, which then never runs.
    void abandon();
    // QTextEdit::append for plain text: a new paragraph (the first one goes into the empty document), never
    // read as markup; the queued lines go first.
    void appendPlain(const QString &text);
    // Runs `handler` once every queued line is on the console: at once when none is queued. A long backlog
    // thus goes in pass by pass instead of in one freeze before the handler.
    void afterCaughtUp(std::function<void()> handler);

    bool hasQueued() const { return !queued.isEmpty(); }
    bool hasWaitingHandler() const { return bool(then); }

    // How much the console holds; the defaults outside tests. Applies to what is inserted from now on.
    void setLimits(const consolesplit::Limits &limits) { bounds = limits; }
    const consolesplit::Limits &limits() const { return bounds; }

private:
    struct Queued {
        QString text;          // the line, or the part of it that is shown
        qsizetype leftOut = 0; // the characters of the line beyond `text`
    };

    // Inserts the queued paragraphs from the first on, in one edit block; stops once `budget` is spent
    // (never when it is negative: then it trims too, as needed), after one paragraph at least.
    void insertQueued(qsizetype budget);
    bool overLimits() const;
    // Past the limits, removes the oldest lines whole, down to the limits' kept sizes, and puts in the
    // first paragraph how many earlier lines are no longer shown, in one edit block of its own (one with
    // the insertion at the end would make the layout take in the whole document). Whether it removed any.
    bool trim();
    void scheduleFlush();

    consolesplit::Limits bounds;
    QList<Queued> queued;        // lines received but not yet (or not wholly) on the console
    qint64 trimmedLines = 0;     // the lines the first paragraph says are no longer shown
    qsizetype readAt = 0;        // how much of the first queued line is on the console already
    bool flushScheduled = false; // a pass is already queued
    std::function<void()> then;  // the handler held back until the queue is empty; empty when none waits
};
