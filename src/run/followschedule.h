// When a followed PGN is due for a new rating: after it has changed since the last run started, has then
// stayed as it is for a quiet second (or has kept changing for the longest wait), no run is active, and
// the previous run started long enough ago.
// Pure bookkeeping on times and file identities that the caller reads; it looks at nothing itself.
#pragma once

#include "common/fileidentity.h"

#include <QtGlobal>

#include <optional>

namespace follow {

// How often the file is looked at even when no watcher reports it (watchers miss appends on some file
// systems), how long it must stay as it is, and the least time between the starts of two runs.
inline constexpr qint64 POLL_MS = 2000;
inline constexpr qint64 QUIET_MS = 1000;
inline constexpr qint64 SPACING_MS = 5000;
// A file written more often than once a quiet second never stays as it is: from its first change that no
// run has rated, it waits no longer than this. The calculator reads complete games only, so a game still
// being written is rated at the next run.
inline constexpr qint64 LONGEST_WAIT_MS = 30000;

class Schedule {
public:
    using Identity = fileidentity::Identity;

    // Following begins at `now` on a file that is `file`: that version counts as rated, so only a later
    // change brings a run. The runs' starts and ends are told whether following or not: the spacing
    // counts from the previous run's start, whoever started it.
    void begin(qint64 now, const Identity &file);
    // A fresh look at the file at `now`.
    void observe(qint64 now, const Identity &file);
    // A run (started by hand or by the schedule) began at `now` on the file as it is then: it rates that
    // version, and the next run starts no earlier than SPACING_MS later.
    void runStarted(qint64 now, const Identity &file);
    void runEnded();

    // True when a run should start now.
    bool due(qint64 now) const;
    // Milliseconds from `now` after which due() turns true unless the file changes meanwhile; nothing
    // when only a change or the end of the active run can make a run due.
    std::optional<qint64> untilDue(qint64 now) const;

    bool missing() const { return !seen.exists; }
    bool running() const { return active; }

private:
    // What the file was when the last run started (or following began), when it was last seen to change,
    // and since when it has been there and different from the rated version (none while it is missing or
    // as rated).
    Identity rated;
    Identity seen;
    qint64 seenSince = 0;
    std::optional<qint64> unratedSince;
    std::optional<qint64> lastStart;
    bool active = false;
};

} // namespace follow
