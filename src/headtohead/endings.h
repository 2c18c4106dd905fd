// How games ended: the endings rule (which words and tags mean a time loss, an illegal move, a crash, a
// stalled engine, an adjudication, and which side they charge), and the endings of a scan's games counted
// per engine, with the games that did not end normally and what the opening statistics need.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QtGlobal>

#include "headtohead/gamepairing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace headtohead {

enum class Result : quint8; // rangemerge.h

// What an ending charges to one side of the game.
enum class EndingColumn : quint8 {
    TimeLoss,
    IllegalMove,
    Crash, // crashes, disconnects, abandoned games
    Stalled,
    Other, // an abnormal end that names no known cause, or no side
    AdjudicatedWin,
    AdjudicatedLoss,
    AdjudicatedDraw,
    None,
};
inline constexpr int ENDING_COLUMNS = int(EndingColumn::None);

// What the game's tags and closing comment say of its end.
struct GameEnd {
    std::string_view termination; // the Termination tag's value, trimmed
    bool hasTermination = false;
    std::string_view details; // the TerminationDetails tag's value, trimmed
    std::string_view comment; // the last { } comment of the game's last two move text lines
    Result result{};
};

struct Ending {
    EndingColumn white = EndingColumn::None;
    EndingColumn black = EndingColumn::None;
    // Neither side charged: the game was decided on the board (or by an ending the rule calls normal).
    bool normal() const { return white == EndingColumn::None && black == EndingColumn::None; }
    std::string_view words; // the words that told it (the detail, the comment or the tag); empty when normal
};

// The endings rule. Case is ignored everywhere.
//  1. The words are looked for in the TerminationDetails tag, then in the last comment, then in the
//     Termination tag; the first of them that holds words of the table below decides.
//     Words, in this order (the first that occurs wins):
//       "illegal", "rules infraction"                                   an illegal move
//       "stalled", "stalls"                                             a stalled engine
//       "disconnect", "crash", "abandon", "connection lost",
//       "terminated unexpectedly", "engine died"                        a crash or disconnect
//       "on time", "time forfeit", "out of time", "flag fell",
//       "timeout", "time loss"                                          a loss on time
//       "adjudicat"                                                     an adjudication
//       "unterminated", "interrupted", "emergency", "death", "forfeit"  another abnormal end
//       "normal", "mate", "resign", "repetition", "50-move", "fifty", "insufficient", "agreed",
//       "agreement", "draw by", "wins"                                  a normal end
//  2. Text that holds none of these words decides nothing, except a Termination tag: its unknown value
//     is another abnormal end, for both sides, its value kept as the words.
//  3. The side of a time loss, an illegal move, a crash or a stalled engine is the side the words name
//     first ("White", "Black"), or the other one when "win" or "won" follows within a word of that name
//     ("White wins on time": Black lost on time). When the words name no side, it is the side that lost the game; when
//     the game has no winner either, the game is another abnormal end for both sides.
//  4. An adjudication charges the winner and the loser by the game's result, or a draw to both; without
//     a result of 1-0, 0-1 or 1/2-1/2 it is another abnormal end for both sides.
Ending classifyEnding(const GameEnd &game);

// One engine's endings: its counts per column, over every game with two engines, and its rated games.
struct EngineEndings {
    std::array<qint64, ENDING_COLUMNS> counts{};
    qint64 games = 0;  // rated games
    qint64 normal = 0; // rated games that ended normally
    qint64 moves = 0;  // the moves of the games with a length (their last move number), added up
    qint64 timed = 0;  // games with a length

    double averageMoves() const { return timed > 0 ? double(moves) / double(timed) : 0.0; }
    qint64 abnormal() const;
    // Adds another part's games of the same engine.
    EngineEndings &operator+=(const EngineEndings &other);
};

// A game that did not end normally.
struct EndedGame {
    qint64 number = 0; // its place among the file's games (every game with a tag), from 1
    int white = -1;    // engine ids
    int black = -1;
    Result result{};
    EndingColumn whiteColumn = EndingColumn::None;
    EndingColumn blackColumn = EndingColumn::None;
    // Its Round tag's value and the ending's words, in the texts of its tally (EndingTally::round(),
    // words()): a record without a string of its own is copied as bytes, and makes no allocation.
    quint32 roundAt = 0;
    quint32 roundSize = 0;
    quint32 wordsAt = 0;
    quint32 wordsSize = 0;
};

// The texts of the openings one scan met, by their hashes: open addressing over (hash, place) cells, kept
// at most half full, the texts one after the other without allocating each.
struct OpeningTexts {
    // The whole hash beside its place: a start met again (most are) is told by the cell alone, without a
    // second look elsewhere in memory.
    struct Cell {
        quint64 hash;
        int id; // -1: empty
    };
    std::vector<Cell> cells;
    std::vector<quint64> hashes; // by place
    std::string bytes;
    std::vector<size_t> ends; // where each text ends in `bytes`

    // Notes `text` under `hash` when new.
    void note(quint64 hash, std::string_view text);
    void prefetch(quint64 hash) const
    {
#if defined(__GNUC__)
        if (!cells.empty()) __builtin_prefetch(&cells[size_t(hash) & (cells.size() - 1)]);
#else
        (void)hash;
#endif
    }
    bool find(quint64 hash, std::string_view &text) const;
};

// The allocator of a tally's records: a record made without a value is left unwritten (records are
// plain data), so that a vector of them can be sized at once and then written, and faulted in, by the
// thread that fills it. Every record made so must be written before it is read.
template <typename T> struct RecordAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = RecordAllocator<U>;
    };
    RecordAllocator() = default;
    template <typename U> RecordAllocator(const RecordAllocator<U> &) noexcept {}
    template <typename U> void construct(U *) noexcept {}
    template <typename U, typename... Args> void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};
using EndedGames = std::vector<EndedGame, RecordAllocator<EndedGame>>;
using OpeningGames = std::vector<OpeningGame, RecordAllocator<OpeningGame>>;

// A stretch of a tally's records in file order, as one scan of a range (or a read of appended bytes)
// made them, with the texts they refer to. A tally shares its chunks with its copies: a chunk is written
// only while one tally alone holds it, so that a merge or a later read takes the records over without
// copying them.
struct RecordChunk {
    EndedGames ended;      // numbers and engine ids those of the tally that holds the chunk
    OpeningGames openings; // the same ids
    std::string texts;     // the rounds and words of `ended`, one after the other
    // The texts of the openings of `openings` (a chunk cut from another one may hold more).
    std::shared_ptr<OpeningTexts> openingTexts;

    bool empty() const { return ended.empty() && openings.empty(); }
    size_t records() const { return ended.size() + openings.size(); }
};
using RecordChunks = std::vector<std::shared_ptr<RecordChunk>>;

// The records of one kind of every chunk of a tally, read as one sequence: random access by place (a
// binary search over the chunks) and an iterator that walks the chunks one after the other. A view of
// the tally it came from: valid while that tally lives unchanged.
template <typename T> class Records {
public:
    using Vector = std::vector<T, RecordAllocator<T>>;
    using Member = Vector RecordChunk::*;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const RecordChunks *chunks, Member member, size_t chunk)
            : chunks(chunks)
            , member(member)
            , chunk(chunk)
        {
            settle();
        }
        const T &operator*() const { return *at; }
        const T *operator->() const { return at; }
        const_iterator &operator++()
        {
            if (++at == end) {
                ++chunk;
                settle();
            }
            return *this;
        }
        bool operator==(const const_iterator &other) const { return chunk == other.chunk && at == other.at; }
        bool operator!=(const const_iterator &other) const { return !(*this == other); }

    private:
        // At the first record of the first chunk from `chunk` on that has any.
        void settle()
        {
            at = end = nullptr;
            for (; chunk < chunks->size(); ++chunk) {
                const Vector &v = (*(*chunks)[chunk]).*member;
                if (v.empty()) continue;
                at = v.data();
                end = v.data() + v.size();
                return;
            }
        }
        const RecordChunks *chunks = nullptr;
        Member member = nullptr;
        size_t chunk = 0;
        const T *at = nullptr;
        const T *end = nullptr;
    };

    // `ends`: the records of the chunks up to and including each one.
    Records(const RecordChunks &chunks, const std::vector<size_t> &ends, Member member)
        : chunks(&chunks)
        , ends(&ends)
        , member(member)
    {
    }
    size_t size() const { return ends->empty() ? 0 : ends->back(); }
    bool empty() const { return size() == 0; }
    const T &operator[](size_t i) const
    {
        const size_t k = size_t(std::upper_bound(ends->begin(), ends->end(), i) - ends->begin());
        return ((*(*chunks)[k]).*member)[i - (k > 0 ? (*ends)[k - 1] : 0)];
    }
    const T &front() const { return (*this)[0]; }
    const T &back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(chunks, member, 0); }
    const_iterator end() const { return const_iterator(chunks, member, chunks->size()); }
    // The records one after the other in one vector (for code that wants them contiguous).
    std::vector<T> copied() const { return std::vector<T>(begin(), end()); }
    // The records of each chunk (some may hold none of this kind).
    size_t chunkCount() const { return chunks->size(); }
    const Vector &chunk(size_t k) const { return (*(*chunks)[k]).*member; }

private:
    const RecordChunks *chunks;
    const std::vector<size_t> *ends;
    Member member;
};

// The endings of the games scanned so far, engines by the ids of the tally that holds them.
class EndingTally {
public:
    qint64 games = 0;                   // games ended, every game with a tag
    std::vector<EngineEndings> engines; // by engine id; an engine of no game with two engines may be absent
    // The games that did not end normally, and the rated games, in file order.
    Records<EndedGame> ended() const { return Records<EndedGame>(recordChunks, endedEnds, &RecordChunk::ended); }
    Records<OpeningGame> openings() const
    {
        return Records<OpeningGame>(recordChunks, openingEnds, &RecordChunk::openings);
    }
    // The chunks that hold them, in file order (none empty).
    const RecordChunks &chunks() const { return recordChunks; }
    // The text of an opening: its FEN, or its first moves (empty when unknown).
    std::string_view openingKey(quint64 hash) const;

    // A game that ended (number games + 1): `white`, `black` ids or negative, `rated` as the tally counts;
    // its Round tag's value, its FEN tag's (`hasFen`) and its first moves with their hash (byteshash::of()).
    void add(int white, int black, bool rated, const GameEnd &end, int moves, std::string_view round, bool hasFen,
             std::string_view fen, std::string_view start, quint64 startHash);
    // Fetches the memory where the opening of `hash` would be looked up, for add() to find it there.
    void prefetchOpening(quint64 hash) const
    {
        if (!recordChunks.empty() && recordChunks.back()->openingTexts)
            recordChunks.back()->openingTexts->prefetch(hash);
    }
    // The games of `later`, scanned after these: its ids become map's, its numbers follow these.
    void absorb(const EndingTally &later, const std::vector<int> &map);
    // The same, `later`'s games moved out (it is left empty): its chunks are taken over, their records
    // renumbered in place (copied first where another tally shares them).
    void absorb(EndingTally &&later, const std::vector<int> &map);
    // The games of `front`, scanned before these, with the same ids: put first, these numbered after them.
    void prepend(EndingTally &&front);
    // Consecutive stretches of a file in file order, each with the map of its ids to those of the tally
    // they go into (empty: the same ids).
    struct Part {
        EndingTally *tally;
        const std::vector<int> *map;
    };
    // absorb() of every part one after the other into an empty tally, the parts moved out: each part's
    // chunks are renumbered in place, on up to `threads` threads, and taken over.
    static EndingTally joined(const std::vector<Part> &parts, int threads);
    // Forgets the last `ended` and `openings` records (those of the last games added); a chunk cut in two
    // is copied up to the cut, the chunks before it stay shared.
    void dropLast(size_t ended, size_t openings);
    // Joins the small chunks at the end into one when there are many, so that a tally that many small
    // reads added to keeps few chunks (the large ones, from the ranges of a whole read, are never copied).
    void compact();
    // The endings of engine `id`; null when it has none here.
    const EngineEndings *engine(int id) const;
    std::string_view round(const EndedGame &game) const { return textOf(game, game.roundAt, game.roundSize); }
    std::string_view words(const EndedGame &game) const { return textOf(game, game.wordsAt, game.wordsSize); }
    // The same endings, with `map` taking each of `other`'s ids to one of these (a check for the tests).
    bool same(const EndingTally &other, const std::vector<int> &map) const;

    // How many small chunks compact() leaves at the end at most, and the records a chunk may hold to
    // count as small.
    static constexpr size_t SMALL_CHUNKS = 16;
    static constexpr size_t SMALL_RECORDS = 1 << 16;

private:
    EngineEndings &engineAt(int id);
    // The chunk that add() writes into: the last one, when this tally alone holds it.
    RecordChunk &writable();
    void pushChunk(std::shared_ptr<RecordChunk> chunk);
    void recount();
    // `game`'s text at [at, at + size) in the texts of its chunk (found by its number).
    std::string_view textOf(const EndedGame &game, quint32 at, quint32 size) const;

    RecordChunks recordChunks;
    std::vector<size_t> endedEnds;   // the ended games of the chunks up to each one
    std::vector<size_t> openingEnds; // the same for the rated games
    std::vector<qint64> lastNumbers; // the number of the last ended game of the chunks up to each one
};

// A pair of games between the same two engines, the colours reversed: `first` had `white` as White.
struct GamePair {
    int white = -1;
    int black = -1;
    Result first{};
    Result second{};
    quint64 opening = 0;  // the first game's start
    bool oneStart = true; // both games began from it (a pair keyed by its round alone may not)
};

// The pairs of `games` in file order, as the match test pairs them (pairRecords()).
std::vector<GamePair> pairGames(const OpeningGame *games, size_t count);
inline std::vector<GamePair> pairGames(const std::vector<OpeningGame> &games)
{
    return pairGames(games.data(), games.size());
}
// The same over a tally's records.
std::vector<GamePair> pairGames(const Records<OpeningGame> &games);

struct OpeningCount {
    quint64 opening = 0;
    qint64 pairs = 0;    // pairs whose two games began from it
    qint64 byColour = 0; // pairs won twice by the same colour
};

// What decided the pairs: the colour or the engine, and the starts that the colour decided most often.
struct OpeningStats {
    qint64 pairs = 0;
    qint64 whiteTwice = 0;              // both games won by White (2-0 for White's side)
    qint64 blackTwice = 0;              // both games won by Black
    qint64 engineTwice = 0;             // both games won by the same engine
    std::vector<OpeningCount> byColour; // most decided by colour first (then most pairs, then by hash)
};

// The statistics of `pairs`, the starts by colour up to `limit` (those with at least one such pair); a pair
// whose games began from two starts counts in the totals but for no start.
OpeningStats openingStats(const std::vector<GamePair> &pairs, int limit = 10);

} // namespace headtohead
