// The games of a PGN that grows: a read of the whole file that keeps what a later read needs to go on
// from where it stopped, and a read of only the bytes appended since, when the file is still the one read.
#pragma once

#include "common/fileidentity.h"
#include "headtohead/gamescan.h"

#include <memory>
#include <vector>

namespace headtohead {

// How a read went: only the appended bytes, or the whole file and why.
enum class ReadKind : quint8 {
    Tail,      // the bytes after the point held, merged after the games held
    Whole,     // the whole file, nothing being held of it (a first read, or one that could not be held)
    Truncated, // the whole file: it is shorter than the bytes held
    Replaced,  // the whole file: another file is at the path (another device or inode)
    Rewritten, // the whole file: bytes held changed (its first or last block before the point held)
};

// What a read holds of the file so that the next one can read only what was appended: the finished
// tally of the bytes read, and, at the last line start that more bytes cannot change (`resume`), the
// game still being read there and what the finished tally holds beyond that point (the games after it
// and the open game counted at the end), so that they can be taken out again and read once more with
// the bytes that follow. Immutable once made: the tally is shared with whoever shows it, and a read
// that goes on from it makes a new one, which shares the held records' chunks and adds its own.
struct HeldScan {
    // The number of bytes, at the start of the file and before the resume point, whose hash must be the
    // same for the file to be taken as the one read with bytes appended.
    static constexpr qint64 CHECKED_BLOCK = 64 * 1024;

    fileidentity::Identity identity; // the file as read: `size` is the bytes read
    qint64 resume = -1;              // a line start, the bytes from here on read again; -1: none to go on from
    bool inComment = false;          // a { } comment is open at `resume`
    int tailReads = 0;               // reads of appended bytes since the last whole read
    quint64 firstHash = 0;           // of [0, min(CHECKED_BLOCK, resume))
    quint64 lastHash = 0;            // of [max(0, resume - CHECKED_BLOCK), resume)
    std::shared_ptr<const Tally> games;
    GameTags open; // the game being read at `resume`, engines by the ids of `games`
    // The games after `resume` and the open game, as they were added to `games`: by their own ids,
    // mapped to those of `games` by `suffixIds`; `games` had `namesAtResume` names before them.
    Tally suffix;
    std::vector<int> suffixIds;
    int namesAtResume = 0;
    size_t enginesAtResume = 0; // the endings' engines before them
};

struct FollowRead {
    QString error;         // a read failure; null on success
    bool changing = false; // the file changed during two reads in a row: the next read is whole
    ReadKind kind = ReadKind::Whole;
    // The new state, its games the finished tally of the file (with no resume point when the read
    // cannot be gone on from); null after a failure or a stop.
    std::shared_ptr<const HeldScan> held;
    bool ok() const { return error.isNull(); }
};

// Reads the games of `path`: only the bytes appended since `held` when the file is the one `held` was
// read from with bytes added (the same device and inode, at least as many bytes, the blocks checked
// unchanged), else the whole file. The tally comes out as a read of the whole file gives it. As
// scanGamesSettled(), the file's identity is compared around the read and the read made again once when
// it changed. A stop asked for through `control` ends it with a meaningless outcome; `held` is never
// changed.
FollowRead readFollowing(const QString &path, const std::shared_ptr<const HeldScan> &held,
                         const rangescan::Options &options, ScanControl &control);
FollowRead readFollowing(const QString &path, const std::shared_ptr<const HeldScan> &held,
                         const rangescan::Options &options = {});

} // namespace headtohead
