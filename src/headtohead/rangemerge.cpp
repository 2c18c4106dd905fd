// The games of one range as the scanner reads them, and the merge of consecutive ranges: tag lines that
// wait for the range before, the games that span two ranges, the names and pairs of each range added to
// those of the ranges before it.
#include "headtohead/rangemerge.h"

#include "common/byteshash.h"
#include "common/parallel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace headtohead {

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

void GameTags::add(std::string_view tag, TagLine::Kind kind, int value, std::string_view text)
{
    seen.append(tag);
    seen.push_back(' ');
    seenBits |= seenBit(tag);
    afterMoves = false;
    switch (kind) {
    case TagLine::Kind::White: white = value; break;
    case TagLine::Kind::Black: black = value; break;
    case TagLine::Kind::Result: result = Result(value); break;
    case TagLine::Kind::Termination:
        hasTermination = true;
        termination.assign(text);
        break;
    case TagLine::Kind::Details: details.assign(text); break;
    case TagLine::Kind::Round: round.assign(text); break;
    case TagLine::Kind::Fen:
        hasFen = true;
        fen.assign(text);
        // A game with a FEN tag needs no first moves.
        moves.any = true;
        break;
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
    hasTermination = hasFen = false;
    termination.clear();
    details.clear();
    round.clear();
    fen.clear();
    moves.clear();
}

// --- a game's move text ------------------------------------------------------------------------------

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool isResultToken(std::string_view t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// The bytes that the reading of a line's end stops at outside comments.
constexpr std::array<bool, 256> closingBytes()
{
    std::array<bool, 256> t{};
    t[uchar('.')] = t[uchar('{')] = t[uchar(';')] = true;
    return t;
}
constexpr std::array<bool, 256> CLOSING_BYTES = closingBytes();

// What a byte is to the first moves: within a move, a blank, a ';' (the rest of the line is no move
// text), or a '{' (a comment).
enum MoveByte : uchar { IN_MOVE, BLANK, LINE_COMMENT, COMMENT };

constexpr std::array<uchar, 256> moveBytes()
{
    std::array<uchar, 256> t{};
    t[uchar(' ')] = t[uchar('\t')] = t[uchar('\v')] = t[uchar('\f')] = BLANK;
    t[uchar(';')] = LINE_COMMENT;
    t[uchar('{')] = COMMENT;
    return t;
}
constexpr std::array<uchar, 256> MOVE_BYTES = moveBytes();

// Up to 8 half-moves of the move text [b, e): comments, move numbers, results and annotations left out.
// Into `out`, whose room a game's start takes over from the one before. It runs once per game, on the
// first move text line, a byte looked up once in MOVE_BYTES.
void firstMoves(const char *b, const char *e, std::string &out)
{
    // Put together on the stack and copied once: eight half-moves are short (longer tokens go on in `out`).
    char text[256];
    size_t size = 0;
    out.clear();
    int plies = 0;
    const char *p = b;
    while (p < e && plies < 8) {
        const uchar kind = MOVE_BYTES[uchar(*p)];
        if (kind == BLANK) {
            ++p;
            continue;
        }
        if (kind == LINE_COMMENT) break;
        if (kind == COMMENT) {
            const char *close = static_cast<const char *>(std::memchr(p, '}', size_t(e - p)));
            if (!close) break;
            p = close + 1;
            continue;
        }
        const char *t = p;
        do {
            ++p;
        } while (p < e && MOVE_BYTES[uchar(*p)] == IN_MOVE);
        // A number glued to its move ("1.e4") loses its number; a number alone ("1.") is left out.
        if (isDigit(*t)) {
            const char *m = t;
            while (m < p && isDigit(*m)) ++m;
            if (m < p && *m == '.') {
                while (m < p && *m == '.') ++m;
                t = m;
            }
        }
        const std::string_view token(t, size_t(p - t));
        if (token.empty() || token[0] == '$' || isResultToken(token)) continue;
        if (!out.empty() || size + token.size() + 1 > sizeof text) {
            if (out.empty()) out.assign(text, size);
            if (!out.empty()) out.push_back(' ');
            out.append(token);
        } else {
            if (size > 0) text[size++] = ' ';
            std::memcpy(text + size, token.data(), token.size());
            size += token.size();
        }
        ++plies;
    }
    if (out.empty()) out.assign(text, size);
}

} // namespace

void GameMoves::readStart(const MoveLine &line)
{
    firstMoves(line.from, line.open, start);
    startHash = byteshash::of(start.data(), start.size());
}

void GameMoves::own(Kept &line, const Kept *other)
{
    const qint8 to = other && other->copy == 0 ? 1 : 0;
    copies[size_t(to)].assign(line.view);
    line.copy = to;
}

void GameMoves::materialize()
{
    if (lines >= 1 && lastLine.copy < 0) own(lastLine, lines >= 2 ? &beforeLine : nullptr);
    if (lines >= 2 && beforeLine.copy < 0) own(beforeLine, &lastLine);
}

void GameMoves::add(const GameMoves &later)
{
    if (!later.any) return;
    if (!any) {
        start = later.start;
        startHash = later.startHash;
    }
    // The last two lines of both, put together apart first: either side's may lie in this object's copies.
    Kept before = beforeLine, last = lastLine;
    std::string beforeBytes(lines >= 2 ? beforeText() : std::string_view());
    std::string lastBytes(lines >= 1 ? lastText() : std::string_view());
    if (later.lines >= 2) {
        beforeBytes.assign(later.beforeText());
        before.inComment = later.beforeLine.inComment;
    } else if (later.lines == 1) {
        if (lines >= 1) beforeBytes.assign(lastText());
        before.inComment = lastLine.inComment;
    }
    if (later.lines >= 1) {
        lastBytes.assign(later.lastText());
        last.inComment = later.lastLine.inComment;
    }
    copies[0].swap(beforeBytes);
    copies[1].swap(lastBytes);
    beforeLine = Kept{{}, before.inComment, 0};
    lastLine = Kept{{}, last.inComment, 1};
    lines = std::min(lines + later.lines, 2);
    any = true;
}

void GameMoves::clear()
{
    start.clear();
    startHash = 0;
    beforeLine = lastLine = Kept();
    lines = 0;
    any = false;
}

namespace {

// Reads one kept line: its comments (`open`: the text of a comment still open from the line before, or
// null) and move numbers.
void readClosing(std::string_view text, bool inComment, std::string &comment, std::optional<std::string> &open,
                 int &lastMove)
{
    size_t i = 0;
    const size_t n = text.size();
    if (inComment) {
        const size_t close = text.find('}');
        std::string tail = open ? *open + ' ' : std::string();
        tail.append(text.substr(0, close == std::string_view::npos ? n : close));
        if (close == std::string_view::npos) {
            open = std::move(tail);
            return;
        }
        comment = std::move(tail);
        open.reset();
        i = close + 1;
    }
    open.reset();
    // Only '.', '{' and ';' stop the walk: a move number is told at its '.', and the bytes of a comment
    // are passed by memchr, its text taken once at the end.
    const char *const begin = text.data();
    const char *const end = begin + n;
    const char *p = begin + i;
    const char *last = nullptr; // the last comment closed on the line: [last, lastEnd)
    const char *lastEnd = nullptr;
    for (;;) {
        while (p < end && !CLOSING_BYTES[uchar(*p)]) ++p;
        if (p == end || *p == ';') break;
        if (*p == '.') {
            // The digits before it, up to one more than a number may have: they begin after a blank,
            // '(' or '}' (every byte before a stretch outside comments is one of these), or the line.
            const char *s = p;
            while (s > begin && p - s < 8 && isDigit(s[-1])) --s;
            if (s < p && p - s < 8 && (s == begin || isSpace(s[-1]) || s[-1] == '(' || s[-1] == '}') &&
                (p + 1 == end || !isDigit(p[1]))) {
                int number = 0;
                for (const char *d = s; d < p; ++d) number = number * 10 + (*d - '0');
                lastMove = number;
            }
            ++p;
            continue;
        }
        const auto *close = static_cast<const char *>(std::memchr(p + 1, '}', size_t(end - p - 1)));
        if (!close) {
            open = std::string(p + 1, size_t(end - p - 1));
            break;
        }
        last = p + 1;
        lastEnd = close;
        p = close + 1;
    }
    if (last) comment.assign(last, size_t(lastEnd - last));
}

} // namespace

void GameMoves::closing(std::string &comment, int &lastMove) const
{
    comment.clear();
    lastMove = 0;
    std::optional<std::string> open;
    // The last line alone, when it holds both a comment and a move number (as it mostly does).
    if (lines >= 1 && !lastLine.inComment) {
        readClosing(lastText(), false, comment, open, lastMove);
        if (!open && lastMove > 0 && !comment.empty()) return;
        comment.clear();
        lastMove = 0;
        open.reset();
    }
    if (lines >= 2) readClosing(beforeText(), beforeLine.inComment, comment, open, lastMove);
    if (lines >= 1) readClosing(lastText(), lastLine.inComment, comment, open, lastMove);
    // A comment left open at the end of the game's move text.
    if (open) comment = std::move(*open);
}

namespace {

bool decided(Result r) { return r == Result::WhiteWins || r == Result::Draw || r == Result::BlackWins; }

// Ends `game`: a game that has a tag counts, rated or left out, and its ending goes to `endings`.
void countGame(Tally &tally, EndingTally &endings, const GameTags &game)
{
    if (!game.any()) return;
    const bool rated = game.white >= 0 && game.black >= 0 && decided(game.result) && game.white != game.black;
    thread_local std::string comment;
    int lastMove = 0;
    game.moves.closing(comment, lastMove);
    const GameEnd end{game.termination, game.hasTermination, game.details, comment, game.result};
    endings.add(game.white, game.black, rated, end, lastMove, game.round, game.hasFen, game.fen, game.moves.start,
                game.moves.startHash);
    if (!rated) {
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

void countGame(Tally &tally, const GameTags &game) { countGame(tally, tally.endings, game); }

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
void tagInto(GameTags &game, Tally &tally, EndingTally &endings, std::string_view name, TagLine::Kind kind, int value,
             std::string_view text)
{
    if (game.afterMoves || game.saw(name)) {
        countGame(tally, endings, game);
        game.reset();
    }
    game.add(name, kind, value, text);
}

// The rest of merged() once b's names and counts are in r (`map`: b's ids there); b's pairs are left to
// the caller.
template <typename Part> void joinAfter(RangeResult &r, Part &&b, const std::vector<int> &map)
{
    // b was read as if no comment were open before it.
    r.exact = r.exact && b.exact && !r.inComment;
    if (!r.moved) {
        for (const TagLine &tag : b.head) r.head.push_back(remapped(tag, map));
        r.moved = b.moved;
        r.started = b.started;
        r.last = remapped(b.last, map);
        r.headMoves = b.headMoves;
    } else {
        for (const TagLine &tag : b.head) r.tagLine(tag.name, tag.kind, remapped(tag, map).value, tag.text);
        if (b.moved) {
            r.moveText(b.headMoves);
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
    // b's own games follow the ones that ended above.
    r.tally.endings.absorb(std::forward<Part>(b).tally.endings, map);
}

// The merge where a side read no line: `b` adds only the long lines it skipped, or, after nothing read,
// becomes the result with the long lines skipped before it. False when both read lines.
template <typename Part> bool mergedEmpty(RangeResult &a, Part &&b)
{
    if (b.isEmpty()) {
        a.longLines += b.longLines;
        // Nothing read yet: a first range that began inside a comment is still inside it.
        if (a.isEmpty()) a.inComment = a.inComment || b.inComment;
        return true;
    }
    if (!a.isEmpty()) return false;
    const qint64 skipped = a.longLines;
    // A range that read no line but began inside a comment still ends inside it: b, read as if no
    // comment were open, is not what one reader gives.
    const bool openComment = a.inComment;
    a = std::forward<Part>(b);
    a.longLines += skipped;
    if (openComment) a.exact = false;
    return true;
}

} // namespace

void RangeResult::tagLine(std::string_view name, TagLine::Kind kind, int value, std::string_view text)
{
    if (!moved) {
        head.push_back(TagLine{std::string(name), kind, value, std::string(text)});
        return;
    }
    if (!started) {
        // Move text came before it: the head's game ends, wherever it began.
        started = true;
        last.reset();
        last.add(name, kind, value, text);
        return;
    }
    tagInto(last, tally, tally.endings, name, kind, value, text);
}

void RangeResult::materialize()
{
    headMoves.materialize();
    last.moves.materialize();
}

void RangeResult::moveText(const GameMoves &moves)
{
    (started ? last.moves : headMoves).add(moves);
    noteMoves();
}

RangeResult merged(RangeResult a, const RangeResult &b)
{
    if (mergedEmpty(a, b)) return a;
    const std::vector<int> map = a.tally.absorb(b.tally);
    joinAfter(a, b, map);
    return a;
}

RangeResult mergedInOrder(const std::vector<RangeResult *> &parts, int threads)
{
    // As merged() one part after the other, but the pairs wait: the names and counts, the games that
    // span two parts, then every part's pairs in one table at once.
    RangeResult whole;
    std::vector<std::pair<const Tally *, std::vector<int>>> pairs;
    std::vector<std::pair<EndingTally, std::vector<int>>> endings;
    for (RangeResult *next : parts) {
        // Taken over rather than copied while nothing is merged yet.
        if (mergedEmpty(whole, std::move(*next))) continue;
        std::vector<int> map = whole.tally.absorbNames(next->tally);
        // The part's endings wait, after those of the games that ended before it (the games that span
        // the two parts among them).
        EndingTally later = std::move(next->tally.endings);
        next->tally.endings = EndingTally();
        joinAfter(whole, std::move(*next), map);
        endings.emplace_back(std::move(whole.tally.endings), std::vector<int>());
        whole.tally.endings = EndingTally();
        endings.emplace_back(std::move(later), map);
        pairs.emplace_back(&next->tally, std::move(map));
    }
    if (whole.exact) whole.tally.absorbPairs(pairs, threads);
    whole.endingParts = std::move(endings);
    return whole;
}

namespace {

// The file's first game: the head's tag lines and move text read into it, and, when a later tag line
// opened a game, counted (its endings into `endings`) with the game then open given back instead.
GameTags settledHead(RangeResult &whole, Tally &tally, EndingTally &endings)
{
    GameTags game;
    for (const TagLine &tag : whole.head) tagInto(game, tally, endings, tag.name, tag.kind, tag.value, tag.text);
    game.moves.add(whole.headMoves);
    if (whole.moved && whole.started) {
        countGame(tally, endings, game);
        game = std::move(whole.last);
    }
    return game;
}

// The endings of `whole` in file order for EndingTally::joined(): `front` (when given), the parts the
// merge left waiting, then those of its own tally.
std::vector<EndingTally::Part> endingPartsOf(RangeResult &whole, EndingTally *front)
{
    std::vector<EndingTally::Part> parts;
    if (front) parts.push_back({front, nullptr});
    for (auto &[part, map] : whole.endingParts) parts.push_back({&part, map.empty() ? nullptr : &map});
    parts.push_back({&whole.tally.endings, nullptr});
    return parts;
}

} // namespace

Tally finished(RangeResult whole)
{
    // The games of the head come first in the file: their endings go before those of the games counted
    // inside the ranges.
    Tally &tally = whole.tally;
    EndingTally endings;
    GameTags game = settledHead(whole, tally, endings);
    if (whole.endingParts.empty()) {
        tally.endings.prepend(std::move(endings));
        countGame(tally, game);
    } else {
        // Every part's games joined at once, each into its place, rather than put in front of the others;
        // the last game goes in as a part of its own (added afterwards, it would grow the joined records).
        EndingTally tail;
        countGame(tally, tail, game);
        std::vector<EndingTally::Part> parts = endingPartsOf(whole, &endings);
        parts.push_back({&tail, nullptr});
        tally.endings = EndingTally::joined(parts, parallel::threadBudget());
    }
    tally.longLines += whole.longLines;
    return std::move(tally);
}

Tally settledAt(RangeResult whole, GameTags &open)
{
    EndingTally endings;
    GameTags game = settledHead(whole, whole.tally, endings);
    // Its move text came after its last tag: the next tag line opens a game.
    if (!(whole.moved && whole.started)) game.afterMoves = whole.moved;
    whole.tally.endings = EndingTally::joined(endingPartsOf(whole, &endings), parallel::threadBudget());
    whole.tally.longLines += whole.longLines;
    open = std::move(game);
    return std::move(whole.tally);
}

void joinEndings(RangeResult &result)
{
    if (result.endingParts.empty()) return;
    result.tally.endings = EndingTally::joined(endingPartsOf(result, nullptr), parallel::threadBudget());
    result.endingParts.clear();
}

} // namespace headtohead
