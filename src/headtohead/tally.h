// The games counted: one side's score, the flat table of scores by pair of engines, and the tally of the
// engines' names and their pairs' scores that every scan of games fills.
#pragma once

#include "headtohead/endings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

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
    // Takes `key` out, if present: the keys after it in its probe run move back, as if it had never
    // been inserted.
    void erase(quint64 key);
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
    // How the games ended, engines by the ids here. absorb() leaves them: the merge of ranges adds them
    // in file order.
    EndingTally endings;

    void addScore(int white, int black, const Score &score);
    // Takes back `score` that addScore() added; a pair left without games is gone, as if never met.
    void takeScore(int white, int black, const Score &score);
    // Forgets the names from id `count` on, which no game held may name any more.
    void keepNames(int count);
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

} // namespace headtohead
