// A file scanned in ranges on several threads: the file is cut at line starts into ranges, each range
// is fed in blocks to a scanner of its own, and the scanners come back in file order for the caller to
// merge. Any scan whose state is empty at a line start (the PGN tag scan; a scan of games that merges
// the partial results of consecutive ranges) fits it.
//
// How to plug a scan in:
//  - derive from RangeScanner: feed() gets the range's bytes in order, in blocks that end anywhere
//    (inside a line, a CR LF pair or a UTF-8 sequence); finish() follows the last block;
//  - hand scanFile() a factory that makes one fresh scanner per range;
//  - merge Outcome::parts in order. Element i covers bytes [cuts[i], cuts[i + 1]) of the file (the last
//    one up to the end of what was read); each part starts at a line start, and every part but the
//    last ends at one, so a line never spans two parts.
//
// A line ends at LF, CR LF or a lone CR. A cut is never put between the CR and the LF of a pair.
//
// The call blocks until every range is scanned; the scanners run on the calling thread and on helpers
// from the shared pool (parallel::join()), so feed() and finish() must touch nothing shared. It returns
// on the thread that called it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace rangescan {

class RangeScanner {
public:
    virtual ~RangeScanner() = default;
    // The next bytes of the range, in file order.
    virtual void feed(const uchar *data, qsizetype size) = 0;
    // After the range's last block (also for a range that received no bytes).
    virtual void finish() = 0;
};

using Factory = std::function<std::unique_ptr<RangeScanner>()>;

// Bytes read by offset, from several threads at once.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to `size` bytes at `offset` into `out`: the count read, 0 at the end, or -1 with
    // `error` set to the system's description.
    virtual qint64 readAt(qint64 offset, uchar *out, qint64 size, QString &error) = 0;
};

// Bytes held in memory as a source, for the fuzz targets and the tests; the bytes must outlive it.
class MemorySource : public Source {
public:
    explicit MemorySource(const QByteArray &bytes)
        : bytes(bytes)
    {
    }
    qint64 readAt(qint64 offset, uchar *out, qint64 size, QString &error) override;

private:
    const QByteArray &bytes;
};

inline constexpr qint64 DEFAULT_BLOCK = qint64(1) << 20;
// How far past a nominal cut lineCuts() looks for the next line start (the byte before the cut is read
// too). PGN lines are short; a line longer than this simply joins two ranges into one.
inline constexpr qint64 CUT_WINDOW = 64 * 1024;

struct Options {
    // Ranges to cut the file into; 0 lets scanFile() choose from the file's size, its presence in the
    // page cache and the threads, and 1 asks for one sequential reader. Any other count is used as
    // given on a regular file (cuts that find no line start are dropped), for the tests and the
    // benchmark; anything else is always read by one reader.
    int ranges = 0;
    // Threads that scan ranges; 0 chooses from the machine.
    int threads = 0;
    qint64 blockSize = DEFAULT_BLOCK;
    // Read before each block when given: once true, the scan stops reading (a meaningless outcome).
    const std::atomic<bool> *stop = nullptr;
};

struct Outcome {
    std::vector<std::unique_ptr<RangeScanner>> parts; // one per range, in file order
    QList<qint64> cuts;                               // where each part starts; cuts[0] == 0
    int threads = 1;                                  // threads the scan was shared among (1: one reader)
    QString error;                                    // the system's description of a failure; null on success
    bool ok() const { return error.isNull(); }
};

// What the file is, as far as a scan goes.
//
// Changes while the scan runs: the ranges are planned on the size found at the start. The last range
// reads on to the end of the file as it finds it, so bytes appended meanwhile are read as one reader
// would read them. When a range comes up short (the file shrank), the data ends there: that range is
// finished as a file end (its last line need not have a line end) and the ranges after it are dropped
// from the outcome, so every part holds bytes that were in the file, contiguous from offset 0.
Outcome scanFile(const QString &path, const Factory &make, const Options &options = {});

// scanFile() over the bytes [begin, end) of a regular file alone, as if they were a file of their own:
// the first range begins at `begin` and the last one ends at `end` (bytes appended after it are left).
// The ranges are chosen as scanFile() chooses them for that many bytes. A file that is shorter than
// `end` ends the scan early, as in scanFile().
Outcome scanFileSpan(const QString &path, qint64 begin, qint64 end, const Factory &make, const Options &options = {});

// The ranged scan of `size` bytes of `source` (scanFile() without its choices, for the tests and the
// fuzz targets): `ranges` nominal ranges of equal size, each cut moved on to the next line start.
Outcome scanRanges(Source &source, qint64 size, const Factory &make, int ranges, int threads,
                   qint64 blockSize = DEFAULT_BLOCK, const std::atomic<bool> *stop = nullptr);

// The line starts that cut `size` bytes of `source` into at most `ranges` ranges: 0 first, then for
// each nominal cut i * size / ranges the first line start at or after it. A cut with no line start
// before the next nominal cut (or within a search window) is dropped. Empty on a read failure, with
// `error` set.
QList<qint64> lineCuts(Source &source, qint64 size, int ranges, QString &error);

// One sequential reader over a device of any kind (a pipe, a buffer), fed to `scanner` in blocks.
// Returns the device's error string on a read failure, else a null string. `stop`, when given, is read
// before each block: once true, the scan ends there unfinished (a meaningless outcome).
QString scanSequential(QIODevice &device, RangeScanner &scanner, qint64 blockSize = DEFAULT_BLOCK,
                       const std::atomic<bool> *stop = nullptr);

// The least size at which scanFile() reads in parallel (on parallel::threadBudget() threads unless
// told otherwise), and the share of the file's pages that must be in the page cache for it to do so.
inline constexpr qint64 PARALLEL_MIN_SIZE = qint64(16) << 20;
inline constexpr double PARALLEL_MIN_CACHED = 0.9;

} // namespace rangescan
