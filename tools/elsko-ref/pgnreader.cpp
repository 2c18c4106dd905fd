// Streaming PGN reader: line splitting, tag scanning, game boundaries and per-pair totals. The
// lines are views into the read block; only a line that runs over a block's end is copied.
#include "pgnreader.h"

#include "pgn/asciiblank.h"
#include "pgn/lineend.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace elsko {

// Reads a PGN in one pass and reduces it to totals per engine and per ordered pair. LineReader
// cuts the input into lines, readPgn sorts them into tags, comments and move text, and finishGame
// either counts a game as skipped or passes it to GameData. GameData numbers the engines through
// NameIndex and finds pairs through PairIndex, two hash tables that store only places in its
// vectors. Those vectors and tables must therefore grow together. Text moves through as views, so
// a line must be used before the next one is fetched.
static_assert(MAX_LINE == std::size_t(pgn::MAX_LINE_BYTES), "the window's scans skip the lines this reader skips");

namespace {

constexpr std::size_t BLOCK = 1 << 18;

// The ASCII white space the window's scans trim too.
bool isBlank(char c) { return pgn::isAsciiBlank(static_cast<unsigned char>(c)); }

} // namespace

// The stream is used in place, so it must outlive the reader. The block is allocated once here and
// refilled by fill().
LineReader::LineReader(std::istream &in)
    : m_in(in)
    , m_buf(BLOCK)
{
}

// Replaces the whole block, which invalidates views into it. `next` therefore copies an unfinished
// line to `m_carry` before it calls this again.
bool LineReader::fill()
{
    if (!m_in.good()) return false;
    // Adds the length of the block being dropped, so `m_before` is the offset in the input at
    // which the new block starts.
    m_before += m_len;
    m_in.read(m_buf.data(), static_cast<std::streamsize>(m_buf.size()));
    // The last read is usually short and marks the stream as failed although it delivered bytes;
    // the count tells how many are valid.
    m_len = static_cast<std::size_t>(m_in.gcount());
    m_pos = 0;
    // Only a real read error sets this state; reaching the end of the input does not.
    if (m_in.bad()) m_failed = true;
    return m_len > 0;
}

// Gives the next line without its line end, which may be LF, CR or CRLF. The view points into the
// block or into `m_carry` and holds until the next call. An over-long line comes back empty with
// `m_tooLong` set, so callers must check that to tell it from a blank line.
bool LineReader::next(std::string_view &line)
{
    m_tooLong = false;
    m_carry.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_len && !fill()) {
            if (!any) return false;
            break; // the last line has no line end
        }
        // A CR has already ended the previous line, so an LF right after it belongs to the same
        // line end. The flag is kept across calls and blocks because the two bytes may be split
        // between them.
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buf[m_pos] == '\n') {
                ++m_pos;
                // Back to the top, since the LF may have been the last byte of the block. If the
                // input ends there too, no extra empty line is reported.
                continue;
            }
        }
        const char *start = m_buf.data() + m_pos;
        const char *end = m_buf.data() + m_len;
        const char *p = pgn::firstLineEnd(start, end);
        const std::size_t piece = static_cast<std::size_t>(p - start);
        m_pos = static_cast<std::size_t>(p - m_buf.data());
        if (p != end) {
            m_skipLf = (*p == '\r');
            ++m_pos;
            if (!any) {
                // The usual case: the whole line lies in the block.
                m_tooLong = piece > MAX_LINE;
                line = m_tooLong ? std::string_view() : std::string_view(start, piece);
                return true;
            }
        }
        // Reached when the line started in an earlier block or runs past this one. The piece may
        // be empty, as when the line end is the first byte of a new block.
        any = true;
        if (!m_tooLong) {
            if (m_carry.size() + piece > MAX_LINE) {
                m_tooLong = true;
                // Swapping with an empty string frees the memory, which clear() would keep. The
                // loop still runs on to the line end, so the next call starts at a proper line.
                std::string().swap(m_carry);
            } else {
                m_carry.append(start, piece);
            }
        }
        if (p != end) break;
    }
    line = m_tooLong ? std::string_view() : std::string_view(m_carry);
    return true;
}

// Returns a mask in which bit i is set when byte `base` + i is a CR or an LF. For "ab\r\ncd" bits
// 2 and 3 are set, which makes 12. `base` must not lie past the end of the block.
std::uint64_t LineReader::lineEnds(std::size_t base) const
{
    const char *p = m_buf.data() + base;
    const std::size_t size = std::min<std::size_t>(64, m_len - base);
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    // The vector loads need 64 valid bytes; a shorter rest goes through the plain loop below, so
    // stale bytes after `m_len` are not looked at.
    if (size == 64) {
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
            const auto bits =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
            // Widened before the shift, because shifting a 32-bit value by 32 or 48 is undefined.
            mask |= static_cast<std::uint64_t>(bits) << (16 * i);
        }
        return mask;
    }
#endif
    for (std::size_t i = 0; i < size; ++i)
        if (p[i] == '\n' || p[i] == '\r') mask |= std::uint64_t(1) << i;
    return mask;
}

// Copies the line, so the caller may keep it across refills. At the end of the input the string is
// emptied too.
bool LineReader::next(std::string &line)
{
    std::string_view view;
    if (!next(view)) {
        line.clear();
        return false;
    }
    line.assign(view.data(), view.size());
    return true;
}

namespace {

inline std::string_view trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

} // namespace

std::string_view trimBlanks(std::string_view s) { return trimmed(s); }

std::string trimBlanks(const std::string &s) { return std::string(trimBlanks(std::string_view(s))); }

std::uint64_t NameIndex::hashOf(std::string_view name)
{
    // FNV-1a, then a final mix so that the low bits, which pick the slot, depend on every byte.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ULL;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 32);
}

// Probes slot after slot from the hash's own place until the name or a free slot turns up. It ends
// because `insert` keeps at least half of the slots free. `names` must be the vector the stored
// indices refer to.
int NameIndex::find(std::string_view name, const std::vector<std::string> &names, std::uint64_t hash) const
{
    if (m_slots.empty()) return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.index < 0) return -1;
        // The stored hash is compared first, so the strings are compared only when the full hashes
        // agree.
        if (slot.hash == hash && names[static_cast<std::size_t>(slot.index)] == name) return slot.index;
    }
}

// Does not look for the name, so the caller must have had -1 from `find` for it.
void NameIndex::insert(std::uint64_t hash, int index)
{
    // Keeps the table at most half full: 64 slots take 32 names, and the 33rd doubles them to 128.
    // Sizes stay powers of two, which masking with size - 1 relies on.
    if (2 * (m_used + 1) > m_slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()), Slot{0, -1});
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.index < 0) continue;
            // Slots are placed anew from their stored hash, so growing needs no access to the
            // names.
            std::size_t i = slot.hash & mask;
            while (m_slots[i].index >= 0) i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].index >= 0) i = (i + 1) & mask;
    m_slots[i] = Slot{hash, index};
    ++m_used;
}

namespace {

// White's number sits in the upper half of the key while the slot comes from the low bits. Without
// this mix, all pairs with the same Black would start at the same slot.
std::uint64_t mixPair(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

} // namespace

// Returns the place stored for the pair, or stores `next` for a new one. The order counts: (3, 5)
// and (5, 3) are separate entries, which keeps the colours apart.
std::size_t PairIndex::findOrInsert(int white, int black, std::size_t next, bool &inserted)
{
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(white)) << 32) | static_cast<std::uint32_t>(black);
    // Equals the key of the pair (-1, -1), which cannot occur because engine indices start at 0.
    constexpr std::uint64_t FREE = ~std::uint64_t(0);
    // Done before the probe, so even a pair that is already known can make the table grow. Slots
    // move then, but the places stored in them stay the same.
    if (2 * (m_used + 1) > m_slots.size()) {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()), Slot{FREE, 0});
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.key == FREE) continue;
            std::size_t i = mixPair(slot.key) & mask;
            while (m_slots[i].key != FREE) i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = mixPair(key) & mask;; i = (i + 1) & mask) {
        Slot &slot = m_slots[i];
        if (slot.key == key) {
            inserted = false;
            return slot.place;
        }
        if (slot.key == FREE) {
            slot = Slot{key, next};
            ++m_used;
            inserted = true;
            return next;
        }
    }
}

// Gives the engine's number, adding the engine on first sight. An index is valid in `names`,
// `points` and `played` alike, so the three must gain an entry together.
int GameData::engineIndex(std::string_view name)
{
    const std::uint64_t hash = NameIndex::hashOf(name);
    const int found = m_index.find(name, names, hash);
    if (found >= 0) return found;
    const int index = static_cast<int>(names.size());
    m_index.insert(hash, index);
    names.emplace_back(name);
    points.push_back(0.0);
    played.push_back(0);
    return index;
}

// Adds one rated game, with `score` seen from White: a draw adds 0.5 to both engines, a White win
// 1 and 0. The caller must rule out unknown results and self-play first.
void GameData::addGame(std::string_view white, std::string_view black, double score)
{
    const int w = engineIndex(white);
    const int b = engineIndex(black);
    bool inserted = false;
    const std::size_t place = m_pairIndex.findOrInsert(w, b, pairs.size(), inserted);
    // The place just stored in the pair table is the old size of `pairs`, so the new entry must be
    // appended before anything else is added there.
    if (inserted) pairs.push_back({w, b, 0.0, 0.0});
    Pair &pair = pairs[place];
    pair.games += 1.0;
    pair.whiteScore += score;
    points[static_cast<std::size_t>(w)] += score;
    points[static_cast<std::size_t>(b)] += 1.0 - score;
    ++played[static_cast<std::size_t>(w)];
    ++played[static_cast<std::size_t>(b)];
    ++rated;
}

// Matches the exact text, so "*" or an unusual spelling gives -1, which callers take as "no
// result".
double scoreOfResult(std::string_view result)
{
    if (result == "1-0") return 1.0;
    if (result == "0-1") return 0.0;
    if (result == "1/2-1/2") return 0.5;
    return -1.0;
}

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A tag line: '[' Name blanks '"' value '"]'. The value ends at the first '"' directly followed by
// ']', the same reading the application gives to White and Black tags.
bool parseTag(std::string_view line, std::string_view &name, std::string_view &value)
{
    if (line.empty() || line[0] != '[') return false;
    std::size_t i = 1;
    while (i < line.size() && isNameChar(line[i])) ++i;
    if (i == 1) return false;
    name = line.substr(1, i - 1);
    const std::size_t afterName = i;
    while (i < line.size() && isBlank(line[i])) ++i;
    // At least one blank must separate the name from the quote, so [White"A"] is not a tag.
    if (i == afterName || i >= line.size() || line[i] != '"') return false;
    const char *data = line.data();
    const char *end = data + line.size();
    for (const char *q = data + i + 1; q + 1 < end; ++q) {
        // The search leaves out the last byte of the line, so `q[1]` below can be read. In [White
        // "A "B" C"] the two inner quotes are passed over, as no bracket follows them, and the
        // value is A "B" C.
        q = static_cast<const char *>(std::memchr(q, '"', static_cast<std::size_t>(end - 1 - q)));
        if (!q) return false;
        if (q[1] == ']') {
            value = line.substr(i + 1, static_cast<std::size_t>(q - data) - i - 1);
            return true;
        }
    }
    return false;
}

bool sameBytes(const char *a, const char *b, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// `size` must be the length of the literal `tag`, as in "White", 5.
bool isTag(std::string_view name, const char *tag, std::size_t size)
{
    return name.size() == size && sameBytes(name.data(), tag, size);
}

// The tags of the game being read: the three the model needs, already trimmed, and the names of
// all tags seen so far, kept end to end in one reused string so that a game costs no allocation.
struct GameTags {
    // The texts are meaningful only while their flags below are set, because `clear` leaves the
    // old characters in place.
    std::string white, black, result;
    bool hasWhite = false, hasBlack = false, hasResult = false;
    std::string seenNames;
    std::vector<std::size_t> seenEnds; // where each name in seenNames ends
    std::uint64_t seenBits = 0;        // one bit per tag name's length and last byte: a quick "not seen"

    // Different names can share a bit: "Site" and "Date" both give 4 * 7 + 101 = 129, which is bit
    // 1. `tag` must not be empty, which parseTag ensures.
    static std::uint64_t bitOf(std::string_view tag)
    {
        return std::uint64_t(1) << ((tag.size() * 7 + static_cast<unsigned char>(tag.back())) & 63);
    }
    bool any() const { return !seenEnds.empty(); }
    bool saw(std::string_view tag) const
    {
        // A clear bit proves the name is new. A set bit proves nothing, so the stored names are
        // then compared one by one.
        if (!(seenBits & bitOf(tag))) return false;
        std::size_t from = 0;
        for (std::size_t end : seenEnds) {
            // After Event and Site the string is "EventSite" with the ends 5 and 9, so the second
            // name spans bytes 5 to 8.
            if (end - from == tag.size() && sameBytes(seenNames.data() + from, tag.data(), tag.size())) return true;
            from = end;
        }
        return false;
    }
    void see(std::string_view tag)
    {
        seenNames.append(tag.data(), tag.size());
        seenEnds.push_back(seenNames.size());
        seenBits |= bitOf(tag);
    }
    void clear()
    {
        hasWhite = hasBlack = hasResult = false;
        seenNames.clear();
        seenEnds.clear();
        seenBits = 0;
    }
};

// Books the finished game under one heading and empties the tags for the next. The order of the
// tests decides: a game lacking both a player and a result counts under `noPlayers` only.
void finishGame(GameTags &tags, GameData &out)
{
    if (!tags.any()) return;
    const double score = tags.hasResult ? scoreOfResult(tags.result) : -1.0;
    if (!tags.hasWhite || !tags.hasBlack || tags.white.empty() || tags.black.empty())
        ++out.noPlayers;
    else if (score < 0.0)
        ++out.unfinished;
    else if (tags.white == tags.black)
        ++out.selfPlay;
    else
        out.addGame(tags.white, tags.black, score);
    tags.clear();
}

// Where the move text of a line leaves a { } comment open: the place after its '{', or npos when
// every comment closes on the line. A ';' outside a comment ends the line's move text.
std::size_t openComment(std::string_view line, std::size_t from)
{
    const char *data = line.data();
    const std::size_t size = line.size();
    // In "1. e4 {good} e5 {open" the first comment closes at 11, the search goes on from 12, and
    // the brace at 16 stays open, so 17 is returned.
    while (from < size) {
        const void *brace = std::memchr(data + from, '{', size - from);
        if (!brace) return std::string_view::npos;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char *>(brace) - data);
        // A semicolon before the brace makes the rest of the line a comment, and the brace is then
        // plain text.
        if (std::memchr(data + from, ';', at - from)) return std::string_view::npos;
        const void *close = std::memchr(data + at + 1, '}', size - at - 1);
        if (!close) return at + 1;
        from = static_cast<std::size_t>(static_cast<const char *>(close) - data) + 1;
    }
    return std::string_view::npos;
}

} // namespace

// Works line by line with two states, `inMoves` and `inComment`. A game ends at a tag after move
// text, at a repeated tag or at the end of the input. Input without any game is not an error.
bool readPgn(std::istream &in, GameData &out, std::string &error, const Progress &progress, long long progressEvery)
{
    LineReader reader(in);
    std::string_view name, value;
    GameTags tags;
    bool inMoves = false;   // movetext seen since the last tag: the next tag opens a new game
    bool inComment = false; // inside a { } comment, which may span lines and hold '[' lines
    bool first = true;
    long long seen = 0;
    auto finish = [&]() {
        if (!tags.any()) return;
        finishGame(tags, out);
        // Counts skipped games as well as rated ones, so progress follows what has been read.
        ++seen;
        if (progress && progressEvery > 0 && seen % progressEvery == 0) progress(seen, reader.position());
    };
    reader.forEach([&](std::string_view raw, bool tooLong) {
        if (tooLong) {
            // An over-long line is only counted; `inMoves` and `inComment` stay as they were.
            ++out.longLines;
            first = false;
            return;
        }
        if (first) {
            first = false;
            // A UTF-8 byte order mark would hide the bracket of the first tag, since a tag must
            // start the line.
            if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
        }
        const std::string_view line = trimmed(raw);
        std::size_t scanFrom = 0;
        // Tested before anything else, so a line in a comment that looks like a tag does not start
        // a game. Text after the closing brace is handled as move text.
        if (inComment) {
            const std::size_t close = line.find('}');
            if (close == std::string_view::npos) return;
            inComment = false;
            scanFrom = close + 1;
        } else if (line.empty() || line[0] == '%') {
            // Blank lines leave `inMoves` alone, so a gap between two tags does not split a game.
            return;
        } else if (parseTag(line, name, value)) {
            // A repeated tag also starts a new game: games without movetext still separate.
            if (inMoves || tags.saw(name)) finish();
            inMoves = false;
            // Recorded after `finish`, which empties the list, so the tag belongs to the new game.
            // Tags the model ignores are recorded too, because a second Event also marks a new
            // game.
            tags.see(name);
            if (isTag(name, "White", 5)) {
                tags.white.assign(trimmed(value));
                tags.hasWhite = true;
            } else if (isTag(name, "Black", 5)) {
                tags.black.assign(trimmed(value));
                tags.hasBlack = true;
            } else if (isTag(name, "Result", 6)) {
                tags.result.assign(trimmed(value));
                tags.hasResult = true;
            }
            return;
        }
        // Any other line counts as move text, including one that starts with a bracket but is not
        // a well-formed tag.
        inMoves = true;
        if (openComment(line, scanFrom) != std::string_view::npos) inComment = true;
    });
    // The last game has no following tag to end it.
    finish();
    if (reader.failed()) {
        error = "read error";
        return false;
    }
    return true;
}

// Opens the file and adds its path to each error message. Games read before a read error remain in
// `out`, so the totals are complete only when this returns true.
bool readPgnFile(const std::string &path, GameData &out, std::string &error, const Progress &progress,
                 long long progressEvery)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read PGN '" + path + "': is a directory";
        return false;
    }
    // Binary mode leaves CR and LF to the reader and keeps its byte position in step with the file
    // size.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open PGN '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string readError;
    if (!readPgn(in, out, readError, progress, progressEvery)) {
        error = "cannot read PGN '" + path + "': " + readError;
        return false;
    }
    return true;
}

} // namespace elsko
