// The ranged file scan: cuts at line starts, the ranges taken in turn by the threads of one fork-join, and
// the choice between it and one sequential reader.
//
// From the page cache one reader is bound by the CPU, so ranges on several threads read a large file
// faster; on a small one the cuts and the hand-overs cost more than they gain, hence the least size. A
// file that is not in the page cache is read by one sequential reader: ranges read far apart make a disk
// seek, and lose to one reader except on very large files served from a cache of the host's.
#include "common/rangescan.h"

#include "common/parallel.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rangescan {

namespace {

// The least size of a range when scanFile() chooses the count: smaller ranges cost more in cuts
// and thread hand-overs than they gain in balance.
constexpr qint64 MIN_RANGE = qint64(4) << 20;

// Reads [offset, offset + size) as far as the source goes; the count read, or -1.
qint64 readFully(Source &source, qint64 offset, uchar *out, qint64 size, QString &error)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = source.readAt(offset + done, out + done, size - done, error);
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

// The first line start at or after `from` (> 0), or -1 when the window holds none. A line start is
// the byte after an LF, after a CR LF pair, or after a lone CR; the byte before `from` is read too,
// so that `from` itself can be one.
qint64 lineStartFrom(Source &source, qint64 from, qint64 size, QString &error)
{
    const qint64 begin = from - 1;
    const qint64 want = std::min(size, begin + CUT_WINDOW + 1) - begin;
    QByteArray window(qsizetype(want), Qt::Uninitialized);
    uchar *w = reinterpret_cast<uchar *>(window.data());
    const qint64 got = readFully(source, begin, w, want, error);
    if (got < 0) return -2;
    for (qint64 k = 0; k < got; ++k) {
        if (w[k] == '\n') return begin + k + 1;
        if (w[k] == '\r') {
            // A CR at the window's end cannot tell a pair from a lone CR: no cut here.
            if (k + 1 == got) return -1;
            return begin + k + (w[k + 1] == '\n' ? 2 : 1);
        }
    }
    return -1;
}

#ifdef Q_OS_UNIX
class FileSource : public Source {
public:
    explicit FileSource(int fd)
        : fd(fd)
    {
    }
    qint64 readAt(qint64 offset, uchar *out, qint64 size, QString &error) override
    {
        for (;;) {
            const ssize_t n = ::pread(fd, out, size_t(size), off_t(offset));
            if (n >= 0) return qint64(n);
            if (errno == EINTR) continue;
            error = qt_error_string(errno);
            return -1;
        }
    }

private:
    int fd;
};

// The share of the file's pages that sit in the page cache, asked without reading them (mapping the
// file touches no page). A sample of pages spread over the file is enough to tell a cached file from
// one that is not, and asking for every page of a large file would cost a good part of the scan.
// 0 when it cannot be told, so that the sequential reader is chosen.
double cachedShare(int fd, qint64 size)
{
    if (size <= 0) return 0;
    void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return 0;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const qint64 pages = (size + page - 1) / page;
    const qint64 samples = std::min<qint64>(pages, 256);
    qint64 in = 0, asked = 0;
    for (qint64 k = 0; k < samples; ++k) {
        unsigned char resident = 0;
        const qint64 at = (pages * k / samples) * page;
        if (::mincore(static_cast<char *>(map) + at, size_t(page), &resident) != 0) break;
        in += resident & 1;
        ++asked;
    }
    ::munmap(map, size_t(size));
    return asked == samples ? double(in) / double(samples) : 0;
}
#endif

struct RangeRun {
    qint64 begin = 0;
    qint64 end = 0; // planned; the last range reads on past it to the file's end
    bool last = false;
    bool cameShort = false;
    QString error;
};

} // namespace

QList<qint64> lineCuts(Source &source, qint64 size, int ranges, QString &error)
{
    QList<qint64> cuts{0};
    for (int i = 1; i < ranges; ++i) {
        const qint64 nominal = qint64(double(size) * i / ranges);
        if (nominal <= cuts.last()) continue;
        const qint64 cut = lineStartFrom(source, nominal, size, error);
        if (cut == -2) return {};
        if (cut > cuts.last() && cut < size) cuts.append(cut);
    }
    return cuts;
}

Outcome scanRanges(Source &source, qint64 size, const Factory &make, int ranges, int threads, qint64 blockSize,
                   const std::atomic<bool> *stop)
{
    Outcome outcome;
    blockSize = std::max<qint64>(blockSize, 1);
    const QList<qint64> cuts = lineCuts(source, size, std::max(ranges, 1), outcome.error);
    if (!outcome.ok()) return outcome;

    const int count = int(cuts.size());
    std::vector<RangeRun> runs(static_cast<size_t>(count));
    std::vector<std::unique_ptr<RangeScanner>> parts;
    for (int i = 0; i < count; ++i) {
        runs[size_t(i)].begin = cuts.at(i);
        runs[size_t(i)].end = i + 1 < count ? cuts.at(i + 1) : size;
        runs[size_t(i)].last = i + 1 == count;
        parts.push_back(make());
    }

    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        std::unique_ptr<uchar[]> buffer(new uchar[size_t(blockSize)]);
        for (int i = next++; i < count && !failed; i = next++) {
            RangeRun &run = runs[size_t(i)];
            RangeScanner &scanner = *parts[size_t(i)];
            qint64 at = run.begin;
            while (!failed && !(stop && *stop)) {
                const qint64 want = run.last ? blockSize : std::min(blockSize, run.end - at);
                if (want <= 0) break;
                const qint64 n = source.readAt(at, buffer.get(), want, run.error);
                if (n < 0) {
                    failed = true;
                    break;
                }
                if (n == 0) break;
                scanner.feed(buffer.get(), qsizetype(n));
                at += n;
            }
            run.cameShort = at < run.end;
            scanner.finish();
        }
    };
    outcome.threads = std::clamp(threads, 1, count);
    parallel::join(outcome.threads, work);

    if (failed) {
        // Ranges stopped by the failure came up short without being short: report the failure (the
        // first in file order) and no names.
        for (const RangeRun &run : runs) {
            if (!run.error.isNull()) {
                outcome.error = run.error;
                break;
            }
        }
        return outcome;
    }
    for (int i = 0; i < count; ++i) {
        outcome.parts.push_back(std::move(parts[size_t(i)]));
        outcome.cuts.append(runs[size_t(i)].begin);
        if (runs[size_t(i)].cameShort) break;
    }
    return outcome;
}

QString scanSequential(QIODevice &device, RangeScanner &scanner, qint64 blockSize, const std::atomic<bool> *stop)
{
    blockSize = std::max<qint64>(blockSize, 1);
    QByteArray buffer(qsizetype(blockSize), Qt::Uninitialized);
    for (;;) {
        if (stop && *stop) return QString();
        const qint64 n = device.read(buffer.data(), blockSize);
        if (n < 0) return device.errorString();
        if (n == 0) {
            if (device.isSequential() && !device.atEnd() && device.waitForReadyRead(-1)) continue;
            break;
        }
        scanner.feed(reinterpret_cast<const uchar *>(buffer.constData()), qsizetype(n));
    }
    scanner.finish();
    return QString();
}

Outcome scanFile(const QString &path, const Factory &make, const Options &options)
{
    Outcome outcome;
    QFile file(path);
    // Unbuffered: the blocks go straight from the file into the scan's buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        outcome.error = file.errorString();
        return outcome;
    }
    const int threads = options.threads > 0 ? options.threads : parallel::threadBudget();
#ifdef Q_OS_UNIX
    struct stat st;
    const int fd = file.handle();
    // Only a regular file has a size to cut and can be read at any offset; a FIFO or a device is read
    // as it comes.
    const bool mayCut = options.ranges > 1 || (options.ranges == 0 && threads > 1);
    if (mayCut && fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const qint64 size = qint64(st.st_size);
        int ranges = options.ranges;
        if (ranges == 0 && size >= PARALLEL_MIN_SIZE && cachedShare(fd, size) >= PARALLEL_MIN_CACHED)
            ranges = int(std::clamp<qint64>(size / MIN_RANGE, 1, qint64(threads) * 4));
        if (ranges > 1) {
            FileSource source(fd);
            return scanRanges(source, size, make, ranges, threads, options.blockSize, options.stop);
        }
    }
#endif
    outcome.parts.push_back(make());
    outcome.cuts = {0};
    outcome.error = scanSequential(file, *outcome.parts.front(), options.blockSize, options.stop);
    if (!outcome.ok()) outcome.parts.clear();
    return outcome;
}

namespace {
// The bytes [begin, end) of a file as a source of their own, read by offset; elsewhere than on Unix,
// one read at a time.
class SpanSource : public Source {
public:
    SpanSource(QFile &file, qint64 begin, qint64 end)
        : file(file)
        , begin(begin)
        , end(end)
    {
    }
    qint64 readAt(qint64 offset, uchar *out, qint64 size, QString &error) override
    {
        size = std::min(size, end - begin - offset);
        if (size <= 0) return 0;
#ifdef Q_OS_UNIX
        FileSource whole(file.handle());
        return whole.readAt(begin + offset, out, size, error);
#else
        const std::lock_guard<std::mutex> lock(mutex);
        if (!file.seek(begin + offset)) {
            error = file.errorString();
            return -1;
        }
        const qint64 n = file.read(reinterpret_cast<char *>(out), size);
        if (n < 0) error = file.errorString();
        return n;
#endif
    }

private:
    QFile &file;
    qint64 begin;
    qint64 end;
#ifndef Q_OS_UNIX
    std::mutex mutex;
#endif
};
} // namespace

Outcome scanFileSpan(const QString &path, qint64 begin, qint64 end, const Factory &make, const Options &options)
{
    Outcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        outcome.error = file.errorString();
        return outcome;
    }
    const qint64 size = std::max<qint64>(end - begin, 0);
    const int threads = options.threads > 0 ? options.threads : parallel::threadBudget();
    int ranges = options.ranges > 0 ? options.ranges : 1;
#ifdef Q_OS_UNIX
    if (options.ranges == 0 && threads > 1 && size >= PARALLEL_MIN_SIZE &&
        cachedShare(file.handle(), begin + size) >= PARALLEL_MIN_CACHED)
        ranges = int(std::clamp<qint64>(size / MIN_RANGE, 1, qint64(threads) * 4));
#endif
    SpanSource source(file, begin, begin + size);
    return scanRanges(source, size, make, ranges, ranges > 1 ? threads : 1, options.blockSize, options.stop);
}

qint64 MemorySource::readAt(qint64 offset, uchar *out, qint64 size, QString &)
{
    if (offset >= bytes.size()) return 0;
    const qint64 n = std::min(size, bytes.size() - offset);
    std::memcpy(out, bytes.constData() + offset, size_t(n));
    return n;
}

} // namespace rangescan
