// The games of one range as the scanner reads them, and the merge of consecutive ranges: tag lines that
// wait for the range before, the games that span two ranges, the names and pairs of each range added to
// those of the ranges before it.
#include "headtohead/rangemerge.h"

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

void GameTags::add(std::string_view tag, TagLine::Kind kind, int value)
{
    seen.append(tag);
    seen.push_back(' ');
    seenBits |= seenBit(tag);
    afterMoves = false;
    switch (kind) {
    case TagLine::Kind::White: white = value; break;
    case TagLine::Kind::Black: black = value; break;
    case TagLine::Kind::Result: result = Result(value); break;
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
}

namespace {

bool decided(Result r) { return r == Result::WhiteWins || r == Result::Draw || r == Result::BlackWins; }

// Ends `game`: a game that has a tag counts, rated or left out.
void countGame(Tally &tally, const GameTags &game)
{
    if (!game.any()) return;
    if (game.white < 0 || game.black < 0 || !decided(game.result) || game.white == game.black) {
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
void tagInto(GameTags &game, Tally &tally, std::string_view name, TagLine::Kind kind, int value)
{
    if (game.afterMoves || game.saw(name)) {
        countGame(tally, game);
        game.reset();
    }
    game.add(name, kind, value);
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
    } else {
        for (const TagLine &tag : b.head) r.tagLine(tag.name, tag.kind, remapped(tag, map).value);
        if (b.moved) {
            r.moveText();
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

void RangeResult::tagLine(std::string_view name, TagLine::Kind kind, int value)
{
    if (!moved) {
        head.push_back(TagLine{std::string(name), kind, value});
        return;
    }
    if (!started) {
        // Move text came before it: the head's game ends, wherever it began.
        started = true;
        last.reset();
        last.add(name, kind, value);
        return;
    }
    tagInto(last, tally, name, kind, value);
}

void RangeResult::moveText()
{
    if (!moved)
        moved = true;
    else if (started)
        last.afterMoves = true;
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
    GameTags game;
    for (const TagLine &tag : whole.head) tagInto(game, tally, tag.name, tag.kind, tag.value);
    if (whole.moved && whole.started) {
        countGame(tally, game);
        game = std::move(whole.last);
    }
    countGame(tally, game);
    tally.longLines += whole.longLines;
    return tally;
}

} // namespace headtohead
