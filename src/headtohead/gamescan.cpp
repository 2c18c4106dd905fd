// The game scan: line ends found with memchr, move text judged by its first byte, tag lines matched by
// hand on their bytes, and only engine names (once per distinct spelling) and unusual results decoded;
// run over ranges of a file in parallel where that pays, the ranges' results merged in file order.
#include "headtohead/gamescan.h"

#include "common/textfile.h"
#include "pgn/lineloop.h"
#include "pgn/pgnbytes.h"

#include <QChar>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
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

void PairTable::reserve(qsizetype count)
{
    size_t capacity = std::max<size_t>(cells.size(), 64);
    while (qsizetype(capacity) < 2 * count) capacity *= 2;
    if (capacity != cells.size()) rehash(capacity);
}

void PairTable::rehash(size_t capacity)
{
    std::vector<Slot> old = std::move(cells);
    shift = 64 - int(std::log2(double(capacity)) + 0.5);
    cells.assign(capacity, Slot{EMPTY, Score()});
    const size_t mask = capacity - 1;
    for (const Slot &slot : old) {
        if (slot.key == EMPTY) continue;
        size_t i = home(slot.key);
        while (cells[i].key != EMPTY) i = (i + 1) & mask;
        cells[i] = slot;
    }
}

// --- Tally -------------------------------------------------------------------------------------------

int Tally::idOf(const QString &name)
{
    const auto known = ids.constFind(name);
    if (known != ids.cend()) return *known;
    const int id = int(engineNames.size());
    engineNames.append(name);
    ids.insert(name, id);
    return id;
}

void Tally::addScore(int white, int black, const Score &score) { pairScores[pairKey(white, black)] += score; }

std::vector<int> Tally::absorb(const Tally &other)
{
    std::vector<int> map;
    map.reserve(size_t(other.engineNames.size()));
    for (const QString &name : other.engineNames) map.push_back(idOf(name));
    pairScores.reserve(pairScores.size() + other.pairScores.size());
    for (auto it = other.pairScores.cbegin(); it != other.pairScores.cend(); ++it)
        addScore(map[size_t(it.key() >> 32)], map[size_t(it.key() & 0xFFFFFFFFu)], it.value());
    counted += other.counted;
    leftOut += other.leftOut;
    return map;
}

bool Tally::sameGames(const Tally &other) const
{
    if (counted != other.counted || leftOut != other.leftOut) return false;
    if (QSet<QString>(engineNames.cbegin(), engineNames.cend()) !=
        QSet<QString>(other.engineNames.cbegin(), other.engineNames.cend()))
        return false;
    const auto byName = [](const Tally &t) {
        QHash<QPair<QString, QString>, Score> scores;
        for (auto it = t.pairScores.cbegin(); it != t.pairScores.cend(); ++it)
            scores[{t.engineNames.at(qsizetype(it.key() >> 32)),
                    t.engineNames.at(qsizetype(it.key() & 0xFFFFFFFFu))}] += it.value();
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

void GameTags::fillFrom(const GameTags &later)
{
    if (white < 0) white = later.white;
    if (black < 0) black = later.black;
    if (result == Result::Absent) result = later.result;
}

namespace {

void countGame(Tally &tally, const GameTags &game)
{
    const bool decided =
        game.result == Result::WhiteWins || game.result == Result::Draw || game.result == Result::BlackWins;
    if (game.white < 0 || game.black < 0 || game.white == game.black || !decided) {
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

GameTags remapped(GameTags tags, const std::vector<int> &map)
{
    if (tags.white >= 0) tags.white = map[size_t(tags.white)];
    if (tags.black >= 0) tags.black = map[size_t(tags.black)];
    return tags;
}

Result resultOf(const QString &trimmed)
{
    if (trimmed == u"1-0") return Result::WhiteWins;
    if (trimmed == u"0-1") return Result::BlackWins;
    if (trimmed == u"1/2-1/2") return Result::Draw;
    return Result::Other;
}

} // namespace

RangeResult merged(RangeResult a, const RangeResult &b)
{
    if (b.isEmpty()) return a;
    if (a.isEmpty()) return b;
    const std::vector<int> map = a.tally.absorb(b.tally);
    const GameTags bHead = remapped(b.head, map);
    const GameTags bTail = remapped(b.tail, map);

    RangeResult r = std::move(a);
    if (b.first == LineClass::Tag && r.last == LineClass::Move) {
        // b opens with a game of its own: a's last game ends here.
        if (r.hasStart) countGame(r.tally, r.tail);
        if (b.hasStart) {
            countGame(r.tally, bHead);
            r.tail = bTail;
        } else {
            r.tail = bHead;
        }
        r.hasStart = true;
    } else {
        // b's first part continues a's last game (its tags, or its move text).
        GameTags &last = r.hasStart ? r.tail : r.head;
        GameTags joined = last;
        joined.fillFrom(bHead);
        if (b.hasStart) {
            if (r.hasStart)
                countGame(r.tally, joined);
            else
                r.head = joined;
            r.tail = bTail;
            r.hasStart = true;
        } else {
            last = joined;
        }
    }
    r.last = b.last;
    return r;
}

Tally finished(RangeResult whole)
{
    // Move text before the first tag section is no game.
    if (whole.first == LineClass::Tag) countGame(whole.tally, whole.head);
    if (whole.hasStart) countGame(whole.tally, whole.tail);
    return std::move(whole.tally);
}

// --- the line rule on bytes ------------------------------------------------------------------------

namespace {

using pgn::BlankRun;
using pgn::isAsciiBlank;
using pgn::PatternSpace;
using pgn::skipBlanks;

enum class Kind : quint8 { NeedMore, Blank, Move, Tag, White, Black, Result };

struct Verdict {
    Kind kind = Kind::Move;
    qsizetype valueBegin = 0; // the value: bytes [valueBegin, valueEnd), its closing quote at valueEnd
    qsizetype valueEnd = 0;
    qsizetype droppable = 0; // with NeedMore: leading white space that can go without changing the outcome
};

// Applies the line rule to the line (or line start, when `complete` is false) in [b, e) without decoding
// it. Trimming strips what QChar::isSpace calls white space, so only the leading run is decoded, one code
// point at a time; the blanks after the tag word are checked against the pattern's own \s. The opening
// quote is the first '"' after them, and the value ends at the first '"' followed by ']' with at least
// one byte before it ('.' takes any character of a line). Those marks are ASCII, which UTF-8 never joins
// to its neighbours, so decoding the value alone gives the characters of the decoded line. `resume`
// carries, between calls on a growing line, where the search for the value's end goes on (from the
// opening quote); it starts at 0.
Verdict classify(const uchar *b, const uchar *e, bool complete, qsizetype &resume, PatternSpace &space)
{
    Verdict v;
    const auto undecided = [&](Kind otherwise) {
        v.kind = complete ? otherwise : Kind::NeedMore;
        return v;
    };
    const uchar *p = b;
    const BlankRun lead = skipBlanks(p, e, [](char32_t cp) { return QChar::isSpace(cp); });
    if (lead != BlankRun::Other) {
        v.droppable = p - b;
        // A cut sequence at the line's end decodes to U+FFFD: move text.
        return undecided(lead == BlankRun::End ? Kind::Blank : Kind::Move);
    }
    if (*p != '[') return v; // move text

    const qsizetype avail = e - p;
    if (avail < 2) return undecided(Kind::Tag);
    const char *word = nullptr;
    Kind kind = Kind::Tag;
    switch (p[1]) {
    case 'W': word = "[White", kind = Kind::White; break;
    case 'B': word = "[Black", kind = Kind::Black; break;
    case 'R': word = "[Result", kind = Kind::Result; break;
    default: v.kind = Kind::Tag; return v;
    }
    v.kind = Kind::Tag;
    const qsizetype wordLen = qsizetype(std::strlen(word));
    const qsizetype compared = std::min(avail, wordLen);
    if (std::memcmp(p, word, size_t(compared)) != 0) return v;
    if (compared < wordLen) return undecided(Kind::Tag);
    p += wordLen;

    const uchar *run = p;
    if (skipBlanks(p, e, [&space](char32_t cp) { return space.contains(cp); }) != BlankRun::Other)
        return undecided(Kind::Tag);
    if (p == run || *p != '"') return v;
    const uchar *open = p;

    const uchar *q = pgn::valueEnd(open, e, resume);
    if (!q) return undecided(Kind::Tag);
    v.kind = kind;
    v.valueBegin = open + 1 - b;
    v.valueEnd = q - b;
    return v;
}

} // namespace

// --- the scanner -----------------------------------------------------------------------------------

struct GameScanner::State {
    RangeResult out;
    PatternSpace space;
    QHash<QByteArray, int> rawIds; // names as bytes with their closing quote, decoded once each
    pgn::LineLoop<State> lines{*this};

    // The rule's side of the block/line loop.
    void moveLine() { lineOf(LineClass::Move); }
    bool line(const uchar *b, const uchar *e, bool complete, qsizetype &resume, QByteArray &keep);

    void apply(const uchar *b, const Verdict &v);
    void lineOf(LineClass c);
    int nameId(const uchar *b, const Verdict &v);
};

bool GameScanner::State::line(const uchar *b, const uchar *e, bool complete, qsizetype &resume, QByteArray &keep)
{
    const Verdict v = classify(b, e, complete, resume, space);
    if (v.kind != Kind::NeedMore) {
        apply(b, v);
        return true;
    }
    // Leading white space goes; the rest of the line start is held.
    const char *bytes = reinterpret_cast<const char *>(b);
    if (bytes == keep.constData())
        keep.remove(0, v.droppable);
    else
        keep = QByteArray(bytes + v.droppable, (e - b) - v.droppable);
    return false;
}

void GameScanner::State::lineOf(LineClass c)
{
    if (c == LineClass::Tag && out.last == LineClass::Move) {
        if (out.hasStart) countGame(out.tally, out.tail);
        out.hasStart = true;
        out.tail = GameTags();
    }
    if (out.first == LineClass::None) out.first = c;
    out.last = c;
}

int GameScanner::State::nameId(const uchar *b, const Verdict &v)
{
    // The closing quote goes with the bytes: decoding stops at an ASCII byte, so a sequence cut at the
    // value's end becomes U+FFFD as it does in the whole text.
    const char *raw = reinterpret_cast<const char *>(b) + v.valueBegin;
    const qsizetype size = v.valueEnd + 1 - v.valueBegin;
    const auto known = rawIds.constFind(QByteArray::fromRawData(raw, size));
    if (known != rawIds.cend()) return *known;
    const int id = out.tally.idOf(textfile::decodeUtf8(QByteArrayView(raw, size)).chopped(1).trimmed());
    rawIds.insert(QByteArray(raw, size), id);
    return id;
}

void GameScanner::State::apply(const uchar *b, const Verdict &v)
{
    switch (v.kind) {
    case Kind::NeedMore:
    case Kind::Blank: return;
    case Kind::Move: lineOf(LineClass::Move); return;
    default: break;
    }
    lineOf(LineClass::Tag);
    GameTags &game = out.hasStart ? out.tail : out.head;
    if (v.kind == Kind::White || v.kind == Kind::Black) {
        // Every name joins the roster, as in the engine list, even a second White tag of one game.
        const int id = nameId(b, v);
        int &side = v.kind == Kind::White ? game.white : game.black;
        if (side < 0) side = id;
    } else if (v.kind == Kind::Result && game.result == Result::Absent) {
        const char *raw = reinterpret_cast<const char *>(b) + v.valueBegin;
        const QByteArrayView value(raw, v.valueEnd - v.valueBegin);
        const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            qsizetype from = 0, to = value.size();
            while (from < to && isAsciiBlank(uchar(value[from]))) ++from;
            while (to > from && isAsciiBlank(uchar(value[to - 1]))) --to;
            const QByteArrayView t = value.sliced(from, to - from);
            const auto is = [&t](const char *word) {
                return size_t(t.size()) == std::strlen(word) && std::memcmp(t.data(), word, size_t(t.size())) == 0;
            };
            game.result = is("1-0")       ? Result::WhiteWins
                          : is("0-1")     ? Result::BlackWins
                          : is("1/2-1/2") ? Result::Draw
                                          : Result::Other;
        } else {
            game.result = resultOf(textfile::decodeUtf8(QByteArrayView(raw, value.size() + 1)).chopped(1).trimmed());
        }
    }
}

GameScanner::GameScanner()
    : state(new State)
{
}

GameScanner::~GameScanner() { delete state; }

void GameScanner::feed(const char *data, qsizetype size)
{
    if (size > 0) state->lines.feed(reinterpret_cast<const uchar *>(data), size);
}

RangeResult GameScanner::finish()
{
    state->lines.finish();
    return std::move(state->out);
}

// --- reading ---------------------------------------------------------------------------------------

namespace {

// One range's game scanner as the ranged file scan drives it; its partial result waits for the merge.
class RangeGames : public rangescan::RangeScanner {
public:
    explicit RangeGames(ScanControl *control = nullptr)
        : control(control)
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

std::unique_ptr<rangescan::RangeScanner> makeRangeGames() { return std::make_unique<RangeGames>(); }

// The parts merged in file order: each begins where the one before it ends, at a line start.
ScanOutcome outcomeOf(rangescan::Outcome outcome)
{
    if (!outcome.ok()) return ScanOutcome{Tally(), outcome.error};
    // The first part's table takes every part's pairs: room for all of them at once.
    qsizetype pairs = 0;
    for (const std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts)
        pairs += static_cast<const RangeGames &>(*part).result.tally.pairs().size();
    for (std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts) {
        RangeResult &first = static_cast<RangeGames &>(*part).result;
        if (first.isEmpty()) continue;
        if (outcome.parts.size() > 1) first.tally.reservePairs(pairs);
        break;
    }
    RangeResult whole;
    for (std::unique_ptr<rangescan::RangeScanner> &part : outcome.parts) {
        RangeResult &next = static_cast<RangeGames &>(*part).result;
        // Taken over rather than copied while nothing is merged yet.
        whole = whole.isEmpty() ? std::move(next) : merged(std::move(whole), next);
    }
    return ScanOutcome{finished(std::move(whole)), QString()};
}

} // namespace

ScanOutcome scanGames(QIODevice &device, qint64 blockSize)
{
    rangescan::Outcome outcome;
    outcome.parts.push_back(makeRangeGames());
    outcome.error = rangescan::scanSequential(device, *outcome.parts.front(), blockSize);
    return outcomeOf(std::move(outcome));
}

ScanOutcome scanGamesFromFile(const QString &path, qint64 blockSize)
{
    rangescan::Options options;
    options.blockSize = blockSize;
    return scanGamesFromFile(path, options);
}

ScanOutcome scanGamesFromFile(const QString &path, const rangescan::Options &options)
{
    return outcomeOf(rangescan::scanFile(path, makeRangeGames, options));
}

ScanOutcome scanGamesFromFile(const QString &path, const rangescan::Options &options, ScanControl &control)
{
    return outcomeOf(rangescan::scanFile(
        path,
        [&control]() -> std::unique_ptr<rangescan::RangeScanner> { return std::make_unique<RangeGames>(&control); },
        options));
}

ScanOutcome scanGamesInRanges(rangescan::Source &source, qint64 size, int ranges, int threads, qint64 blockSize)
{
    return outcomeOf(rangescan::scanRanges(source, size, makeRangeGames, ranges, threads, blockSize));
}

RangeResult scanRange(QByteArrayView bytes, qint64 blockSize)
{
    blockSize = std::max<qint64>(blockSize, 1);
    GameScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(blockSize))
        scanner.feed(bytes.data() + at, std::min<qsizetype>(qsizetype(blockSize), bytes.size() - at));
    return scanner.finish();
}

// --- the slow reference ----------------------------------------------------------------------------

Tally referenceGames(QByteArrayView bytes)
{
    static const QRegularExpression tag(QStringLiteral("\\[(White|Black|Result)\\s+\"(.+?)\"\\]"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    struct Game {
        std::optional<QString> white, black, result;
    };
    const QString text = textfile::normaliseLineEnds(textfile::decodeUtf8(bytes));
    std::vector<Game> games;
    QStringList roster;
    bool inMoves = true; // before the first tag section, as if after move text: the first tag opens a game
    for (const QStringView rawLine : QStringView(text).split(u'\n')) {
        const QString line = rawLine.toString().trimmed();
        if (line.isEmpty()) continue;
        if (!line.startsWith(u'[')) {
            inMoves = true;
            continue;
        }
        if (inMoves) games.push_back(Game());
        inMoves = false;
        const QRegularExpressionMatch m =
            tag.match(line, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) continue;
        const QString value = m.captured(2).trimmed();
        Game &game = games.back();
        std::optional<QString> &field = m.captured(1) == u"White"   ? game.white
                                        : m.captured(1) == u"Black" ? game.black
                                                                    : game.result;
        if (m.captured(1) != u"Result") roster << value;
        if (!field) field = value;
    }
    Tally tally;
    for (const QString &name : roster) tally.idOf(name);
    for (const Game &game : games) {
        const Result r = game.result ? resultOf(*game.result) : Result::Absent;
        const bool decided = r == Result::WhiteWins || r == Result::Draw || r == Result::BlackWins;
        if (!game.white || !game.black || *game.white == *game.black || !decided) {
            ++tally.leftOut;
            continue;
        }
        ++tally.counted;
        Score score;
        if (r == Result::WhiteWins)
            score.wins = 1;
        else if (r == Result::Draw)
            score.draws = 1;
        else
            score.losses = 1;
        tally.addScore(tally.idOf(*game.white), tally.idOf(*game.black), score);
    }
    return tally;
}

} // namespace headtohead
