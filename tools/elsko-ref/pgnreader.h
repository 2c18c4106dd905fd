// Streaming PGN reader of the reference calculator: splits any line-end convention into lines and
// gathers the White, Black and Result tags of each game into per-pair totals.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _MSC_VER
#include <intrin.h>
#endif

namespace elsko {

// The position of the lowest set bit of a non-zero mask.
inline std::size_t lowestSetBit(std::uint64_t mask)
{
#ifdef _MSC_VER
    unsigned long index = 0;
    _BitScanForward64(&index, mask);
    return index;
#else
    return static_cast<std::size_t>(__builtin_ctzll(mask));
#endif
}

// Longest line a reader holds, line end not counted; a longer one is skipped whole, so that a
// file without line ends costs no more memory than this.
constexpr std::size_t MAX_LINE = 1 << 20;

// Lines of a byte stream ending in LF, CR LF or a lone CR, read in large blocks so that a big PGN
// is never held whole.
class LineReader {
public:
    explicit LineReader(std::istream &in);
    // False once the stream is exhausted; a last line without a line end is still returned. The
    // view stays valid until the next call. A line longer than MAX_LINE comes back empty with
    // tooLong() true.
    bool next(std::string_view &line);
    // The same line copied.
    bool next(std::string &line);
    // Every line of the rest of the stream in turn, as next() gives them: f(line, tooLong). The
    // fast way through a big file: the line ends of 64 bytes are found at once.
    template <class F> void forEach(F &&f);
    // The line last returned was longer than MAX_LINE; its bytes were passed over unread.
    bool tooLong() const { return m_tooLong; }
    // True when the stream failed for another reason than reaching its end.
    bool failed() const { return m_failed; }
    // Bytes of the stream taken so far, the line ends of the lines returned included.
    std::uint64_t position() const { return m_before + m_pos; }

private:
    bool fill();
    std::uint64_t lineEnds(std::size_t base) const;
    std::istream &m_in;
    std::vector<char> m_buf;
    std::string m_carry; // a line that runs over the end of a block, up to MAX_LINE bytes
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::uint64_t m_before = 0; // bytes of the blocks before the one in the buffer
    bool m_failed = false;
    bool m_skipLf = false;
    bool m_tooLong = false;
};

template <class F> void LineReader::forEach(F &&f)
{
    bool carrying = false; // a line began in an earlier block: its bytes so far are in m_carry
    m_carry.clear();
    m_tooLong = false;
    const auto take = [&](const char *from, std::size_t size) {
        if (m_tooLong) return;
        if (m_carry.size() + size > MAX_LINE) {
            m_tooLong = true;
            std::string().swap(m_carry);
        } else {
            m_carry.append(from, size);
        }
    };
    while (fill()) {
        const char *buf = m_buf.data();
        const std::size_t len = m_len;
        std::size_t start = 0;
        if (m_skipLf) {
            m_skipLf = false;
            if (buf[0] == '\n') start = 1;
        }
        std::size_t base = 0;
        std::uint64_t ends = lineEnds(0) & (~std::uint64_t(0) << start);
        for (;;) {
            while (ends == 0) {
                base += 64;
                if (base >= len) break;
                ends = lineEnds(base);
            }
            if (ends == 0) break;
            const std::size_t e = base + lowestSetBit(ends);
            ends &= ends - 1;
            const bool cr = buf[e] == '\r';
            std::size_t after = e + 1;
            if (cr) {
                if (after == len) {
                    m_skipLf = true;
                } else if (buf[after] == '\n') {
                    ++after;
                    // The LF is the next end found: drop it.
                    while (ends == 0) {
                        base += 64;
                        ends = lineEnds(base);
                    }
                    ends &= ends - 1;
                }
            }
            m_pos = after;
            if (carrying) {
                take(buf + start, e - start);
                f(m_tooLong ? std::string_view() : std::string_view(m_carry), m_tooLong);
                carrying = false;
                m_carry.clear();
                m_tooLong = false;
            } else if (e - start > MAX_LINE) {
                f(std::string_view(), true);
            } else {
                f(std::string_view(buf + start, e - start), false);
            }
            start = after;
        }
        if (start < len) {
            take(buf + start, len - start);
            carrying = true;
        }
        m_pos = len;
    }
    if (carrying) f(m_tooLong ? std::string_view() : std::string_view(m_carry), m_tooLong);
    m_carry.clear();
}

// Open-addressing table from a name to its index in a list of names, built for the lookups of a
// big PGN: one hash of the bytes, no allocation once the name is known.
class NameIndex {
public:
    // The index of name in names, or -1.
    int find(std::string_view name, const std::vector<std::string> &names, std::uint64_t hash) const;
    // Records that names[index] has the hash given; the index is new.
    void insert(std::uint64_t hash, int index);
    static std::uint64_t hashOf(std::string_view name);

private:
    struct Slot {
        std::uint64_t hash;
        int index; // -1: free
    };
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// Open-addressing table from an ordered pair of engine indices to the pair's place in a list.
class PairIndex {
public:
    // The place of (white, black), inserting next when the pair is new; inserted tells which.
    std::size_t findOrInsert(int white, int black, std::size_t next, bool &inserted);

private:
    struct Slot {
        std::uint64_t key; // UINT64_MAX: free
        std::size_t place;
    };
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// The games reduced to what the rating model needs: for each ordered (white, black) pair the
// number of games and white's total score, plus each engine's own points and games. An engine is
// known only through its rated games: names, points and played list exactly the engines that
// have one, in the order of their first rated game.
struct GameData {
    struct Pair {
        int white;
        int black;
        double games;
        double whiteScore;
    };
    std::vector<std::string> names;
    std::vector<Pair> pairs;
    std::vector<double> points;
    std::vector<int> played;
    long long rated = 0;
    long long unfinished = 0; // "*" or a result outside the three known ones, or no Result tag
    long long noPlayers = 0;  // a White or Black tag missing, empty or blank-only
    long long selfPlay = 0;   // same name on both sides: says nothing about strength
    long long longLines = 0;  // lines longer than MAX_LINE, skipped as if they were not there

    int engineIndex(std::string_view name);
    // score is white's: 1, 0.5 or 0.
    void addGame(std::string_view white, std::string_view black, double score);

private:
    NameIndex m_index;
    PairIndex m_pairIndex;
};

// White's score for a Result tag value, or a negative number for a game that is not rated.
double scoreOfResult(std::string_view result);

// Called every so many games while reading, with the number of games seen so far and the bytes
// of the stream read so far (a little past the last of those games).
using Progress = std::function<void(long long gamesSeen, std::uint64_t bytesRead)>;

// Reads games from a stream. Returns false and sets error only when the stream itself fails.
bool readPgn(std::istream &in, GameData &out, std::string &error, const Progress &progress = {},
             long long progressEvery = 100);

// Opens and reads a PGN file; false with a readable error when it cannot be opened or read.
bool readPgnFile(const std::string &path, GameData &out, std::string &error, const Progress &progress = {},
                 long long progressEvery = 100);

// Blanks at both ends removed (space, tab, vertical tab, form feed, CR, LF).
std::string trimBlanks(const std::string &s);
std::string_view trimBlanks(std::string_view s);

} // namespace elsko
