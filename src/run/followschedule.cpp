// A change counts from the moment it is first seen: the quiet second runs from there, and each further
// change starts it again; the longest wait runs from the first change after the rated version and is
// never started again by the later ones.
#include "run/followschedule.h"

#include <algorithm>

namespace follow {

void Schedule::begin(qint64 now, const Identity &file)
{
    rated = file;
    seen = file;
    seenSince = now;
    unratedSince.reset();
}

void Schedule::observe(qint64 now, const Identity &file)
{
    if (file == seen) return;
    seen = file;
    seenSince = now;
    // A missing file has nothing to rate, so its absence does not count towards the longest wait; a file
    // back as it was rated has nothing new.
    if (!file.exists || file == rated)
        unratedSince.reset();
    else if (!unratedSince)
        unratedSince = now;
}

void Schedule::runStarted(qint64 now, const Identity &file)
{
    observe(now, file);
    rated = file;
    unratedSince.reset();
    lastStart = now;
    active = true;
}

void Schedule::runEnded() { active = false; }

std::optional<qint64> Schedule::untilDue(qint64 now) const
{
    // A missing file has nothing to rate; a shrunk or replaced one is rated anew like a grown one.
    if (active || !seen.exists || seen == rated) return std::nullopt;
    qint64 at = seenSince + QUIET_MS;
    if (unratedSince) at = std::min(at, *unratedSince + LONGEST_WAIT_MS);
    if (lastStart) at = std::max(at, *lastStart + SPACING_MS);
    return std::max<qint64>(0, at - now);
}

bool Schedule::due(qint64 now) const
{
    const std::optional<qint64> wait = untilDue(now);
    return wait && *wait == 0;
}

} // namespace follow
