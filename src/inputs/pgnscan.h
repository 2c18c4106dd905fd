// Engine names harvested from a PGN's White and Black tags, and the slow reference form of the rule
// that the fast scan is checked against.
#pragma once

#include "common/rangescan.h"
#include "inputs/harvest.h"

#include <QByteArrayView>

#include <atomic>

class QIODevice;

namespace enginenames {

inline constexpr qint64 DEFAULT_CHUNK = rangescan::DEFAULT_BLOCK;

// The PGN rule: lines end at LF, CR LF or a lone CR; each line is decoded as UTF-8 (bad bytes become
// U+FFFD, a byte-order mark stays a character), trimmed, and matched at its start against
//   \[(?:White|Black)\s+"(.+?)"\]      (Unicode white space)
// and every captured name, trimmed, joins the set.
//
// The bytes are read in blocks of `chunkSize` and never held whole. Memory stays at about one block
// per reader, plus, for a tag line cut by a block end, its tag word and name so far (blanks before and
// after the tag word are not kept). Lines that cannot open a tag are only scanned for their end; tag
// lines are matched by hand and only their names are decoded (see decide() for why that is exact).
//
// One sequential reader over the device.
Harvest pgnNames(QIODevice &device, qint64 chunkSize = DEFAULT_CHUNK);
// Opens `path` and harvests it; a failure to open or read comes back as `error`. A large regular file
// that sits in the page cache is scanned in ranges on several threads (rangescan::scanFile(), which
// also says what a file that changes while it is read gives); the names are those of one reader.
Harvest pgnNamesFromFile(const QString &path, qint64 chunkSize = DEFAULT_CHUNK);
// The same with the range count, threads and block size chosen, for the tests and the benchmark.
Harvest pgnNamesFromFile(const QString &path, const rangescan::Options &options);
// pgnNamesFromFile() with the file's identity compared around the scan (fileidentity::settled()):
// read again once when it changed, `changing` set when it changed again.
Harvest pgnNamesSettled(const QString &path);
// What a scan on a worker shares with the thread that waits for it: the bytes read so far (for a
// progress display) and the request to stop.
struct ScanControl {
    std::atomic<qint64> scanned{0};
    std::atomic<bool> stop{false};
};
// pgnNamesSettled() on a worker: once `control.stop` is set the scan ends soon, with a meaningless
// outcome.
Harvest pgnNamesSettled(const QString &path, ScanControl &control);
// The ranged scan of `size` bytes of `source` as rangescan::scanRanges() cuts them.
Harvest pgnNamesInRanges(rangescan::Source &source, qint64 size, int ranges, int threads,
                         qint64 chunkSize = DEFAULT_CHUNK);
// The same rule done the slow way over the whole text, for the tests.
QStringList pgnNamesReference(QByteArrayView bytes);

} // namespace enginenames
