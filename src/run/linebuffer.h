// The hand-over of a run's output lines from the worker's thread to the GUI thread: a bounded buffer
// that keeps the newest lines and counts the older ones it had to let go of, so that a calculator that
// prints faster than the console can show costs a fixed amount of memory however long it prints.
#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

class LineBuffer {
public:
    // At most `lines` lines and `characters` characters are held; past either, the oldest go. Of a line
    // longer than `lineCharacters` only the start that the console shows is held, with the count of the
    // characters left out.
    struct Bounds {
        qsizetype lines = 0;
        qsizetype characters = 0;
        qsizetype lineCharacters = 0;
    };

    explicit LineBuffer(const Bounds &bounds);

    // Any thread. `leftOut`: characters of the line after `line` that were let go of already. True when
    // the buffer was empty before: the taker has to be told that lines wait.
    bool push(const QString &line, qint64 leftOut = 0);

    struct Batch {
        qint64 skipped = 0; // lines let go of since the last take, all older than `lines`
        QList<QString> lines;
        QList<qint64> leftOut; // for each of `lines`, the characters of it left out
    };
    // Any thread: everything held, oldest first; the buffer is then empty.
    Batch take();
    // Any thread: the lines pushed since the buffer was made, those let go of included.
    qint64 pushed() const { return pushedCount.load(std::memory_order_acquire); }

private:
    const Bounds bounds;
    std::mutex mutex;
    QList<QString> held;
    QList<qint64> heldLeftOut;
    qsizetype heldCharacters = 0;
    qint64 skipped = 0;
    std::atomic<qint64> pushedCount{0};
};
