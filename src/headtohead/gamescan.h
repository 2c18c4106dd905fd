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
    size_t home(quint64 key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift); }
    void grow() { rehash(cells.empty() ? 64 : cells.size() * 2); }
    void rehash(size_t capacity);

    std::vector<Slot> cells;
    qsizetype used = 0;
    int shift = 64;
};

// The games counted so far: every engine name met in a White or Black tag, and per ordered pair
// (white, black) the score from White's side.
class Tally {
public:
    // The id of `name`, adding it when new. Ids are positions in names().
    int idOf(const QString &name);
    const QStringList &names() const { return engineNames; }
    // Score of `white` against `black` in the games where `white` had the white pieces.
    const PairTable &pairs() const { return pairScores; }
    static quint64 pairKey(int white, int black) { return quint64(quint32(white)) << 32 | quint32(black); }

    qint64 counted = 0; // games with both names, two different engines and a result of 1-0, 0-1 or 1/2-1/2
    qint64 leftOut = 0; // every other game

    void addScore(int white, int black, const Score &score);
    // Room for `count` pairs, so that absorbing many tallies grows the pair table once.
    void reservePairs(qsizetype count) { pairScores.reserve(count); }
    // Adds `other`'s games; returns, for each id of `other`, its id here.
    std::vector<int> absorb(const Tally &other);

    // The same games, compared by names rather than ids (two tallies built in different orders agree).
    bool sameGames(const Tally &other) const;

private:
    QStringList engineNames;
    QHash<QString, int> ids;
    PairTable pairScores;
};

// A game's result tag as the count reads it.
enum class Result : quint8 { Absent, Other, WhiteWins, Draw, BlackWins };

// The tags of one game that the count needs, each the first of its kind in the tag section; -1 for a
// name that is absent.
struct GameTags {
    int white = -1;
    int black = -1;
    Result result = Result::Absent;
    // Fills what this one lacks from `later` (tags read after these).
    void fillFrom(const GameTags &later);
};

// What a line is to the game structure. Blank lines belong to no part of a game.
enum class LineClass : quint8 { None, Tag, Move };

// The partial result of scanning one byte range that begins at a line start. A game begins at a tag line
// that follows move text; inside the range that is certain, but whether the range's first tag lines open a
// game or continue the tags of the game before it depends on the line before the range. So the range keeps
// the tags of its first part (`head`) and of its last game (`tail`) apart, and counts only the games that
// lie wholly between.
struct RangeResult {
    LineClass first = LineClass::None; // class of the first non-blank line
    LineClass last = LineClass::None;  // class of the last non-blank line
    GameTags head;                     // tags read before the first game that begins inside the range
    bool hasStart = false;             // a game begins inside the range (a tag line after move text)
    GameTags tail;                     // tags of the last game that begins inside the range
    Tally tally;                       // the names met and the games wholly inside

    bool isEmpty() const { return first == LineClass::None; }
};

// `a` followed directly by `b` (the range after it): exactly what one scan of both ranges gives.
RangeResult merged(RangeResult a, const RangeResult &b);
// The result of the whole file, once every range is merged: the first and last games are counted.
Tally finished(RangeResult whole);

// The line rule (as the engine list reads names): a line ends at LF, CR LF or a lone CR, is decoded as
// UTF-8 (bad bytes become U+FFFD) and trimmed. Empty, it is blank; opening with '[', it is a tag line;
// anything else is move text. A tag line that matches \[(White|Black|Result)\s+"(.+?)"\] at its start
// gives that tag's value, trimmed. The first White, Black and Result tags of a game are its own.
//
// Pushed bytes of one range, in blocks of any size. Memory stays at the names and pairs met, plus a line
// cut by a block end only when it is a tag line whose value is still open.
class GameScanner {
public:
    GameScanner();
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

struct ScanOutcome {
    Tally tally;
    QString error; // the system's description of a read failure; null on success
    bool ok() const { return error.isNull(); }
};

inline constexpr qint64 DEFAULT_BLOCK = rangescan::DEFAULT_BLOCK;

// One sequential reader over the device, in blocks of `blockSize` bytes, never whole.
ScanOutcome scanGames(QIODevice &device, qint64 blockSize = DEFAULT_BLOCK);
// Opens `path` and scans it; a failure to open or read comes back as `error`. A large regular file that
// sits in the page cache is scanned in ranges on several threads, chosen as for the engine names
// (rangescan::scanFile(), which also says what a file that changes while it is read gives); the ranges'
// results, merged in file order, are those of one reader. Each range holds the names and pairs it met
// until the merge.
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
// The ranged scan of `size` bytes of `source` as rangescan::scanRanges() cuts them, merged.
ScanOutcome scanGamesInRanges(rangescan::Source &source, qint64 size, int ranges, int threads,
                              qint64 blockSize = DEFAULT_BLOCK);
// Scans `bytes` as one range.
RangeResult scanRange(QByteArrayView bytes, qint64 blockSize = DEFAULT_BLOCK);

// The same rule done the slow way: the whole text decoded, split into lines, each matched with a regular
// expression, games cut by a plain pass over the lines.
Tally referenceGames(QByteArrayView bytes);

} // namespace headtohead
