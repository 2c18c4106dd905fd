// Reading the games of a file or a device: the game scanner of each range as the ranged file scan drives
// it, the ranges' results merged in file order, and a file read once more by one reader when its ranges
// cannot be merged exactly.
#include "headtohead/gamescan.h"

#include "common/fileidentity.h"

#include <QIODevice>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace headtohead {

namespace {

// One range's game scanner as the ranged file scan drives it; its partial result waits for the merge.
class RangeGames : public rangescan::RangeScanner {
public:
    RangeGames(bool fileStart, ScanControl *control)
        : control(control)
        , scanner(fileStart)
    {
    }
    void feed(const uchar *data, qsizetype size) override
    {
        if (control) {
            if (control->stop.load(std::memory_order_relaxed)) return;
            control->scanned.fetch_add(size, std::memory_order_relaxed);
        }
        scanner.feed(reinterpret_cast<const char *>(data), size);
    }
    void finish() override { result = scanner.finish(); }

    ScanControl *control;
    GameScanner scanner;
    RangeResult result;
};

// The scanners of one scan, in file order (the ranged scan makes them so): the first one begins the file.
rangescan::Factory rangeGames(ScanControl *control = nullptr)
{
    return
        [made = std::make_shared<int>(0), control]() { return std::make_unique<RangeGames>((*made)++ == 0, control); };
}

// The parts merged in file order: each begins where the one before it ends, at a line start. Null when
// a part began inside a comment.
std::optional<ScanOutcome> outcomeOf(rangescan::Outcome outcome)
{
    if (!outcome.ok()) return ScanOutcome{Tally(), outcome.error};
    std::vector<RangeResult *> parts;
    for (std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts)
        parts.push_back(&static_cast<RangeGames &>(*part).result);
    // The pairs are joined on the threads that scanned.
    RangeResult whole = mergedInOrder(parts, outcome.threads);
    if (!whole.exact) return std::nullopt;
    return ScanOutcome{finished(std::move(whole)), QString()};
}

} // namespace

ScanOutcome scanGames(QIODevice &device, qint64 blockSize)
{
    rangescan::Outcome outcome;
    outcome.parts.push_back(rangeGames()());
    outcome.error = rangescan::scanSequential(device, *outcome.parts.front(), blockSize);
    return *outcomeOf(std::move(outcome)); // one part is always exact
}

ScanOutcome scanGamesFromFile(const QString &path, qint64 blockSize)
{
    rangescan::Options options;
    options.blockSize = blockSize;
    return scanGamesFromFile(path, options);
}

namespace {
// The ranged scan, read again by one reader when its ranges cannot be merged exactly; with `control`,
// counted there and stopped by it (a stopped scan is not read again).
ScanOutcome scanGames(const QString &path, rangescan::Options options, ScanControl *control)
{
    if (control) {
        control->scanned = 0;
        options.stop = &control->stop;
    }
    // Moved out: the outcome holds the whole pair table.
    if (std::optional<ScanOutcome> out = outcomeOf(rangescan::scanFile(path, rangeGames(control), options)))
        return std::move(*out);
    if (control && control->stop) return ScanOutcome();
    if (control) control->scanned = 0;
    options.ranges = 1;
    return *outcomeOf(rangescan::scanFile(path, rangeGames(control), options));
}
} // namespace

ScanOutcome scanGamesFromFile(const QString &path, const rangescan::Options &options)
{
    return scanGames(path, options, nullptr);
}

ScanOutcome scanGamesSettled(const QString &path)
{
    return fileidentity::settled(path, [&path] { return scanGamesFromFile(path); });
}

ScanOutcome scanGamesFromFile(const QString &path, const rangescan::Options &options, ScanControl &control)
{
    return scanGames(path, options, &control);
}

ScanOutcome scanGamesSettled(const QString &path, const rangescan::Options &options, ScanControl &control)
{
    return fileidentity::settled(path, [&] { return scanGamesFromFile(path, options, control); });
}

ScanOutcome scanGamesInRanges(rangescan::Source &source, qint64 size, int ranges, int threads, qint64 blockSize)
{
    if (std::optional<ScanOutcome> out =
            outcomeOf(rangescan::scanRanges(source, size, rangeGames(), ranges, threads, blockSize)))
        return std::move(*out);
    return *outcomeOf(rangescan::scanRanges(source, size, rangeGames(), 1, 1, blockSize));
}

RangeResult scanRange(QByteArrayView bytes, qint64 blockSize, bool fileStart)
{
    blockSize = std::max<qint64>(blockSize, 1);
    GameScanner scanner(fileStart);
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(blockSize))
        scanner.feed(bytes.data() + at, std::min<qsizetype>(qsizetype(blockSize), bytes.size() - at));
    return scanner.finish();
}

} // namespace headtohead
