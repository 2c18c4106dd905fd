// The console pane: a read-only QTextEdit that takes Elsko's output line by line, queues it and inserts it
// at later passes of the event loop, a bounded amount per pass, as plain text; that keeps within what Qt's
// text layout handles, dropping the oldest lines and showing only the start of a very long one; and whose
// queue holds no more than the console could show, so that output arriving faster than it can be shown
// costs neither memory nor time.
#pragma once

#include "run/consolesplit.h"

#include <QList>
#include <QString>
#include <QTextEdit>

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
    // The same for lines in order, after `skipped` lines that never reached the console: those, and with
    // them everything shown or queued before them, count among the earlier lines no longer shown.
    // `leftOut`, where given: for each line, its characters that were let go of before it came here.
    void queueLines(const QList<QString> &lines, qint64 skipped = 0, const QList<qint64> &leftOut = {});
    // Inserts every queued line now; called before anything else writes to the console.
    void flush();
    // Forgets the queued lines; called whenever the console is cleared.
    void dropQueued();
    // Keeps of the queued lines only as many as one pass inserts, the newest: after a stop, the console
    // shows the last lines of the output at once, and the earlier ones count among those no longer shown.
    void dropBacklog();
    // QTextEdit::append for plain text: a new paragraph (the first one goes into the empty document), never
    // read as markup. What is queued goes first: at once when it fits in one pass, else the text waits at
    // the end of the queue, never dropped.
    void appendPlain(const QString &text);

    bool hasQueued() const { return !queued.isEmpty() || gap; }
    // The lines (and texts of appendPlain) waiting to be shown, and their characters.
    qsizetype queuedCount() const { return queued.size(); }
    qsizetype queuedSize() const { return queuedCharacters; }

    // How much the console holds; the defaults outside tests. Applies to what is inserted from now on.
    void setLimits(const consolesplit::Limits &limits) { bounds = limits; }
    const consolesplit::Limits &limits() const { return bounds; }

private:
    struct Queued {
        QString text;          // the line, or the part of it that is shown
        qsizetype leftOut = 0; // the characters of the line beyond `text`
        bool plain = false;    // appendPlain's text: one edit whatever its length, never dropped
    };

    void enqueue(const QString &line, qint64 leftOut = 0);
    // Past the queue's bounds, lets go of the oldest lines (never a text of appendPlain).
    void bound(qsizetype lines, qsizetype characters);
    // Lets go of the first queued entry, counting it among the lines no longer shown.
    void dropFirst();
    // Inserts the queued paragraphs from the first on, in one edit block; stops once `budget` is spent
    // (never when it is negative: then it trims too, as needed), after one paragraph at least.
    void insertQueued(qsizetype budget);
    // After lines were let go of from the queue, what the console shows comes before the gap: it goes,
    // counted, and the first paragraph says how many earlier lines are no longer shown.
    void closeGap();
    bool overLimits() const;
    // Past the limits, removes the oldest lines whole, down to the limits' kept sizes, and puts in the
    // first paragraph how many earlier lines are no longer shown, in one edit block of its own (one with
    // the insertion at the end would make the layout take in the whole document). Whether it removed any.
    bool trim();
    void scheduleFlush();

    consolesplit::Limits bounds;
    QList<Queued> queued;           // lines received but not yet (or not wholly) on the console
    qsizetype queuedCharacters = 0; // of the entries' texts
    qint64 trimmedLines = 0;        // the lines the first paragraph says are no longer shown
    qint64 droppedLines = 0;        // let go of from the queue since the gap opened
    bool gap = false;               // lines were let go of between the console's text and the queue
    qsizetype readAt = 0;           // how much of the first queued line is on the console already
    bool flushScheduled = false;    // a pass is already queued
};
