// The pair table (open addressing, and its parallel join of many tables), the engines' names by their
// bytes, and the tally that holds both.
#include "headtohead/tally.h"

#include "common/byteshash.h"
#include "common/parallel.h"
#include "common/textfile.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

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

void PairTable::erase(quint64 key)
{
    if (cells.empty()) return;
    const size_t mask = cells.size() - 1;
    size_t hole = home(key);
    while (cells[hole].key != key) {
        if (cells[hole].key == EMPTY) return;
        hole = (hole + 1) & mask;
    }
    // Each key further along the run moves into the hole when the hole lies on its probe from its home.
    for (size_t i = (hole + 1) & mask; cells[i].key != EMPTY; i = (i + 1) & mask) {
        const size_t start = home(cells[i].key);
        const bool reaches = hole <= i ? (start <= hole || start > i) : (start <= hole && start > i);
        if (!reaches) continue;
        cells[hole] = cells[i];
        hole = i;
    }
    cells[hole] = Slot{EMPTY, Score()};
    --used;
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
    const auto estimatedKeys = [](const std::vector<Source> &sources, const auto &keyOf, int threads) {
        constexpr int bitsLog = 20;
        constexpr size_t words = (size_t(1) << bitsLog) / 64;
        std::vector<std::vector<quint64>> marks(sources.size());
        parallel::forEach(sources.size(), threads, [&](size_t i) {
            std::vector<quint64> &mine = marks[i];
            mine.assign(words, 0);
            for (const Slot &slot : sources[i].table->cells) {
                if (slot.key == EMPTY) continue;
                const quint64 key = keyOf(sources[i], slot.key);
                const size_t bit = size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bitsLog));
                mine[bit / 64] |= quint64(1) << (bit % 64);
            }
        });
        size_t clear = 0;
        for (size_t w = 0; w < words; ++w) {
            quint64 word = 0;
            for (const std::vector<quint64> &mine : marks) word |= mine[w];
            clear += size_t(64 - __builtin_popcountll(word));
        }
        if (clear == 0) return std::numeric_limits<qsizetype>::max();
        const double bits = double(size_t(1) << bitsLog);
        return qsizetype(-bits * std::log(double(clear) / bits) * 1.1) + 1024;
    };
    // The sources share most of their pairs, so their sum over-counts the keys several times over: the
    // table is sized for the keys counted on a bitmap (each key sets one bit, the share of bits left
    // clear tells how many keys there are), with room to spare, so that it need not shrink once filled.
    const size_t capacity =
        capacityFor(0, threads > 1 && total >= 16384 ? std::min(total, estimatedKeys(sources, keyOf, threads)) : total);
    // Stretches of at least 4,096 slots, up to 256 of them (more than threads, so that they even out).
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
    // An estimate short of the keys leaves the table more than half full: the spilled keys make room
    // as they go in, and a table that spilled none is regrown here.
    if (2 * out.used > qsizetype(out.cells.size())) out.rehash(capacityFor(0, out.used));
    // A spilled key probes on into the next stretches, now filled: none of them holds it yet, and the
    // slots before its place stay taken, as one insertion after the other leaves them.
    for (const std::vector<Slot> &stretch : spilled)
        for (const Slot &slot : stretch) out[slot.key] += slot.score;
    // Sized for every source's keys, most of them the same pairs: a table far larger than its keys would
    // cost its memory, and a copy of it, for as long as it is held.
    const size_t fit = capacityFor(0, out.used);
    if (fit * 4 <= out.cells.size()) out.rehash(fit);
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

quint32 Tally::nameHash(const char *bytes, size_t size) { return quint32(byteshash::of(bytes, size) >> 32); }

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

void Tally::takeScore(int white, int black, const Score &score)
{
    const quint64 key = pairKey(white, black);
    Score &left = pairScores[key];
    left.wins -= score.wins;
    left.draws -= score.draws;
    left.losses -= score.losses;
    if (left.games() == 0) pairScores.erase(key);
}

void Tally::keepNames(int count)
{
    if (count >= engineNames.size()) return;
    engineNames.resize(count);
    engineBytes.resize(count);
    hashes.resize(size_t(count));
    std::fill(ids.begin(), ids.end(), NameCell{0, -1});
    for (size_t known = 0; known < hashes.size(); ++known) placeName(hashes[known], int(known));
}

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

} // namespace headtohead
