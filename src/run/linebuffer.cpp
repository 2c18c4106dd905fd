// The bounded line buffer. The oldest line goes from the front of a QList without moving the others.
#include "run/linebuffer.h"

#include "run/consolesplit.h"

#include <utility>

LineBuffer::LineBuffer(const Bounds &b)
    : bounds(b)
{
}

bool LineBuffer::push(const QString &line, qint64 leftOut)
{
    // Cut before the lock: the copy of a long line's start is the costly part.
    const qsizetype shown = consolesplit::shownLength(line, bounds.lineCharacters);
    const QString kept = shown < line.size() ? line.first(shown) : line;
    leftOut += line.size() - shown;
    const std::lock_guard<std::mutex> lock(mutex);
    const bool wasEmpty = held.isEmpty() && skipped == 0;
    held.append(kept);
    heldLeftOut.append(leftOut);
    heldCharacters += kept.size();
    // The newest line always stays, whatever its size.
    while (held.size() > 1 && (held.size() > bounds.lines || heldCharacters > bounds.characters)) {
        heldCharacters -= held.first().size();
        held.removeFirst();
        heldLeftOut.removeFirst();
        ++skipped;
    }
    pushedCount.fetch_add(1, std::memory_order_release);
    return wasEmpty;
}

LineBuffer::Batch LineBuffer::take()
{
    Batch batch;
    const std::lock_guard<std::mutex> lock(mutex);
    batch.skipped = std::exchange(skipped, 0);
    batch.lines = std::exchange(held, {});
    batch.leftOut = std::exchange(heldLeftOut, {});
    heldCharacters = 0;
    return batch;
}
