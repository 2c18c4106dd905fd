// The games of a PGN for the head-to-head view: a push scanner over lines that tallies every pairing's
// wins, draws and losses, whose partial results over consecutive byte ranges merge into the result of one
// sequential pass, and the slow reference form of the same rule for the tests.
#pragma once

#include "common/rangescan.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QIODevice;

namespace headtohead {

// One side's record: wins, draws and losses.
struct Score {
    qint64 wins = 0;
    qint64 draws = 0;
    qint64 losses = 0;

    qint64 games() const { return wins + draws + losses; }
    double points() const { return double(wins) + double(draws) / 2; }
    Score reversed() const { return Score{losses, draws, wins}; }
    Score &operator+=(const Score &other)
    {
        wins += other.wins;
        draws += other.draws;
        losses += other.losses;
        return *this;
    }
    bool operator==(const Score &other) const
    {
        return wins == other.wins && draws == other.draws && losses == other.losses;
    }
};

// Scores by pair key in one flat open-addressing table (linear probing, keys spread by a multiplicative
// hash): counting a game is one probe into contiguous memory, and a merge walks one array. Iterating
// gives key() and value() as QHash's iterators do.
class PairTable {
public:
    struct Slot {
        quint64 key;
        Score score;
    };
    static constexpr quint64 EMPTY = ~quint64(0); // never a pair key: ids stay below 2^31

    class const_iterator {
    public:
        const_iterator(const Slot *at, const Slot *end)
            : at(at)
            , end(end)
        {
            skip();
        }
        quint64 key() const { return at->key; }
        const Score &value() const { return at->score; }
        const Score &operator*() const { return at->score; }
        const_iterator &operator++()
        {
            ++at;
            skip();
            return *this;
        }
        bool operator==(const const_iterator &other) const { return at == other.at; }
        bool operator!=(const const_iterator &other) const { return at != other.at; }

    private:
        void skip()
        {
            while (at != end && at->key == EMPTY) ++at;
        }
        const Slot *at;
        const Slot *end;
    };

    // A table whose pairs go into another one: its keys are turned into the other table's by `map` (the
    // ids of its engines there, as Tally::absorb() gives them; null keeps the keys).
    struct Source {
        const PairTable *table;
        const std::vector<int> *map;
    };
    // The scores of every source added up by key, on up to `threads` threads: the table is made with room
    // for all of them, the keys are sorted out by the stretch of slots they start probing in, and each
    // stretch is filled by one thread alone (a key whose probe would run past its stretch's end is added
    // afterwards, the ordinary way). The same keys and scores as adding the sources one after the other.
    static PairTable joined(const std::vector<Source> &sources, int threads);

    // The score of `key`, inserted as zero when new.
    Score &operator[](quint64 key);
    const Score *find(quint64 key) const;
    // Room for `count` keys without growing.
    void reserve(qsizetype count);
    qsizetype size() const { return used; }
    bool isEmpty() const { return used == 0; }
    const_iterator cbegin() const { return const_iterator(cells.data(), cells.data() + cells.size()); }
    const_iterator cend() const { return const_iterator(cells.data() + cells.size(), cells.data() + cells.size()); }
    const_iterator begin() const { return cbegin(); }
    // The slots themselves, empty ones (key EMPTY) included, for a walk shared among threads.
    const Slot *slotData() const { return cells.data(); }
    size_t slotCount() const { return cells.size(); }
    const_iterator end() const { return cend(); }

private:
    // The slots' storage: a vector's, except that it can be made without writing a slot, so that the
    // threads of joined() fill (and fault in) the stretches of a large table each for itself.
    class Cells {
    public:
        Cells() = default;
        // `size` slots, each EMPTY.
        explicit Cells(size_t size);
        // `size` slots not written yet: every one must be written before it is read.
        static Cells unwritten(size_t size);
        Cells(const Cells &other);
        Cells(Cells &&other) noexcept;
        Cells &operator=(Cells other) noexcept;
        ~Cells();

        Slot *data() { return first; }
        const Slot *data() const { return first; }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        Slot &operator[](size_t i) { return first[i]; }
        const Slot &operator[](size_t i) const { return first[i]; }
        const Slot *begin() const { return first; }
        const Slot *end() const { return first + count; }

    private:
        Slot *first = nullptr;
        size_t count = 0;
    };

    size_t home(quint64 key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift); }
    void grow() { rehash(cells.empty() ? 64 : cells.size() * 2); }
    void rehash(size_t capacity);
    // The capacity that reserve(count) gives a table of `current` slots.
    static size_t capacityFor(size_t current, qsizetype count);
    static int shiftFor(size_t capacity);

    Cells cells;
    qsizetype used = 0;
    int shift = 64;
};
// An engine's name for display: its bytes decoded as UTF-8 (bad bytes become U+FFFD) and trimmed as text.
QString engineName(QByteArrayView raw);

// The games counted so far: every engine named by a White or Black tag, and per ordered pair (white,
// black) the score from White's side. An engine is the bytes of its name, trimmed of blanks as the game
// rule says, compared byte for byte as the calculator compares them; names() holds each one decoded
// for display, so two engines whose bytes differ may show the same name (bytes that are not UTF-8).
class Tally {
public:
    // The id of the engine named `raw`, adding it when new. Ids are positions in names().
    int idOf(QByteArrayView raw);
    // Decoded as UTF-8 (bad bytes become U+FFFD) and trimmed as text, as the ranking reads names.
    const QStringList &names() const { return engineNames; }
    const QList<QByteArray> &rawNames() const { return engineBytes; }
    // Score of `white` against `black` in the games where `white` had the white pieces.
    const PairTable &pairs() const { return pairScores; }
    static quint64 pairKey(int white, int black) { return quint64(quint32(white)) << 32 | quint32(black); }

    qint64 counted = 0;   // rated games: both names, two different engines and a result of 1-0, 0-1 or 1/2-1/2
    qint64 leftOut = 0;   // every other game
    qint64 longLines = 0; // lines longer than pgn::MAX_LINE, skipped as if they were not there

    void addScore(int white, int black, const Score &score);
    // Adds `other`'s games; returns, for each id of `other`, its id here.
    std::vector<int> absorb(const Tally &other);
    // absorb() in two steps, for many tallies at once: the names and counts of `other` (the map to the
    // ids here comes back), then the pairs of all of them added to this tally's own, each through its
    // map, on up to `threads` threads (PairTable::joined()).
    std::vector<int> absorbNames(const Tally &other);
    void absorbPairs(const std::vector<std::pair<const Tally *, std::vector<int>>> &others, int threads);

    // The same games, compared by names rather than ids (two tallies built in different orders agree).
    bool sameGames(const Tally &other) const;

private:
    // The id of each name by its bytes: open addressing over (hash, id) cells, kept at most half full, a
    // name's bytes compared only where the hashes agree (a lookup per White and Black tag of the file).
    struct NameCell {
        quint32 hash;
        int id; // -1: empty
    };
    static quint32 nameHash(const char *bytes, size_t size);
    void placeName(quint32 hash, int id);

    QStringList engineNames;
    QList<QByteArray> engineBytes;
    std::vector<NameCell> ids;
    std::vector<quint32> hashes; // of each id's bytes, for growing `ids`
    PairTable pairScores;
};

// A game's result tag as the count reads it.
enum class Result : quint8 { Absent, Other, WhiteWins, Draw, BlackWins };

// White and Black ids beside the engines': no such tag, or a value that is empty once trimmed.
inline constexpr int NO_NAME = -1;
inline constexpr int EMPTY_NAME = -2;

// A tag line as the count reads it: its tag name, and what a White, Black or Result tag says.
struct TagLine {
    enum class Kind : quint8 { Other, White, Black, Result };
    std::string name;
    Kind kind = Kind::Other;
    int value = NO_NAME; // White, Black: an engine id or EMPTY_NAME; Result: a Result
};

// The game being read: its White, Black and Result, and the names of all its tags so far.
struct GameTags {
    int white = NO_NAME;
    int black = NO_NAME;
    Result result = Result::Absent;
    bool afterMoves = false; // move text since its last tag: the next tag opens a game
    std::string seen;        // the tag names, each followed by a blank (names hold none)
    quint64 seenBits = 0;    // a bit per name's length and last byte: most names not seen are told at once

    bool any() const { return !seen.empty(); }
    bool saw(std::string_view tag) const;
    void add(std::string_view tag, TagLine::Kind kind, int value);
    // Empty again, keeping the room of `seen`.
    void reset();
};

// The partial result of scanning one byte range that begins at a line start, read as if no { } comment
// were open before it. A tag line opens a game after move text, or when its tag name already appeared
// in the game; so whether the range's first tag lines open games depends on the tags before the range,
// and they are kept (`head`) until the merge. After the range's first move text that is certain: the
// next tag line opens a game, and the games that begin after it are counted inside the range, the last
// one kept open (`last`).
struct RangeResult {
    std::vector<TagLine> head; // tag lines before the first move text
    bool moved = false;        // move text was read
    bool started = false;      // a tag line after that move text opened a game (the head's game ends here)
    GameTags last;             // with `started`: the game being read at the range's end
    Tally tally;               // the names met and the games that lie wholly after the first move text
    bool read = false;         // a line was read (one skipped for its length is not)
    bool inComment = false;    // the range ends inside a { } comment
    // False once a range was merged after one that ended inside a comment: the ranges read apart are
    // not what one reader gives, and the file is read again by one reader.
    bool exact = true;
    qint64 longLines = 0;

    bool isEmpty() const { return !read; }
};

// `a` followed directly by `b` (the range after it): exactly what one scan of both ranges gives, when
// the result stays `exact`.
RangeResult merged(RangeResult a, const RangeResult &b);
// The result of the whole file, once every range is merged: the first and last games are counted.
Tally finished(RangeResult whole);

// The game rule, the calculator's (tools/elsko-ref, elsko::readPgn), on bytes:
//  1. Lines end at LF, CR LF or a lone CR; a last line without a line end counts if it has a byte.
//  2. A line longer than pgn::MAX_LINE bytes is skipped (counted): it ends no tag section, is not move
//     text and does not touch the comment state.
//  3. A UTF-8 byte-order mark is removed at the very start of the file only.
//  4. Each line is trimmed of space, TAB, VT and FF at both ends; only those are blanks.
//  5. Inside a { } comment a line without '}' is ignored; after its first '}' the rest of the line is
//     move text, even if it starts with '['.
//  6. Otherwise an empty line or one starting with '%' is ignored.
//  7. A tag line is '[', a tag name of ASCII letters, digits or '_' (case-sensitive), at least one
//     blank, '"', then a value up to the first '"]'; the rest of the line is ignored.
//  8. Any other line is move text. A '{' before any ';' opens a comment unless it closes on that line;
//     a ';' ends the line's move text.
//  9. A tag line opens a new game when move text came since the last tag, or when its tag name already
//     appeared in the game. The end of the file ends the last game.
// 10. White, Black and Result are trimmed as in 4. In this order: White or Black missing or empty: left
//     out; Result missing or not exactly 1-0, 0-1 or 1/2-1/2: left out; the same bytes on both sides:
//     left out; otherwise rated.
// 11. Only rated games count; every White and Black name that is not empty is an engine of the tables.
//
// Pushed bytes of one range, in blocks of any size. Memory stays at the names and pairs met, plus a line
// cut by a block end, at most pgn::MAX_LINE bytes.
class GameScanner {
public:
    // `fileStart`: the range begins the file, so a byte-order mark may open its first line.
    explicit GameScanner(bool fileStart = true);
    ~GameScanner();
    GameScanner(const GameScanner &) = delete;
    GameScanner &operator=(const GameScanner &) = delete;

    void feed(const char *data, qsizetype size);
    // Ends the range: a last line without a line end is read. The scanner is spent afterwards.
    RangeResult finish();

private:
    struct State;
    State *state;
};

// One game as the game rule reads it, with the values of its White, Black and FEN tags as bytes, trimmed
// as in 10 (none: no such tag).
struct RuleGame {
    std::optional<QByteArray> white;
    std::optional<QByteArray> black;
    std::optional<QByteArray> fen;
    Result result = Result::Absent;
};

// The games of a whole file one by one, in file order, by the same rule as GameScanner (items 1 to 9):
// every game that has a tag goes to `onGame` when it ends, rated or not. Pushed bytes in blocks of any
// size; memory stays at one game's tags plus a line cut by a block end, at most pgn::MAX_LINE bytes.
class GameReader {
public:
    explicit GameReader(std::function<void(const RuleGame &)> onGame);
    ~GameReader();
    GameReader(const GameReader &) = delete;
    GameReader &operator=(const GameReader &) = delete;

    void feed(const char *data, qsizetype size);
    // The end of the file: a last line without a line end is read and the last game ends.
    void finish();
    qint64 longLines() const; // lines longer than pgn::MAX_LINE, skipped

private:
    struct State;
    State *state;
};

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

// The same rule done the slow way: the whole file split into lines, each line judged in turn, the games
// collected in a list and counted at the end.
Tally referenceGames(QByteArrayView bytes);

} // namespace headtohead
