// Reading a growing PGN: the whole file read up to its last line start that more bytes cannot change, the
// rest read as a range of its own and counted on top, and what was counted on top taken out again when
// the next read goes on from that line start with the bytes appended.
#include "headtohead/tailscan.h"

#include "common/byteshash.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace headtohead {

namespace {

// One range's game scanner, counting the bytes it was fed (a span that came up short was cut by a
// file that shrank).
class SpanGames : public rangescan::RangeScanner {
public:
    SpanGames(bool fileStart, bool inComment, ScanControl &control)
        : control(control)
        , scanner(fileStart, inComment)
    {
    }
    void feed(const uchar *data, qsizetype size) override
    {
        if (control.stop.load(std::memory_order_relaxed)) return;
        control.scanned.fetch_add(size, std::memory_order_relaxed);
        bytes += size;
        scanner.feed(reinterpret_cast<const char *>(data), size);
    }
    void finish() override { result = scanner.finish(); }

    ScanControl &control;
    GameScanner scanner;
    RangeResult result;
    qint64 bytes = 0;
};

struct SpanRead {
    RangeResult result;
    QString error;
    bool complete = true; // every byte of the span was read
};

// The games of [begin, end) merged in file order, read again by one reader when a range began inside a
// comment. The first range begins the file when `fileStart`, inside a comment when `inComment`.
SpanRead scanSpan(const QString &path, qint64 begin, qint64 end, bool fileStart, bool inComment,
                  rangescan::Options options, ScanControl &control)
{
    SpanRead out;
    if (end <= begin) return out;
    options.stop = &control.stop;
    for (;;) {
        const rangescan::Factory make = [made = std::make_shared<int>(0), fileStart, inComment, &control]() {
            const bool first = (*made)++ == 0;
            return std::make_unique<SpanGames>(first && fileStart, first && inComment, control);
        };
        rangescan::Outcome outcome = rangescan::scanFileSpan(path, begin, end, make, options);
        if (!outcome.ok()) {
            out.error = outcome.error;
            return out;
        }
        if (control.stop) return out;
        std::vector<RangeResult *> parts;
        qint64 bytes = 0;
        for (std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts) {
            auto &games = static_cast<SpanGames &>(*part);
            parts.push_back(&games.result);
            bytes += games.bytes;
        }
        RangeResult whole = mergedInOrder(parts, outcome.threads);
        if (whole.exact || options.ranges == 1) {
            joinEndings(whole);
            out.result = std::move(whole);
            out.complete = bytes == end - begin;
            return out;
        }
        control.scanned = 0;
        options.ranges = 1;
    }
}

// Reads [at, at + size) of `file` into `out`; false on a failure or a short read.
bool readAt(QFile &file, qint64 at, qint64 size, QByteArray &out)
{
    out.resize(qsizetype(size));
    if (!file.seek(at)) return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(out.data() + done, size - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The last line start in (from, size] of `file`, or `from` when there is none; -1 on a read failure or
// once `stop` is set (a file with few line ends is read back a long way). A CR at the very end may be the
// first half of a CR LF pair: the line start is before its line.
qint64 lastLineStart(QFile &file, qint64 from, qint64 size, const std::atomic<bool> &stop)
{
    QByteArray chunk;
    qint64 end = size;
    // The byte after the chunk read before, to tell a lone CR from a pair; -1 at the end of the file.
    int next = -1;
    while (end > from) {
        if (stop.load(std::memory_order_relaxed)) return -1;
        const qint64 begin = std::max(from, end - HeldScan::CHECKED_BLOCK);
        if (!readAt(file, begin, end - begin, chunk)) return -1;
        for (qint64 k = end - begin - 1; k >= 0; --k) {
            const char c = chunk.at(qsizetype(k));
            if (c == '\n') return begin + k + 1;
            if (c == '\r' && next != -1 && next != '\n') return begin + k + 1;
            next = uchar(c);
        }
        end = begin;
    }
    return from;
}

// The hashes of the blocks that tell whether the bytes before `resume` are still the ones read.
bool blockHashes(QFile &file, qint64 resume, quint64 &first, quint64 &last)
{
    QByteArray bytes;
    if (!readAt(file, 0, std::min(resume, HeldScan::CHECKED_BLOCK), bytes)) return false;
    first = byteshash::of(bytes.constData(), size_t(bytes.size()));
    const qint64 from = std::max<qint64>(0, resume - HeldScan::CHECKED_BLOCK);
    if (!readAt(file, from, resume - from, bytes)) return false;
    last = byteshash::of(bytes.constData(), size_t(bytes.size()));
    return true;
}

ReadKind kindOfRead(const HeldScan *held, const fileidentity::Identity &now, QFile &file)
{
    if (!held || held->resume < 0) return ReadKind::Whole;
    if (now.device != held->identity.device || now.inode != held->identity.inode) return ReadKind::Replaced;
    if (now.size < held->identity.size) return ReadKind::Truncated;
    // Nothing appended, yet written to: an edit in place, which the checked blocks may not see.
    if (now.size == held->identity.size && now.modifiedNs != held->identity.modifiedNs) return ReadKind::Rewritten;
    quint64 first = 0, last = 0;
    if (!blockHashes(file, held->resume, first, last) || first != held->firstHash || last != held->lastHash)
        return ReadKind::Rewritten;
    return ReadKind::Tail;
}

int mappedId(int id, const std::vector<int> &ids) { return id >= 0 ? ids[size_t(id)] : id; }

// A result that begins with `open` being read, as a range merged after the bytes before it would leave
// it: its names only the open game's, taken from `names`.
RangeResult openAfter(const Tally &names, const GameTags &open)
{
    RangeResult seed;
    seed.read = seed.moved = seed.started = true;
    seed.last = open;
    if (open.white >= 0) seed.last.white = seed.tally.idOf(names.rawNames().at(open.white));
    if (open.black >= 0) seed.last.black = seed.tally.idOf(names.rawNames().at(open.black));
    return seed;
}

void subtract(EngineEndings &from, const EngineEndings &part)
{
    for (size_t c = 0; c < from.counts.size(); ++c) from.counts[c] -= part.counts[c];
    from.games -= part.games;
    from.normal -= part.normal;
    from.moves -= part.moves;
    from.timed -= part.timed;
}

// `games` as they were at the resume point of `held`: what was counted after it taken out. The records
// that the suffix added are the last ones, in a chunk of their own as a rule: it is let go of, the
// chunks before it stay shared with `held`.
void takeSuffixOut(Tally &games, const HeldScan &held)
{
    const Tally &suffix = held.suffix;
    const std::vector<int> &ids = held.suffixIds;
    games.counted -= suffix.counted;
    games.leftOut -= suffix.leftOut;
    games.longLines -= suffix.longLines;
    for (auto it = suffix.pairs().cbegin(); it != suffix.pairs().cend(); ++it)
        games.takeScore(ids[size_t(it.key() >> 32)], ids[size_t(it.key() & 0xFFFFFFFFu)], it.value());
    EndingTally &endings = games.endings;
    const EndingTally &later = suffix.endings;
    endings.games -= later.games;
    for (size_t i = 0; i < later.engines.size(); ++i) subtract(endings.engines[size_t(ids[i])], later.engines[i]);
    endings.engines.resize(std::min(endings.engines.size(), held.enginesAtResume));
    endings.dropLast(later.ended().size(), later.openings().size());
    games.keepNames(held.namesAtResume);
}

FollowRead readOnce(const QString &path, const std::shared_ptr<const HeldScan> &held, const rangescan::Options &options,
                    ScanControl &control)
{
    FollowRead out;
    control.scanned = 0;
    const fileidentity::Identity now = fileidentity::of(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    out.kind = kindOfRead(held.get(), now, file);
    const bool tail = out.kind == ReadKind::Tail;
    const qint64 begin = tail ? held->resume : 0;
    const qint64 size = now.size;
    const qint64 resume = lastLineStart(file, begin, size, control.stop);
    if (control.stop) return FollowRead();
    if (resume < 0) {
        out.error = file.errorString();
        return out;
    }

    // The bytes up to the new resume point, after the games held up to the old one.
    SpanRead upTo = scanSpan(path, begin, resume, begin == 0, tail && held->inComment, options, control);
    if (control.stop) return FollowRead();
    if (!upTo.error.isNull()) {
        out.error = upTo.error;
        return out;
    }
    // The games that ended after the old resume point (by ids of their own) and the game open at the new
    // one; a whole read settles the file's start at once.
    Tally games;
    Tally ended;
    GameTags open;
    bool inComment = false;
    if (tail) {
        inComment = upTo.result.isEmpty() ? held->inComment : upTo.result.inComment;
        RangeResult after = merged(openAfter(*held->games, held->open), upTo.result);
        upTo.result = RangeResult();
        ended = std::move(after.tally);
        ended.longLines += after.longLines;
        open = std::move(after.last);
    } else {
        inComment = upTo.result.inComment;
        games = settledAt(std::move(upTo.result), open);
    }

    // The rest, at most a line that more bytes may still change: counted on top, to be taken out again.
    SpanRead rest = scanSpan(path, resume, size, resume == 0, inComment, options, control);
    if (control.stop) return FollowRead();
    if (!rest.error.isNull()) {
        out.error = rest.error;
        return out;
    }
    auto state = std::make_shared<HeldScan>();
    const Tally &openNames = tail ? ended : games;
    state->suffix = finished(merged(openAfter(openNames, open), rest.result));
    // The suffix goes after the games that ended, a copy in chunks of its own: the state keeps it.
    const int endedNames = int(ended.names().size());
    const size_t endedEngines = ended.endings.engines.size();
    const std::vector<int> suffixInEnded = ended.absorb(state->suffix);
    ended.endings.absorb(state->suffix.endings, suffixInEnded);
    if (tail) {
        // The held records' chunks shared, not copied: the new games come in chunks of their own.
        games = *held->games;
        takeSuffixOut(games, *held);
    } else {
        // The open game's names, as openAfter() took them.
        if (open.white >= 0) open.white = ended.idOf(games.rawNames().at(open.white));
        if (open.black >= 0) open.black = ended.idOf(games.rawNames().at(open.black));
    }
    state->namesAtResume = int(games.names().size());
    state->enginesAtResume = games.endings.engines.size();
    const std::vector<int> ids = games.absorb(ended);
    games.endings.absorb(std::move(ended.endings), ids);
    games.endings.compact();
    for (int i = 0; i < endedNames; ++i) state->namesAtResume = std::max(state->namesAtResume, ids[size_t(i)] + 1);
    for (size_t i = 0; i < endedEngines; ++i)
        state->enginesAtResume = std::max(state->enginesAtResume, size_t(ids[i]) + 1);
    for (const int id : suffixInEnded) state->suffixIds.push_back(ids[size_t(id)]);
    open.white = mappedId(open.white, ids);
    open.black = mappedId(open.black, ids);

    state->tailReads = tail ? held->tailReads + 1 : 0;
    state->identity = now;
    state->inComment = inComment;
    state->open = std::move(open);
    state->games = std::make_shared<const Tally>(std::move(games));
    if (upTo.complete && rest.complete && blockHashes(file, resume, state->firstHash, state->lastHash))
        state->resume = resume;
    out.held = std::move(state);
    return out;
}

} // namespace

FollowRead readFollowing(const QString &path, const std::shared_ptr<const HeldScan> &held,
                         const rangescan::Options &options, ScanControl &control)
{
    FollowRead read = fileidentity::settled(path, [&] { return readOnce(path, held, options, control); });
    if (control.stop) return FollowRead();
    if (read.changing && read.held && read.held->resume >= 0) {
        // Read while it changed: which bytes the tally holds cannot be told.
        auto unheld = std::make_shared<HeldScan>(*read.held);
        unheld->resume = -1;
        read.held = std::move(unheld);
    }
    return read;
}

FollowRead readFollowing(const QString &path, const std::shared_ptr<const HeldScan> &held,
                         const rangescan::Options &options)
{
    ScanControl control;
    return readFollowing(path, held, options, control);
}

} // namespace headtohead
