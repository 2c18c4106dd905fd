// The games of one range as the scanner reads them, and the merge of consecutive ranges: tag lines that
// wait for the range before, the games that span two ranges, the names and pairs of each range added to
// those of the ranges before it.
#include "headtohead/rangemerge.h"

#include <cstring>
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

const char *lastOf(const char *b, const char *e, char c)
{
    return b < e ? static_cast<const char *>(memrchr(b, c, size_t(e - b))) : nullptr;
}

// The number of the last move in the move text [b, e), comments skipped; 0 when it holds none. A move
// number is digits followed by '.', after a blank, '(' or '}' or at the start, and not followed by a digit
// (a fraction such as 0.35 is not one).
int lastMoveNumber(const char *b, const char *e)
{
    for (const char *p = e; p > b;) {
        --p;
        if (*p == '}') {
            const char *open = lastOf(b, p, '{');
            if (!open) return 0;
            p = open;
            continue;
        }
        if (*p != '.' || (p + 1 < e && isDigit(p[1]))) continue;
        const char *d = p;
        while (d > b && isDigit(d[-1])) --d;
        if (d == p || p - d > 6) continue;
        if (d > b && !isSpace(d[-1]) && d[-1] != '(' && d[-1] != '}' && d[-1] != '.') continue;
        int n = 0;
        for (const char *q = d; q < p; ++q) n = n * 10 + (*q - '0');
        return n;
    }
    return 0;
}

bool isResultToken(std::string_view t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// Up to 8 half-moves of the move text [b, e): comments, move numbers, results and annotations left out.
std::string firstMoves(const char *b, const char *e)
{
    std::string out;
    int plies = 0;
    const char *p = b;
    while (p < e && plies < 8) {
        if (isSpace(*p)) {
            ++p;
            continue;
        }
        if (*p == ';') break;
        if (*p == '{') {
            const char *close = static_cast<const char *>(std::memchr(p, '}', size_t(e - p)));
            if (!close) break;
            p = close + 1;
            continue;
        }
        const char *t = p;
        while (p < e && !isSpace(*p) && *p != '{' && *p != ';') ++p;
        // A number glued to its move ("1.e4") loses its number.
        const char *m = t;
        while (m < p && isDigit(*m)) ++m;
        if (m > t && m < p && *m == '.') {
            while (m < p && *m == '.') ++m;
            t = m;
        }
        const std::string_view token(t, size_t(p - t));
        if (token.empty() || token[0] == '$' || isResultToken(token)) continue;
        if (!out.empty()) out.push_back(' ');
        out.append(token);
        ++plies;
    }
    return out;
}

} // namespace

void GameMoves::read(const MoveLine &line)
{
    if (line.from > line.begin) {
        // The line closes a comment that began on an earlier line.
        const std::string_view tail(line.begin, size_t(line.from - 1 - line.begin));
        if (commentOpen) {
            comment.push_back(' ');
            comment.append(tail);
        } else {
            comment.assign(tail);
        }
    }
    commentOpen = false;
    if (const char *close = lastOf(line.from, line.open, '}')) {
        if (const char *open = lastOf(line.from, close, '{')) comment.assign(open + 1, size_t(close - open - 1));
    }
    if (line.open < line.end) {
        comment.assign(line.open + 1, size_t(line.end - line.open - 1));
        commentOpen = true;
    }
    if (const int n = lastMoveNumber(line.from, line.open)) lastMove = n;
    if (!any) start = firstMoves(line.from, line.open);
    any = true;
}

void GameMoves::add(const GameMoves &later)
{
    if (!later.any) return;
    if (!any) start = later.start;
    if (!later.comment.empty()) comment = later.comment;
    if (later.lastMove > 0) lastMove = later.lastMove;
    commentOpen = later.commentOpen;
    any = true;
}

void GameMoves::clear()
{
    comment.clear();
    start.clear();
    lastMove = 0;
    any = false;
    commentOpen = false;
}

namespace {

bool decided(Result r) { return r == Result::WhiteWins || r == Result::Draw || r == Result::BlackWins; }

// Ends `game`: a game that has a tag counts, rated or left out, and its ending goes to `endings`.
void countGame(Tally &tally, EndingTally &endings, const GameTags &game)
{
    if (!game.any()) return;
    const bool rated = game.white >= 0 && game.black >= 0 && decided(game.result) && game.white != game.black;
    const GameEnd end{game.termination, game.hasTermination, game.details, game.moves.comment, game.result};
    endings.add(game.white, game.black, rated, end, game.moves.lastMove, game.round,
                game.hasFen ? std::string_view(game.fen) : std::string_view(game.moves.start));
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
void joinAfter(RangeResult &r, const RangeResult &b, const std::vector<int> &map)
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
    r.tally.endings.absorb(b.tally.endings, map);
}

// The merge where a side read no line: `b` adds only the long lines it skipped, or, after nothing read,
// becomes the result with the long lines skipped before it. False when both read lines.
template <typename Part> bool mergedEmpty(RangeResult &a, Part &&b)
{
    if (b.isEmpty()) {
        a.longLines += b.longLines;
        return true;
    }
    if (!a.isEmpty()) return false;
    const qint64 skipped = a.longLines;
    a = std::forward<Part>(b);
    a.longLines += skipped;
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

void RangeResult::noteMoves()
{
    if (!moved)
        moved = true;
    else if (started)
        last.afterMoves = true;
}

void RangeResult::moveText(const MoveLine &line)
{
    (started ? last.moves : headMoves).read(line);
    noteMoves();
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
    for (RangeResult *next : parts) {
        // Taken over rather than copied while nothing is merged yet.
        if (mergedEmpty(whole, std::move(*next))) continue;
        std::vector<int> map = whole.tally.absorbNames(next->tally);
        joinAfter(whole, *next, map);
        pairs.emplace_back(&next->tally, std::move(map));
    }
    if (whole.exact) whole.tally.absorbPairs(pairs, threads);
    return whole;
}

Tally finished(RangeResult whole)
{
    Tally tally = std::move(whole.tally);
    // The games of the head come first in the file: their endings go before those of the games counted
    // inside the ranges.
    EndingTally endings;
    GameTags game;
    for (const TagLine &tag : whole.head) tagInto(game, tally, endings, tag.name, tag.kind, tag.value, tag.text);
    game.moves.add(whole.headMoves);
    if (whole.moved && whole.started) {
        countGame(tally, endings, game);
        game = std::move(whole.last);
    }
    std::vector<int> same(size_t(tally.names().size()));
    for (size_t id = 0; id < same.size(); ++id) same[id] = int(id);
    endings.absorb(tally.endings, same);
    countGame(tally, endings, game);
    tally.endings = std::move(endings);
    tally.longLines += whole.longLines;
    return tally;
}

} // namespace headtohead
