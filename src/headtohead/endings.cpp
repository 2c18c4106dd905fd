// The endings rule as one table of words, the endings counted per engine and merged between ranges, and
// the pairs of games with what decided them.
#include "headtohead/endings.h"

#include "headtohead/rangemerge.h"

#include "common/byteshash.h"
#include "common/parallel.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace headtohead {

namespace {

enum class Cause : quint8 { Illegal, Stalled, Crash, Time, Adjudication, Other, Normal };

struct Words {
    std::string_view text; // lower case
    Cause cause;
};

// The table of the rule, in the order in which its words are tried (endings.h).
using namespace std::string_view_literals;
constexpr Words WORDS[] = {
    {"illegal"sv, Cause::Illegal},
    {"rules infraction"sv, Cause::Illegal},
    {"stalled"sv, Cause::Stalled},
    {"stalls"sv, Cause::Stalled},
    {"disconnect"sv, Cause::Crash},
    {"crash"sv, Cause::Crash},
    {"abandon"sv, Cause::Crash},
    {"connection lost"sv, Cause::Crash},
    {"terminated unexpectedly"sv, Cause::Crash},
    {"engine died"sv, Cause::Crash},
    {"on time"sv, Cause::Time},
    {"time forfeit"sv, Cause::Time},
    {"out of time"sv, Cause::Time},
    {"flag fell"sv, Cause::Time},
    {"timeout"sv, Cause::Time},
    {"time loss"sv, Cause::Time},
    {"adjudicat"sv, Cause::Adjudication},
    {"unterminated"sv, Cause::Other},
    {"interrupted"sv, Cause::Other},
    {"emergency"sv, Cause::Other},
    {"death"sv, Cause::Other},
    {"forfeit"sv, Cause::Other},
    {"normal"sv, Cause::Normal},
    {"mate"sv, Cause::Normal},
    {"resign"sv, Cause::Normal},
    {"repetition"sv, Cause::Normal},
    {"50-move"sv, Cause::Normal},
    {"fifty"sv, Cause::Normal},
    {"insufficient"sv, Cause::Normal},
    {"agreed"sv, Cause::Normal},
    {"agreement"sv, Cause::Normal},
    {"draw by"sv, Cause::Normal},
    {"wins"sv, Cause::Normal},
};

// The fewest ASCII letters of a word of the table.
constexpr size_t MIN_LETTERS = [] {
    size_t fewest = ~size_t(0);
    for (const Words &w : WORDS) {
        size_t letters = 0;
        for (const char c : w.text) letters += (c >= 'a' && c <= 'z') ? 1 : 0;
        fewest = std::min(fewest, letters);
    }
    return fewest;
}();

// Words longer than this are cut before they are looked through: endings are short.
constexpr size_t LOOKED_AT = 256;

struct Lowered {
    char text[LOOKED_AT];
    size_t size = 0;
    size_t letters = 0; // ASCII letters: every word of the table has at least four
    std::string_view view() const { return {text, size}; }
};

Lowered lowered(std::string_view words)
{
    Lowered out;
    out.size = std::min(words.size(), LOOKED_AT);
    for (size_t i = 0; i < out.size; ++i) {
        const char c = words[i];
        out.text[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        out.letters += (out.text[i] >= 'a' && out.text[i] <= 'z') ? 1 : 0;
    }
    return out;
}

// The first cause whose words occur, if any.
bool causeOf(const Lowered &lowered, Cause &cause)
{
    // An evaluation comment ("+0.35/21 1.2s"), the closing comment of most games, holds none of them.
    if (lowered.letters < MIN_LETTERS) return false;
    const std::string_view lower = lowered.view();
    for (const Words &w : WORDS) {
        if (lower.find(w.text) != std::string_view::npos) {
            cause = w.cause;
            return true;
        }
    }
    return false;
}

enum class Named : quint8 { None, White, Black };

// The side the words charge: the first named, or the other one when "wins" or "won" follows the name.
Named sideOf(std::string_view lower)
{
    const size_t white = lower.find("white");
    const size_t black = lower.find("black");
    if (white == std::string_view::npos && black == std::string_view::npos) return Named::None;
    const bool whiteFirst = black == std::string_view::npos || (white != std::string_view::npos && white < black);
    const std::string_view after = lower.substr((whiteFirst ? white : black) + 5);
    const bool winner = after.substr(0, 8).find("win") != std::string_view::npos ||
                        after.substr(0, 8).find("won") != std::string_view::npos;
    return whiteFirst != winner ? Named::White : Named::Black;
}

Named loserOf(Result result)
{
    if (result == Result::WhiteWins) return Named::Black;
    if (result == Result::BlackWins) return Named::White;
    return Named::None;
}

Ending otherForBoth(std::string_view words)
{
    Ending out;
    out.white = out.black = EndingColumn::Other;
    out.words = words;
    return out;
}

Ending endingOf(Cause cause, std::string_view words, Named named, Result result)
{
    Ending out;
    out.words = words;
    switch (cause) {
    case Cause::Normal: return Ending();
    case Cause::Other: return otherForBoth(words);
    case Cause::Adjudication:
        if (result == Result::WhiteWins) {
            out.white = EndingColumn::AdjudicatedWin;
            out.black = EndingColumn::AdjudicatedLoss;
        } else if (result == Result::BlackWins) {
            out.white = EndingColumn::AdjudicatedLoss;
            out.black = EndingColumn::AdjudicatedWin;
        } else if (result == Result::Draw) {
            out.white = out.black = EndingColumn::AdjudicatedDraw;
        } else {
            return otherForBoth(words);
        }
        return out;
    default: break;
    }
    const EndingColumn column = cause == Cause::Illegal   ? EndingColumn::IllegalMove
                                : cause == Cause::Stalled ? EndingColumn::Stalled
                                : cause == Cause::Crash   ? EndingColumn::Crash
                                                          : EndingColumn::TimeLoss;
    Named side = named;
    if (side == Named::None) side = loserOf(result);
    if (side == Named::None) return otherForBoth(words);
    (side == Named::White ? out.white : out.black) = column;
    return out;
}

// What a text's words say, whatever the game's result.
struct Reading {
    bool found = false;
    Cause cause = Cause::Normal;
    Named side = Named::None;
};

// Whether the words hold as many ASCII letters as the shortest word of the table: an evaluation comment
// ("+0.35/21 1.2s"), the closing comment of most games, does not, and is told without lowering it.
bool enoughLetters(std::string_view words)
{
    size_t letters = 0;
    for (size_t i = 0, n = std::min(words.size(), LOOKED_AT); i < n && letters < MIN_LETTERS; ++i) {
        const char c = char(words[i] | 0x20);
        letters += (c >= 'a' && c <= 'z') ? 1 : 0;
    }
    return letters >= MIN_LETTERS;
}

// The words' reading, the last short text read on this thread kept: a file's games mostly end in the
// same few words ("adjudication", "Draw by adjudication").
Reading reading(std::string_view words)
{
    Reading out;
    if (!enoughLetters(words)) return out;
    constexpr size_t KEPT = 64;
    thread_local char kept[KEPT];
    thread_local size_t keptSize = KEPT + 1;
    thread_local Reading keptReading;
    if (words.size() == keptSize && std::memcmp(words.data(), kept, keptSize) == 0) return keptReading;
    const Lowered lower = lowered(words);
    out.found = causeOf(lower, out.cause);
    if (out.found) out.side = sideOf(lower.view());
    if (words.size() <= KEPT) {
        std::memcpy(kept, words.data(), words.size());
        keptSize = words.size();
        keptReading = out;
    }
    return out;
}

} // namespace

Ending classifyEnding(const GameEnd &game)
{
    for (const std::string_view words : {game.details, game.comment, game.termination}) {
        if (words.empty()) continue;
        const Reading read = reading(words);
        if (read.found) return endingOf(read.cause, words, read.side, game.result);
    }
    if (game.hasTermination && !game.termination.empty()) return otherForBoth(game.termination);
    return Ending();
}

// --- the endings per engine ----------------------------------------------------------------------------

EngineEndings &EngineEndings::operator+=(const EngineEndings &other)
{
    for (size_t c = 0; c < counts.size(); ++c) counts[c] += other.counts[c];
    games += other.games;
    normal += other.normal;
    moves += other.moves;
    timed += other.timed;
    return *this;
}

qint64 EngineEndings::abnormal() const
{
    qint64 n = 0;
    for (int c = 0; c < int(EndingColumn::AdjudicatedWin); ++c) n += counts[size_t(c)];
    return n;
}

EngineEndings &EndingTally::engineAt(int id)
{
    if (size_t(id) >= engines.size()) engines.resize(size_t(id) + 1);
    return engines[size_t(id)];
}

const EngineEndings *EndingTally::engine(int id) const
{
    return id >= 0 && size_t(id) < engines.size() ? &engines[size_t(id)] : nullptr;
}

namespace {

quint64 textHash(std::string_view text) { return byteshash::of(text.data(), text.size()); }

// Room for `more` items beyond the size, grown eightfold when short: room reserved and not yet used costs
// address space rather than pages, where doubling would write each record once more into a fresh copy,
// page faults and all.
template <typename Container> void roomFor(Container &c, size_t more)
{
    if (c.size() + more > c.capacity()) c.reserve(std::max<size_t>({c.size() + more, c.capacity() * 8, 256}));
}

} // namespace

void OpeningTexts::note(quint64 hash, std::string_view text)
{
    if (!cells.empty()) {
        const size_t mask = cells.size() - 1;
        for (size_t i = size_t(hash) & mask; cells[i].id >= 0; i = (i + 1) & mask)
            if (cells[i].hash == hash) return;
    }
    const int id = int(ends.size());
    roomFor(bytes, text.size());
    roomFor(ends, 1);
    roomFor(hashes, 1);
    bytes.append(text);
    ends.push_back(bytes.size());
    hashes.push_back(hash);
    if (2 * hashes.size() > cells.size()) {
        cells.assign(std::max<size_t>(64, cells.size() * 2), Cell{0, -1});
        const size_t mask = cells.size() - 1;
        for (size_t k = 0; k < hashes.size(); ++k) {
            size_t i = size_t(hashes[k]) & mask;
            while (cells[i].id >= 0) i = (i + 1) & mask;
            cells[i] = Cell{hashes[k], int(k)};
        }
    } else {
        const size_t mask = cells.size() - 1;
        size_t i = size_t(hash) & mask;
        while (cells[i].id >= 0) i = (i + 1) & mask;
        cells[i] = Cell{hash, id};
    }
}

bool OpeningTexts::find(quint64 hash, std::string_view &text) const
{
    if (cells.empty()) return false;
    const size_t mask = cells.size() - 1;
    for (size_t i = size_t(hash) & mask; cells[i].id >= 0; i = (i + 1) & mask) {
        if (cells[i].hash != hash) continue;
        const size_t id = size_t(cells[i].id);
        const size_t from = id > 0 ? ends[id - 1] : 0;
        text = std::string_view(bytes).substr(from, ends[id] - from);
        return true;
    }
    return false;
}

namespace {

// Whether `chunk` may be written: no other tally holds it. The fence orders the writes after the reads
// that the other holders made before letting it go.
bool sole(const std::shared_ptr<RecordChunk> &chunk)
{
    if (chunk.use_count() != 1) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

bool sole(const std::shared_ptr<OpeningTexts> &texts)
{
    if (texts.use_count() != 1) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

// `chunk` itself when no other tally holds it, else a copy of it to write into.
std::shared_ptr<RecordChunk> owned(std::shared_ptr<RecordChunk> chunk)
{
    return sole(chunk) ? std::move(chunk) : std::make_shared<RecordChunk>(*chunk);
}

bool identity(const std::vector<int> *map)
{
    if (!map) return true;
    for (size_t i = 0; i < map->size(); ++i)
        if ((*map)[i] != int(i)) return false;
    return true;
}

// The chunk's records numbered `shift` games later and their ids taken through `map` (null: kept).
void renumber(RecordChunk &chunk, qint64 shift, const std::vector<int> *map)
{
    const auto id = [map](int i) { return i >= 0 && map ? (*map)[size_t(i)] : i; };
    for (EndedGame &game : chunk.ended) {
        game.number += shift;
        game.white = id(game.white);
        game.black = id(game.black);
    }
    if (!map) return;
    for (OpeningGame &game : chunk.openings) {
        game.white = id(game.white);
        game.black = id(game.black);
    }
}

// `chunks` one after the other in one chunk; the opening texts it needs noted in a table of its own.
std::shared_ptr<RecordChunk> joinedChunk(const RecordChunk *const *chunks, size_t count)
{
    auto out = std::make_shared<RecordChunk>();
    size_t ended = 0, openings = 0, texts = 0;
    for (size_t k = 0; k < count; ++k) {
        ended += chunks[k]->ended.size();
        openings += chunks[k]->openings.size();
        texts += chunks[k]->texts.size();
    }
    out->ended.reserve(ended);
    out->openings.reserve(openings);
    out->texts.reserve(texts);
    out->openingTexts = std::make_shared<OpeningTexts>();
    for (size_t k = 0; k < count; ++k) {
        const RecordChunk &from = *chunks[k];
        const quint32 shift = quint32(out->texts.size());
        out->texts += from.texts;
        for (EndedGame game : from.ended) {
            game.roundAt += shift;
            game.wordsAt += shift;
            out->ended.push_back(game);
        }
        out->openings.insert(out->openings.end(), from.openings.begin(), from.openings.end());
        std::string_view text;
        for (const OpeningGame &game : from.openings)
            if (from.openingTexts && from.openingTexts->find(game.opening, text))
                out->openingTexts->note(game.opening, text);
    }
    return out;
}

} // namespace

std::string_view EndingTally::openingKey(quint64 hash) const
{
    std::string_view text;
    const OpeningTexts *looked = nullptr;
    for (const std::shared_ptr<RecordChunk> &chunk : recordChunks) {
        // A chunk cut from the one before shares its table.
        const OpeningTexts *texts = chunk->openingTexts.get();
        if (!texts || texts == looked) continue;
        looked = texts;
        if (texts->find(hash, text)) return text;
    }
    return {};
}

void EndingTally::recount()
{
    endedEnds.clear();
    openingEnds.clear();
    lastNumbers.clear();
    size_t ended = 0, openings = 0;
    qint64 last = 0;
    for (const std::shared_ptr<RecordChunk> &chunk : recordChunks) {
        ended += chunk->ended.size();
        openings += chunk->openings.size();
        if (!chunk->ended.empty()) last = chunk->ended.back().number;
        endedEnds.push_back(ended);
        openingEnds.push_back(openings);
        lastNumbers.push_back(last);
    }
}

void EndingTally::pushChunk(std::shared_ptr<RecordChunk> chunk)
{
    if (chunk->empty()) return;
    endedEnds.push_back(endedEnds.empty() ? chunk->ended.size() : endedEnds.back() + chunk->ended.size());
    openingEnds.push_back(openingEnds.empty() ? chunk->openings.size() : openingEnds.back() + chunk->openings.size());
    const qint64 before = lastNumbers.empty() ? 0 : lastNumbers.back();
    lastNumbers.push_back(chunk->ended.empty() ? before : chunk->ended.back().number);
    recordChunks.push_back(std::move(chunk));
}

RecordChunk &EndingTally::writable()
{
    // A chunk that another tally holds, or whose opening texts another chunk refers to, stays as it is:
    // the games go into a chunk of their own.
    if (recordChunks.empty() || !sole(recordChunks.back()) ||
        (recordChunks.back()->openingTexts && !sole(recordChunks.back()->openingTexts))) {
        recordChunks.push_back(std::make_shared<RecordChunk>());
        endedEnds.push_back(endedEnds.empty() ? 0 : endedEnds.back());
        openingEnds.push_back(openingEnds.empty() ? 0 : openingEnds.back());
        lastNumbers.push_back(lastNumbers.empty() ? 0 : lastNumbers.back());
    }
    return *recordChunks.back();
}

std::string_view EndingTally::textOf(const EndedGame &game, quint32 at, quint32 size) const
{
    const size_t k =
        size_t(std::lower_bound(lastNumbers.begin(), lastNumbers.end(), game.number) - lastNumbers.begin());
    if (k >= recordChunks.size()) return {};
    return std::string_view(recordChunks[k]->texts).substr(at, size);
}

void EndingTally::add(int white, int black, bool rated, const GameEnd &end, int moves, std::string_view round,
                      bool hasFen, std::string_view fen, std::string_view start, quint64 startHash)
{
    ++games;
    if (white < 0 || black < 0 || white == black) return;
    const Ending ending = classifyEnding(end);
    engineAt(std::max(white, black)); // room for both before either is held
    EngineEndings &w = engineAt(white);
    EngineEndings &b = engineAt(black);
    if (ending.white != EndingColumn::None) ++w.counts[size_t(ending.white)];
    if (ending.black != EndingColumn::None) ++b.counts[size_t(ending.black)];
    if (rated) {
        for (EngineEndings *side : {&w, &b}) {
            ++side->games;
            if (ending.normal()) ++side->normal;
            if (moves > 0) {
                side->moves += moves;
                ++side->timed;
            }
        }
        const std::string_view opening = hasFen ? fen : start;
        const quint64 hash = hasFen ? textHash(fen) : startHash;
        RecordChunk &chunk = writable();
        if (!chunk.openingTexts) chunk.openingTexts = std::make_shared<OpeningTexts>();
        chunk.openingTexts->note(hash, opening);
        roomFor(chunk.openings, 1);
        chunk.openings.push_back(OpeningGame{white, black, end.result, hasFen, hash, roundKey(round)});
        ++openingEnds.back();
    }
    if (!ending.normal()) {
        RecordChunk &chunk = writable();
        std::string &texts = chunk.texts;
        EndedGame game{games, white, black, end.result, ending.white, ending.black};
        game.roundAt = quint32(texts.size());
        game.roundSize = quint32(round.size());
        roomFor(texts, round.size() + ending.words.size());
        texts.append(round);
        // Words the game before ended in too are not written again: most abnormal games of a file end
        // in the same words.
        const EndedGame *before = chunk.ended.empty() ? nullptr : &chunk.ended.back();
        if (before && std::string_view(texts).substr(before->wordsAt, before->wordsSize) == ending.words) {
            game.wordsAt = before->wordsAt;
        } else {
            game.wordsAt = quint32(texts.size());
            texts.append(ending.words);
        }
        game.wordsSize = quint32(ending.words.size());
        roomFor(chunk.ended, 1);
        chunk.ended.push_back(game);
        ++endedEnds.back();
        lastNumbers.back() = games;
    }
}

void EndingTally::absorb(const EndingTally &later, const std::vector<int> &map)
{
    EndingTally copy = later;
    absorb(std::move(copy), map);
}

void EndingTally::absorb(EndingTally &&later, const std::vector<int> &map)
{
    const auto id = [&map](int i) { return i >= 0 ? map[size_t(i)] : i; };
    for (size_t i = 0; i < later.engines.size(); ++i) {
        const EngineEndings &from = later.engines[i];
        EngineEndings &to = engineAt(id(int(i)));
        to += from;
    }
    const bool same = identity(&map);
    for (std::shared_ptr<RecordChunk> &chunk : later.recordChunks) {
        if (games != 0 || !same) {
            chunk = owned(std::move(chunk));
            renumber(*chunk, games, same ? nullptr : &map);
        }
        pushChunk(std::move(chunk));
    }
    games += later.games;
    later = EndingTally();
}

EndingTally EndingTally::joined(const std::vector<Part> &parts, int threads)
{
    struct Renumbered {
        std::shared_ptr<RecordChunk> chunk;
        qint64 shift;
        const std::vector<int> *map;
    };
    EndingTally out;
    std::vector<Renumbered> chunks;
    qint64 games = 0;
    for (const Part &at : parts) {
        EndingTally &part = *at.tally;
        const std::vector<int> *map = identity(at.map) ? nullptr : at.map;
        for (size_t i = 0; i < part.engines.size(); ++i) {
            const EngineEndings &from = part.engines[i];
            EngineEndings &to = out.engineAt(map ? (*map)[i] : int(i));
            to += from;
        }
        for (std::shared_ptr<RecordChunk> &chunk : part.recordChunks) chunks.push_back({std::move(chunk), games, map});
        games += part.games;
        part = EndingTally();
    }
    out.games = games;
    // Each chunk renumbered where it lies, on the threads: the records are written over, not copied.
    parallel::forEach(chunks.size(), threads, [&chunks](size_t k) {
        Renumbered &r = chunks[k];
        if (r.shift == 0 && !r.map) return;
        r.chunk = owned(std::move(r.chunk));
        renumber(*r.chunk, r.shift, r.map);
    });
    for (Renumbered &r : chunks) out.pushChunk(std::move(r.chunk));
    return out;
}

void EndingTally::prepend(EndingTally &&front)
{
    for (size_t i = 0; i < front.engines.size(); ++i) {
        const EngineEndings &from = front.engines[i];
        EngineEndings &to = engineAt(int(i));
        to += from;
    }
    RecordChunks mine = std::move(recordChunks);
    recordChunks = std::move(front.recordChunks);
    recount();
    for (std::shared_ptr<RecordChunk> &chunk : mine) {
        if (front.games != 0) {
            chunk = owned(std::move(chunk));
            renumber(*chunk, front.games, nullptr);
        }
        pushChunk(std::move(chunk));
    }
    games += front.games;
    front = EndingTally();
}

void EndingTally::dropLast(size_t ended, size_t openings)
{
    while ((ended > 0 || openings > 0) && !recordChunks.empty()) {
        const RecordChunk &last = *recordChunks.back();
        if (last.ended.size() <= ended && last.openings.size() <= openings) {
            ended -= last.ended.size();
            openings -= last.openings.size();
            recordChunks.pop_back();
            continue;
        }
        // The games kept lie at the start of the chunk: a copy up to the cut, with its texts (those of the
        // games dropped too, no longer referred to) and its opening texts shared.
        auto cut = std::make_shared<RecordChunk>();
        cut->ended.assign(last.ended.begin(), last.ended.end() - ptrdiff_t(std::min(ended, last.ended.size())));
        cut->openings.assign(last.openings.begin(),
                             last.openings.end() - ptrdiff_t(std::min(openings, last.openings.size())));
        cut->texts = last.texts;
        cut->openingTexts = last.openingTexts;
        recordChunks.back() = std::move(cut);
        if (recordChunks.back()->empty()) recordChunks.pop_back();
        break;
    }
    recount();
}

void EndingTally::compact()
{
    // As a binary counter: the last two small chunks are joined while the one before holds no more than
    // the last, so that the small ones are a few, of sizes growing towards the front, and each record is
    // copied a few times at most on its way into a large chunk.
    bool changed = false;
    while (recordChunks.size() >= 2) {
        const RecordChunk &last = *recordChunks.back();
        const RecordChunk &before = *recordChunks[recordChunks.size() - 2];
        const size_t both = last.records() + before.records();
        if (before.records() > last.records() || both > SMALL_RECORDS) break;
        const RecordChunk *two[] = {&before, &last};
        std::shared_ptr<RecordChunk> one = joinedChunk(two, 2);
        recordChunks.pop_back();
        recordChunks.back() = std::move(one);
        changed = true;
    }
    // Sizes that shrink slowly from one to the next do not join so: past a few small chunks at the end,
    // the later half of them is joined at once.
    size_t run = 0;
    while (run < recordChunks.size() && recordChunks[recordChunks.size() - 1 - run]->records() <= SMALL_RECORDS) ++run;
    if (run > SMALL_CHUNKS) {
        std::vector<const RecordChunk *> from;
        for (size_t k = recordChunks.size() - run / 2 - 1; k < recordChunks.size(); ++k)
            from.push_back(recordChunks[k].get());
        std::shared_ptr<RecordChunk> one = joinedChunk(from.data(), from.size());
        recordChunks.resize(recordChunks.size() - from.size());
        recordChunks.push_back(std::move(one));
        changed = true;
    }
    if (changed) recount();
}

bool EndingTally::same(const EndingTally &other, const std::vector<int> &map) const
{
    const Records<EndedGame> mineEnded = ended();
    const Records<EndedGame> theirEnded = other.ended();
    const Records<OpeningGame> mineOpenings = openings();
    const Records<OpeningGame> theirOpenings = other.openings();
    if (games != other.games || mineEnded.size() != theirEnded.size() || mineOpenings.size() != theirOpenings.size())
        return false;
    const auto id = [&map](int i) { return i >= 0 ? map[size_t(i)] : i; };
    for (size_t i = 0; i < other.engines.size(); ++i) {
        const EngineEndings *mine = engine(id(int(i)));
        const EngineEndings &theirs = other.engines[i];
        if (!mine) {
            if (theirs.games || theirs.abnormal() || theirs.timed) return false;
            continue;
        }
        if (mine->counts != theirs.counts || mine->games != theirs.games || mine->normal != theirs.normal ||
            mine->moves != theirs.moves || mine->timed != theirs.timed)
            return false;
    }
    for (auto at = mineEnded.begin(), them = theirEnded.begin(); at != mineEnded.end(); ++at, ++them) {
        const EndedGame &a = *at;
        const EndedGame &b = *them;
        if (a.number != b.number || a.white != id(b.white) || a.black != id(b.black) || a.result != b.result ||
            a.whiteColumn != b.whiteColumn || a.blackColumn != b.blackColumn || round(a) != other.round(b) ||
            words(a) != other.words(b))
            return false;
    }
    for (auto at = mineOpenings.begin(), them = theirOpenings.begin(); at != mineOpenings.end(); ++at, ++them) {
        const OpeningGame &a = *at;
        const OpeningGame &b = *them;
        if (a.white != id(b.white) || a.black != id(b.black) || a.result != b.result || a.round != b.round ||
            a.hasFen != b.hasFen || openingKey(a.opening) != other.openingKey(b.opening))
            return false;
    }
    return true;
}

// --- pairs and openings ------------------------------------------------------------------------------------

namespace {

// The pairs of `pairing` as records of their games, `at` giving a game by its place.
template <typename At> std::vector<GamePair> pairsOf(const Pairing &pairing, At at)
{
    std::vector<GamePair> pairs;
    pairs.reserve(pairing.pairs.size());
    for (const PairedGames &p : pairing.pairs) {
        const OpeningGame &first = at(p.first);
        const OpeningGame &second = at(p.second);
        pairs.push_back(GamePair{first.white, first.black, first.result, second.result, first.opening,
                                 first.opening == second.opening});
    }
    return pairs;
}

} // namespace

std::vector<GamePair> pairGames(const OpeningGame *games, size_t count)
{
    return pairsOf(pairRecords(games, count), [games](size_t i) -> const OpeningGame & { return games[i]; });
}

std::vector<GamePair> pairGames(const Records<OpeningGame> &games)
{
    std::vector<RecordSpan> spans;
    std::vector<size_t> starts; // the place of each span's first game
    size_t start = 0;
    for (size_t k = 0; k < games.chunkCount(); ++k) {
        const OpeningGames &chunk = games.chunk(k);
        if (chunk.empty()) continue;
        spans.push_back(RecordSpan{chunk.data(), chunk.size()});
        starts.push_back(start);
        start += chunk.size();
    }
    // A pair's two games mostly lie in one chunk: the span of the game looked up before is tried first.
    size_t near = 0;
    return pairsOf(pairRecords(spans), [&](size_t i) -> const OpeningGame & {
        if (i < starts[near] || i - starts[near] >= spans[near].count)
            near = size_t(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
        return spans[near].games[i - starts[near]];
    });
}

OpeningStats openingStats(const std::vector<GamePair> &pairs, int limit)
{
    OpeningStats stats;
    QHash<quint64, OpeningCount> byOpening;
    for (const GamePair &pair : pairs) {
        ++stats.pairs;
        const bool whiteTwice = pair.first == Result::WhiteWins && pair.second == Result::WhiteWins;
        const bool blackTwice = pair.first == Result::BlackWins && pair.second == Result::BlackWins;
        // The first game's White wins it as White and the second as Black.
        const bool engineTwice = (pair.first == Result::WhiteWins && pair.second == Result::BlackWins) ||
                                 (pair.first == Result::BlackWins && pair.second == Result::WhiteWins);
        stats.whiteTwice += whiteTwice;
        stats.blackTwice += blackTwice;
        stats.engineTwice += engineTwice;
        if (!pair.oneStart) continue;
        OpeningCount &count = byOpening[pair.opening];
        count.opening = pair.opening;
        ++count.pairs;
        if (whiteTwice || blackTwice) ++count.byColour;
    }
    for (const OpeningCount &count : byOpening)
        if (count.byColour > 0) stats.byColour.push_back(count);
    std::sort(stats.byColour.begin(), stats.byColour.end(), [](const OpeningCount &a, const OpeningCount &b) {
        if (a.byColour != b.byColour) return a.byColour > b.byColour;
        if (a.pairs != b.pairs) return a.pairs > b.pairs;
        return a.opening < b.opening;
    });
    if (stats.byColour.size() > size_t(std::max(limit, 0))) stats.byColour.resize(size_t(std::max(limit, 0)));
    return stats;
}

} // namespace headtohead
