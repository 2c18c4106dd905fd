// The games of a PGN for the head-to-head view: a file or a device scanned by the game rule, in ranges on
// several threads where that pays, the ranges' results merged into the result of one sequential pass.
#pragma once

#include "common/rangescan.h"
#include "headtohead/gamerule.h"
#include "headtohead/rangemerge.h"
#include "headtohead/tally.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>

class QIODevice;

namespace headtohead {

struct ScanOutcome {
    Tally tally;
    QString error;         // the system's description of a read failure; null on success
    bool changing = false; // the file changed during two scans in a row (scanGamesSettled())
    bool ok() const { return error.isNull(); }
};

inline constexpr qint64 DEFAULT_BLOCK = rangescan::DEFAULT_BLOCK;

// One sequential reader over the device, in blocks of `blockSize` bytes, never whole.
ScanOutcome scanGames(QIODevice &device, qint64 blockSize = DEFAULT_BLOCK);
// Opens `path` and scans it; a failure to open or read comes back as `error`. A large regular file that
// sits in the page cache is scanned in ranges on several threads, chosen as for the engine names
// (rangescan::scanFile(), which also says what a file that changes while it is read gives); the ranges'
// results, merged in file order, are those of one reader (when a range began inside a comment, the file
// is read once more by one reader). Each range holds the names and pairs it met until the merge.
ScanOutcome scanGamesFromFile(const QString &path, qint64 blockSize = DEFAULT_BLOCK);
// The same with the range count, threads and block size chosen, for the tests and the benchmark.
ScanOutcome scanGamesFromFile(const QString &path, const rangescan::Options &options);

// What a scan on a worker shares with the thread that waits for it: the bytes scanned so far, and a
// request to stop. A stopped scan skips the rest of its bytes and its outcome is meaningless.
struct ScanControl {
    std::atomic<qint64> scanned{0};
    std::atomic<bool> stop{false};
};
ScanOutcome scanGamesFromFile(const QString &path, const rangescan::Options &options, ScanControl &control);
// scanGamesFromFile() with the file's identity compared around the scan (fileidentity::settled()): read
// again once when it changed, `changing` set when it changed again.
ScanOutcome scanGamesSettled(const QString &path);
// The same on a worker: a stop asked for through `control` ends it (with a meaningless outcome).
ScanOutcome scanGamesSettled(const QString &path, const rangescan::Options &options, ScanControl &control);
// The ranged scan of `size` bytes of `source` as rangescan::scanRanges() cuts them, merged.
ScanOutcome scanGamesInRanges(rangescan::Source &source, qint64 size, int ranges, int threads,
                              qint64 blockSize = DEFAULT_BLOCK);
// Scans `bytes` as one range (at the start of the file when `fileStart`).
RangeResult scanRange(QByteArrayView bytes, qint64 blockSize = DEFAULT_BLOCK, bool fileStart = true);

} // namespace headtohead
