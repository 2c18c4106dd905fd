// The game scan: the shared line loop, each line judged on its bytes by the game rule, only engine names
// decoded (once per distinct spelling); run over ranges of a file in parallel where that pays, the
// ranges' results merged in file order.
#include "headtohead/gamescan.h"

#include "common/fileidentity.h"
#include "common/parallel.h"
#include "common/textfile.h"
#include "pgn/lineloop.h"
#include "pgn/pgnbytes.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace headtohead {

// --- PairTable ------------------------------------------------------------------------------------

Score &PairTable::operator[](quint64 key)
{
    // Kept at most half full, so a probe ends after a slot or two.
    if (2 * (used + 1) > qsizetype(cells.size())) grow();
    const size_t mask = cells.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask) {
        Slot &slot = cells[i];
        if (slot.key == key) return slot.score;
        if (slot.key == EMPTY) {
            slot.key = key;
            ++used;
            return slot.score;
        }
    }
}

const Score *PairTable::find(quint64 key) const
{
    if (cells.empty()) return nullptr;
    const size_t mask = cells.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask) {
        const Slot &slot = cells[i];
        if (slot.key == key) return &slot.score;
        if (slot.key == EMPTY) return nullptr;
    }
}

PairTable PairTable::joined(const std::vector<Source> &sources, int threads)
{
    qsizetype total = 0;
    for (const Source &source : sources) total += source.table->size();
    PairTable out;
    const auto keyOf = [](const Source &source, quint64 key) {
        if (!source.map) return key;
        const std::vector<int> &map = *source.map;
        return Tally::pairKey(map[size_t(key >> 32)], map[size_t(key & 0xFFFFFFFFu)]);
    };
    // Stretches of at least 4,096 slots, up to 256 of them (more than threads, so that they even out).
    const size_t capacity = capacityFor(0, total);
    const int capacityBits = 64 - shiftFor(capacity);
    const int stretchBits = std::clamp(capacityBits - 12, 0, 8);
    if (threads <= 1 || stretchBits < 3) {
        out.reserve(total);
        for (const Source &source : sources) {
            const PairTable &table = *source.table;
            for (const Slot &slot : table.cells)
                if (slot.key != EMPTY) out[keyOf(source, slot.key)] += slot.score;
        }
        return out;
    }
    out.cells = Cells::unwritten(capacity);
    out.shift = shiftFor(capacity);
    const size_t stretches = size_t(1) << stretchBits;
    const size_t stretchSize = out.cells.size() >> stretchBits;
    const auto stretchOf = [&](quint64 key) { return out.home(key) >> (capacityBits - stretchBits); };

    // Each source's pairs, their keys turned, sorted by stretch (counted, then placed).
    struct Sorted {
        std::vector<Slot> keyed;
        std::vector<size_t> from; // slots of stretch s: [from[s], from[s + 1])
    };
    std::vector<Sorted> sorted(sources.size());
    const auto inParallel = [threads](size_t count, const std::function<void(size_t)> &work) {
        parallel::forEach(count, threads, work);
    };
    inParallel(sources.size(), [&](size_t i) {
        const Source &source = sources[i];
        Sorted &mine = sorted[i];
        mine.from.assign(stretches + 1, 0);
        for (const Slot &slot : source.table->cells)
            if (slot.key != EMPTY) ++mine.from[stretchOf(keyOf(source, slot.key)) + 1];
        for (size_t s = 0; s < stretches; ++s) mine.from[s + 1] += mine.from[s];
        std::vector<size_t> at(mine.from.begin(), mine.from.end() - 1);
        mine.keyed.resize(size_t(source.table->size()));
        for (const Slot &slot : source.table->cells) {
            if (slot.key == EMPTY) continue;
            const quint64 key = keyOf(source, slot.key);
            mine.keyed[at[stretchOf(key)]++] = Slot{key, slot.score};
        }
    });
    // Each stretch filled by one thread, the sources in order.
    std::vector<std::vector<Slot>> spilled(stretches);
    std::vector<qsizetype> placed(stretches, 0);
    inParallel(stretches, [&](size_t s) {
        Slot *const cells = out.cells.data();
        const size_t end = (s + 1) * stretchSize;
        std::uninitialized_fill(cells + s * stretchSize, cells + end, Slot{EMPTY, Score()});
        for (const Sorted &source : sorted) {
            for (size_t k = source.from[s]; k < source.from[s + 1]; ++k) {
                const Slot &slot = source.keyed[k];
                size_t i = out.home(slot.key);
                for (; i < end; ++i) {
                    if (cells[i].key == slot.key) {
                        cells[i].score += slot.score;
                        break;
                    }
                    if (cells[i].key == EMPTY) {
                        cells[i] = slot;
                        ++placed[s];
                        break;
                    }
                }
                if (i == end) spilled[s].push_back(slot);
            }
        }
    });
    for (qsizetype n : placed) out.used += n;
    // A spilled key probes on into the next stretches, now filled: none of them holds it yet, and the
    // slots before its place stay taken, as one insertion after the other leaves them.
    for (const std::vector<Slot> &stretch : spilled)
        for (const Slot &slot : stretch) out[slot.key] += slot.score;
    return out;
}

size_t PairTable::capacityFor(size_t current, qsizetype count)
{
    size_t capacity = std::max<size_t>(current, 64);
    while (qsizetype(capacity) < 2 * count) capacity *= 2;
    return capacity;
}

int PairTable::shiftFor(size_t capacity) { return 64 - int(std::log2(double(capacity)) + 0.5); }

void PairTable::reserve(qsizetype count)
{
    const size_t capacity = capacityFor(cells.size(), count);
    if (capacity != cells.size()) rehash(capacity);
}

void PairTable::rehash(size_t capacity)
{
    Cells old = std::move(cells);
    shift = shiftFor(capacity);
    cells = Cells(capacity);
    const size_t mask = capacity - 1;
    for (const Slot &slot : old) {
        if (slot.key == EMPTY) continue;
        size_t i = home(slot.key);
        while (cells[i].key != EMPTY) i = (i + 1) & mask;
        cells[i] = slot;
    }
}

PairTable::Cells::Cells(size_t size)
    : Cells(unwritten(size))
{
    std::uninitialized_fill_n(first, size, Slot{EMPTY, Score()});
}

PairTable::Cells PairTable::Cells::unwritten(size_t size)
{
    Cells cells;
    if (size > 0) cells.first = std::allocator<Slot>().allocate(size);
    cells.count = size;
    return cells;
}

PairTable::Cells::Cells(const Cells &other)
    : Cells(unwritten(other.count))
{
    std::uninitialized_copy_n(other.first, other.count, first);
}

PairTable::Cells::Cells(Cells &&other) noexcept
    : first(std::exchange(other.first, nullptr))
    , count(std::exchange(other.count, 0))
{
}

PairTable::Cells &PairTable::Cells::operator=(Cells other) noexcept
{
    std::swap(first, other.first);
    std::swap(count, other.count);
    return *this;
}

// Slots need no destruction: Score holds plain numbers.
PairTable::Cells::~Cells()
{
    static_assert(std::is_trivially_destructible_v<Slot> && std::is_trivially_copyable_v<Slot>);
    if (first) std::allocator<Slot>().deallocate(first, count);
}

// --- Names -------------------------------------------------------------------------------------------

QString engineName(QByteArrayView raw)
{
    // An ASCII byte after the name: decoding stops there, so a sequence cut at the name's end becomes
    // U+FFFD, as in a decoded line.
    return textfile::decodeUtf8(QByteArray(raw.data(), raw.size()) + '"').chopped(1).trimmed();
}

// --- Tally -------------------------------------------------------------------------------------------

quint32 Tally::nameHash(const char *bytes, size_t size)
{
    // Eight bytes at a time, each word mixed by a multiply; the tail read as a shorter word.
    quint64 h = 0x9E3779B97F4A7C15ull ^ size;
    const auto mix = [&h](quint64 word) {
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, 8);
        mix(word);
    }
    if (at < size) {
        quint64 word = 0;
        std::memcpy(&word, bytes + at, size - at);
        mix(word);
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return quint32(h >> 32);
}

void Tally::placeName(quint32 hash, int id)
{
    const size_t mask = ids.size() - 1;
    size_t i = hash & mask;
    while (ids[i].id >= 0) i = (i + 1) & mask;
    ids[i] = NameCell{hash, id};
}

int Tally::idOf(QByteArrayView raw)
{
    const quint32 hash = nameHash(raw.data(), size_t(raw.size()));
    if (!ids.empty()) {
        const size_t mask = ids.size() - 1;
        for (size_t i = hash & mask; ids[i].id >= 0; i = (i + 1) & mask) {
            if (ids[i].hash != hash) continue;
            const QByteArray &known = engineBytes.at(ids[i].id);
            if (known.size() == raw.size() && std::memcmp(known.constData(), raw.data(), size_t(raw.size())) == 0)
                return ids[i].id;
        }
    }
    const int id = int(engineNames.size());
    const QByteArray bytes(raw.data(), raw.size());
    engineNames.append(engineName(bytes));
    engineBytes.append(bytes);
    hashes.push_back(hash);
    if (2 * hashes.size() > ids.size()) {
        ids.assign(std::max<size_t>(64, ids.size() * 2), NameCell{0, -1});
        for (size_t known = 0; known < hashes.size(); ++known) placeName(hashes[known], int(known));
    } else {
        placeName(hash, id);
    }
    return id;
}

void Tally::addScore(int white, int black, const Score &score) { pairScores[pairKey(white, black)] += score; }

std::vector<int> Tally::absorb(const Tally &other)
{
    const std::vector<int> map = absorbNames(other);
    pairScores.reserve(pairScores.size() + other.pairScores.size());
    for (auto it = other.pairScores.cbegin(); it != other.pairScores.cend(); ++it)
        addScore(map[size_t(it.key() >> 32)], map[size_t(it.key() & 0xFFFFFFFFu)], it.value());
    return map;
}

std::vector<int> Tally::absorbNames(const Tally &other)
{
    std::vector<int> map;
    map.reserve(size_t(other.engineBytes.size()));
    for (const QByteArray &name : other.engineBytes) map.push_back(idOf(name));
    counted += other.counted;
    leftOut += other.leftOut;
    longLines += other.longLines;
    return map;
}

void Tally::absorbPairs(const std::vector<std::pair<const Tally *, std::vector<int>>> &others, int threads)
{
    if (others.empty()) return;
    std::vector<PairTable::Source> sources{{&pairScores, nullptr}};
    for (const auto &[other, map] : others) sources.push_back({&other->pairScores, &map});
    pairScores = PairTable::joined(sources, threads);
}

bool Tally::sameGames(const Tally &other) const
{
    if (counted != other.counted || leftOut != other.leftOut || longLines != other.longLines) return false;
    if (QSet<QByteArray>(engineBytes.cbegin(), engineBytes.cend()) !=
        QSet<QByteArray>(other.engineBytes.cbegin(), other.engineBytes.cend()))
        return false;
    const auto byName = [](const Tally &t) {
        QHash<QPair<QByteArray, QByteArray>, Score> scores;
        for (auto it = t.pairScores.cbegin(); it != t.pairScores.cend(); ++it)
            scores[{t.engineBytes.at(qsizetype(it.key() >> 32)),
                    t.engineBytes.at(qsizetype(it.key() & 0xFFFFFFFFu))}] += it.value();
        return scores;
    };
    const auto mine = byName(*this);
    const auto theirs = byName(other);
    if (mine.size() != theirs.size()) return false;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        const auto found = theirs.constFind(it.key());
        if (found == theirs.cend() || !(*found == it.value())) return false;
    }
    return true;
}

// --- the games of one range ------------------------------------------------------------------------

namespace {

quint64 seenBit(std::string_view tag) { return quint64(1) << ((tag.size() * 7 + uchar(tag.back())) & 63); }

} // namespace

bool GameTags::saw(std::string_view tag) const
{
    if (!(seenBits & seenBit(tag))) return false;
    std::size_t from = 0;
    while (from < seen.size()) {
        const std::size_t end = seen.find(' ', from);
        if (std::string_view(seen).substr(from, end - from) == tag) return true;
        from = end + 1;
    }
    return false;
}

void GameTags::add(std::string_view tag, TagLine::Kind kind, int value)
{
    seen.append(tag);
    seen.push_back(' ');
    seenBits |= seenBit(tag);
    afterMoves = false;
    switch (kind) {
    case TagLine::Kind::White: white = value; break;
    case TagLine::Kind::Black: black = value; break;
    case TagLine::Kind::Result: result = Result(value); break;
    case TagLine::Kind::Other: break;
    }
}

void GameTags::reset()
{
    white = black = NO_NAME;
    result = Result::Absent;
    afterMoves = false;
    seen.clear();
    seenBits = 0;
}

namespace {

bool decided(Result r) { return r == Result::WhiteWins || r == Result::Draw || r == Result::BlackWins; }

// Ends `game`: a game that has a tag counts, rated or left out.
void countGame(Tally &tally, const GameTags &game)
{
    if (!game.any()) return;
    if (game.white < 0 || game.black < 0 || !decided(game.result) || game.white == game.black) {
        ++tally.leftOut;
        return;
    }
    ++tally.counted;
    Score score;
    if (game.result == Result::WhiteWins)
        score.wins = 1;
    else if (game.result == Result::Draw)
        score.draws = 1;
    else
        score.losses = 1;
    tally.addScore(game.white, game.black, score);
}

int remappedId(int id, const std::vector<int> &map) { return id >= 0 ? map[size_t(id)] : id; }

TagLine remapped(TagLine tag, const std::vector<int> &map)
{
    if (tag.kind == TagLine::Kind::White || tag.kind == TagLine::Kind::Black) tag.value = remappedId(tag.value, map);
    return tag;
}

GameTags remapped(GameTags game, const std::vector<int> &map)
{
    game.white = remappedId(game.white, map);
    game.black = remappedId(game.black, map);
    return game;
}

// A tag line read into `game`, the game before it counted when the line opens a new one.
void tagInto(GameTags &game, Tally &tally, std::string_view name, TagLine::Kind kind, int value)
{
    if (game.afterMoves || game.saw(name)) {
        countGame(tally, game);
        game.reset();
    }
    game.add(name, kind, value);
}

// A tag line read at the end of `r`.
void tagLine(RangeResult &r, std::string_view name, TagLine::Kind kind, int value)
{
    if (!r.moved) {
        r.head.push_back(TagLine{std::string(name), kind, value});
        return;
    }
    if (!r.started) {
        // Move text came before it: the head's game ends, wherever it began.
        r.started = true;
        r.last.reset();
        r.last.add(name, kind, value);
        return;
    }
    tagInto(r.last, r.tally, name, kind, value);
}

void moveText(RangeResult &r)
{
    if (!r.moved)
        r.moved = true;
    else if (r.started)
        r.last.afterMoves = true;
}

} // namespace

namespace {
// The rest of merged() once b's names and counts are in r (`map`: b's ids there); b's pairs are left to
// the caller.
void joinAfter(RangeResult &r, const RangeResult &b, const std::vector<int> &map);
} // namespace

RangeResult merged(RangeResult a, const RangeResult &b)
{
    if (b.isEmpty()) {
        a.longLines += b.longLines;
        return a;
    }
    if (a.isEmpty()) {
        RangeResult r = b;
        r.longLines += a.longLines;
        return r;
    }
    RangeResult r = std::move(a);
    const std::vector<int> map = r.tally.absorb(b.tally);
    joinAfter(r, b, map);
    return r;
}

namespace {

void joinAfter(RangeResult &r, const RangeResult &b, const std::vector<int> &map)
{
    // b was read as if no comment were open before it.
    r.exact = r.exact && b.exact && !r.inComment;
    if (!r.moved) {
        for (const TagLine &tag : b.head) r.head.push_back(remapped(tag, map));
        r.moved = b.moved;
        r.started = b.started;
        r.last = remapped(b.last, map);
    } else {
        for (const TagLine &tag : b.head) tagLine(r, tag.name, tag.kind, remapped(tag, map).value);
        if (b.moved) {
            moveText(r);
            if (b.started) {
                // b's first game after its move text opens here: the one read so far ends.
                if (r.started) countGame(r.tally, r.last);
                r.started = true;
                r.last = remapped(b.last, map);
            }
        }
    }
    r.inComment = b.inComment;
    r.longLines += b.longLines;
}

} // namespace

Tally finished(RangeResult whole)
{
    Tally tally = std::move(whole.tally);
    GameTags game;
    for (const TagLine &tag : whole.head) tagInto(game, tally, tag.name, tag.kind, tag.value);
    if (whole.moved && whole.started) {
        countGame(tally, game);
        game = std::move(whole.last);
    }
    countGame(tally, game);
    tally.longLines += whole.longLines;
    return tally;
}

// --- the line rule on bytes ------------------------------------------------------------------------

namespace {

// Within a line (which holds no CR or LF) the ASCII blanks of every scan.
bool isBlank(uchar c) { return pgn::isAsciiBlank(c); }

bool isTagNameChar(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void trim(const uchar *&b, const uchar *&e)
{
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
}

// A tag line in the trimmed [b, e): its tag name [nb, ne) and value [vb, ve).
bool parseTag(const uchar *b, const uchar *e, const uchar *&nb, const uchar *&ne, const uchar *&vb, const uchar *&ve)
{
    if (b == e || *b != '[') return false;
    const uchar *p = b + 1;
    while (p < e && isTagNameChar(*p)) ++p;
    if (p == b + 1) return false;
    nb = b + 1;
    ne = p;
    while (p < e && isBlank(*p)) ++p;
    if (p == ne || p == e || *p != '"') return false;
    vb = p + 1;
    for (const uchar *q = vb; q + 1 < e; ++q) {
        q = static_cast<const uchar *>(std::memchr(q, '"', size_t(e - 1 - q)));
        if (!q) return false;
        if (q[1] == ']') {
            ve = q;
            return true;
        }
    }
    return false;
}

// The first '{', '}' or ';' in [p, e), or `e`: one pass for the three, 16 bytes at a time (move text
// with a comment on every move would otherwise cost a memchr for each of them per comment).
const uchar *nextCommentMark(const uchar *p, const uchar *e)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i semicolon = _mm_set1_epi8(';');
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)), _mm_cmpeq_epi8(v, semicolon));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p != e && *p != '{' && *p != '}' && *p != ';') ++p;
    return p;
}

// Whether the move text [from, e) leaves a { } comment open: a '{' opens one up to the next '}', and a
// ';' outside a comment ends the line's move text.
bool opensComment(const uchar *from, const uchar *e)
{
    const size_t size = size_t(e - from);
    if (!std::memchr(from, '{', size)) return false;
    if (!std::memchr(from, ';', size)) {
        // Without a ';' only the last '{' matters: a '}' after it closes whatever is open, and without
        // one the comment it opens (or one opened before it) stays open.
        const uchar *open = e;
        while (*--open != '{') {
        }
        return !std::memchr(open + 1, '}', size_t(e - open - 1));
    }
    bool open = false;
    for (const uchar *p = from; (p = nextCommentMark(p, e)) != e; ++p) {
        if (open) {
            open = *p != '}';
        } else if (*p == ';') {
            return false;
        } else if (*p == '{') {
            open = true;
        }
    }
    return open;
}

Result resultOf(std::string_view value)
{
    if (value == "1-0") return Result::WhiteWins;
    if (value == "0-1") return Result::BlackWins;
    if (value == "1/2-1/2") return Result::Draw;
    return Result::Other;
}

std::string_view view(const uchar *b, const uchar *e) { return {reinterpret_cast<const char *>(b), size_t(e - b)}; }

} // namespace

// --- the line rule --------------------------------------------------------------------------------

namespace {

// The game rule's reading of one line at a time (items 1 to 8), shared by every reader of games: each
// line goes to `Sink` as a tag line (tag(name, value begin, value end), the value untrimmed), as move
// text (moveText()) or not at all, and a line past pgn::MAX_LINE as longLine(). read() is called for
// every line that the rule reads (one skipped for its length is not).
template <typename Sink> struct LineRule {
    Sink &sink;
    bool firstLine;         // the range begins the file and its first line is still to come
    bool inComment = false; // inside a { } comment
    pgn::LineLoop<LineRule> lines{*this};

    LineRule(Sink &sink, bool fileStart)
        : sink(sink)
        , firstLine(fileStart)
    {
    }

    // The rule's side of the block/line loop: every line, whole.
    static constexpr bool SKIPS_MOVE_TEXT = false;
    void moveLine() {}
    void longLine()
    {
        sink.longLine();
        firstLine = false;
    }
    bool line(const uchar *b, const uchar *e, bool complete, qsizetype &, QByteArray &keep)
    {
        if (!complete) {
            if (reinterpret_cast<const char *>(b) != keep.constData())
                keep = QByteArray(reinterpret_cast<const char *>(b), e - b);
            return false;
        }
        if (e - b > pgn::MAX_LINE)
            longLine();
        else
            read(b, e);
        return true;
    }

    void read(const uchar *b, const uchar *e)
    {
        if (firstLine) {
            firstLine = false;
            if (e - b >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b += 3;
        }
        trim(b, e);
        sink.read();
        const uchar *from = b;
        if (inComment) {
            const auto *close = static_cast<const uchar *>(std::memchr(b, '}', size_t(e - b)));
            if (!close) return;
            inComment = false;
            from = close + 1;
        } else if (b == e || *b == '%') {
            return;
        } else {
            const uchar *nb, *ne, *vb, *ve;
            if (parseTag(b, e, nb, ne, vb, ve)) {
                sink.tag(view(nb, ne), vb, ve);
                return;
            }
        }
        sink.moveText();
        inComment = opensComment(from, e);
    }
};

} // namespace

// --- the scanner -----------------------------------------------------------------------------------

struct GameScanner::State {
    RangeResult out;
    LineRule<State> rule;

    explicit State(bool fileStart)
        : rule(*this, fileStart)
    {
    }

    void longLine() { ++out.longLines; }
    void read() { out.read = true; }
    void tag(std::string_view name, const uchar *vb, const uchar *ve)
    {
        TagLine::Kind kind = TagLine::Kind::Other;
        int value = NO_NAME;
        if (name == "White" || name == "Black") {
            kind = name[0] == 'W' ? TagLine::Kind::White : TagLine::Kind::Black;
            value = nameId(vb, ve);
        } else if (name == "Result") {
            kind = TagLine::Kind::Result;
            trim(vb, ve);
            value = int(resultOf(view(vb, ve)));
        }
        tagLine(out, name, kind, value);
    }
    void moveText() { headtohead::moveText(out); }
    int nameId(const uchar *b, const uchar *e);
};

int GameScanner::State::nameId(const uchar *b, const uchar *e)
{
    trim(b, e);
    if (b == e) return EMPTY_NAME;
    return out.tally.idOf(QByteArrayView(b, e - b));
}

GameScanner::GameScanner(bool fileStart)
    : state(new State(fileStart))
{
}

GameScanner::~GameScanner() { delete state; }

void GameScanner::feed(const char *data, qsizetype size)
{
    if (size > 0) state->rule.lines.feed(reinterpret_cast<const uchar *>(data), size);
}

RangeResult GameScanner::finish()
{
    state->rule.lines.finish();
    state->out.inComment = state->rule.inComment;
    return std::move(state->out);
}

// --- the games one by one --------------------------------------------------------------------------

struct GameReader::State {
    std::function<void(const RuleGame &)> onGame;
    LineRule<State> rule{*this, true};
    GameTags tags; // the tag names of the game being read, for the repeated-tag rule
    RuleGame game;
    qint64 longLines = 0;

    explicit State(std::function<void(const RuleGame &)> onGame)
        : onGame(std::move(onGame))
    {
    }

    void longLine() { ++longLines; }
    void read() {}
    void tag(std::string_view name, const uchar *vb, const uchar *ve)
    {
        if (tags.afterMoves || tags.saw(name)) end();
        tags.add(name, TagLine::Kind::Other, NO_NAME);
        trim(vb, ve);
        const QByteArray value(reinterpret_cast<const char *>(vb), ve - vb);
        if (name == "White")
            game.white = value;
        else if (name == "Black")
            game.black = value;
        else if (name == "FEN")
            game.fen = value;
        else if (name == "Result")
            game.result = resultOf(view(vb, ve));
    }
    void moveText() { tags.afterMoves = true; }
    // Ends the game being read, if it has a tag.
    void end()
    {
        if (tags.any()) onGame(game);
        tags.reset();
        game = RuleGame();
    }
};

GameReader::GameReader(std::function<void(const RuleGame &)> onGame)
    : state(new State(std::move(onGame)))
{
}

GameReader::~GameReader() { delete state; }

void GameReader::feed(const char *data, qsizetype size)
{
    if (size > 0) state->rule.lines.feed(reinterpret_cast<const uchar *>(data), size);
}

void GameReader::finish()
{
    state->rule.lines.finish();
    state->end();
}

qint64 GameReader::longLines() const { return state->longLines; }

// --- reading ---------------------------------------------------------------------------------------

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
    // As merged() one part after the other, but the pairs wait: the names and counts, the games that
    // span two parts, then every part's pairs in one table at once, on the threads that scanned.
    RangeResult whole;
    std::vector<std::pair<const Tally *, std::vector<int>>> pairs;
    for (std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts) {
        RangeResult &next = static_cast<RangeGames &>(*part).result;
        if (next.isEmpty()) {
            whole.longLines += next.longLines;
        } else if (whole.isEmpty()) {
            // Taken over rather than copied while nothing is merged yet.
            const qint64 skipped = whole.longLines;
            whole = std::move(next);
            whole.longLines += skipped;
        } else {
            std::vector<int> map = whole.tally.absorbNames(next.tally);
            joinAfter(whole, next, map);
            pairs.emplace_back(&next.tally, std::move(map));
        }
    }
    if (!whole.exact) return std::nullopt;
    whole.tally.absorbPairs(pairs, outcome.threads);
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

// --- the slow reference ----------------------------------------------------------------------------

namespace {

bool refBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

QByteArray refTrimmed(QByteArray s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && refBlank(s[b])) ++b;
    while (e > b && refBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

} // namespace

Tally referenceGames(QByteArrayView bytes)
{
    // The lines, the line ends taken apart one byte at a time.
    QList<QByteArray> lines;
    QByteArray line;
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines << line;
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines << line;

    struct Game {
        QList<QByteArray> tagNames;
        std::optional<QByteArray> white, black, result;
    };
    std::vector<Game> games;
    QList<QByteArray> roster;
    qint64 longLines = 0;
    bool moves = false, comment = false;
    static const QRegularExpression tagLine(QStringLiteral("^\\[([A-Za-z0-9_]+)[ \\t\\x0B\\x0C]+\"(.*?)\"\\]"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray raw = lines.at(n);
        if (raw.size() > pgn::MAX_LINE) {
            ++longLines;
            continue;
        }
        if (n == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
        const QByteArray text = refTrimmed(raw);
        QByteArray rest = text;
        if (comment) {
            const qsizetype close = text.indexOf('}');
            if (close < 0) continue;
            comment = false;
            rest = text.mid(close + 1);
        } else if (text.isEmpty() || text.startsWith('%')) {
            continue;
        } else {
            // Latin-1 keeps one character per byte, so the pattern sees the bytes themselves.
            const QRegularExpressionMatch m = tagLine.match(QString::fromLatin1(text));
            if (m.hasMatch()) {
                const QByteArray name = m.captured(1).toLatin1();
                const QByteArray value = refTrimmed(m.captured(2).toLatin1());
                if (games.empty() || moves || games.back().tagNames.contains(name)) games.push_back(Game());
                moves = false;
                Game &game = games.back();
                game.tagNames << name;
                if (name == "White") game.white = value;
                if (name == "Black") game.black = value;
                if (name == "Result") game.result = value;
                if ((name == "White" || name == "Black") && !value.isEmpty()) roster << value;
                continue;
            }
        }
        moves = true;
        // The comment state after the line's move text: a '{' before any ';' that no '}' closes.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == ';') break;
            if (rest[i] != '{') continue;
            const qsizetype close = rest.indexOf('}', i + 1);
            if (close < 0) {
                comment = true;
                break;
            }
            i = close;
        }
    }

    Tally tally;
    tally.longLines = longLines;
    for (const QByteArray &name : roster) tally.idOf(name);
    for (const Game &game : games) {
        if (!game.white || !game.black || game.white->isEmpty() || game.black->isEmpty()) {
            ++tally.leftOut;
            continue;
        }
        const QByteArray result = game.result.value_or(QByteArray());
        if (!game.result || (result != "1-0" && result != "0-1" && result != "1/2-1/2") || *game.white == *game.black) {
            ++tally.leftOut;
            continue;
        }
        ++tally.counted;
        Score score;
        if (result == "1-0")
            score.wins = 1;
        else if (result == "1/2-1/2")
            score.draws = 1;
        else
            score.losses = 1;
        tally.addScore(tally.idOf(*game.white), tally.idOf(*game.black), score);
    }
    return tally;
}

} // namespace headtohead
