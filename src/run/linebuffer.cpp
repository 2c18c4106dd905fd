// The bounded line buffer. The oldest line goes from the front of a QList without moving the others.
#include "run/linebuffer.h"

#include <utility>

LineBuffer::LineBuffer(const Bounds &b)
    : bounds(b)
{
}

bool LineBuffer::push(const QString &line)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const bool wasEmpty = held.isEmpty() && skipped == 0;
    held.append(line);
    heldCharacters += qMin(line.size(), bounds.lineCharacters);
    // The newest line always stays, whatever its size.
    while (held.size() > 1 && (held.size() > bounds.lines || heldCharacters > bounds.characters)) {
        heldCharacters -= qMin(held.first().size(), bounds.lineCharacters);
        held.removeFirst();
        ++skipped;
    }
    return wasEmpty;
}

LineBuffer::Batch LineBuffer::take()
{
    Batch batch;
    const std::lock_guard<std::mutex> lock(mutex);
    batch.skipped = std::exchange(skipped, 0);
    batch.lines = std::exchange(held, {});
    heldCharacters = 0;
    return batch;
}
