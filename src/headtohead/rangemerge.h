// The games of one byte range of a PGN as far as the range alone can tell them (the tag lines before its
// first move text wait for the ranges before it), and the merge of consecutive ranges into what one
// sequential pass gives.
#pragma once

#include "headtohead/tally.h"

#include <QtGlobal>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace headtohead {

// A game's result tag as the count reads it.
enum class Result : quint8 { Absent, Other, WhiteWins, Draw, BlackWins };

// White and Black ids beside the engines': no such tag, or a value that is empty once trimmed.
inline constexpr int NO_NAME = -1;
inline constexpr int EMPTY_NAME = -2;

// A tag line as the count reads it: its tag name, and what a White, Black or Result tag says.
struct TagLine {
    enum class Kind : quint8 { Other, White, Black, Result, Termination, Details, Round, Fen };
    std::string name;
    Kind kind = Kind::Other;
    int value = NO_NAME; // White, Black: an engine id or EMPTY_NAME; Result: a Result
    std::string text;    // Termination, Details, Round, Fen: the value, trimmed
};

// A move text line as the endings read it: the line trimmed [begin, end), its move text from `from` (after
// a comment that began on an earlier line), up to `open` (a comment left open, else `end`).
struct MoveLine {
    const char *begin;
    const char *from;
    const char *open;
    const char *end;
};

// What a game's move text says of its end and its start. Its last two move text lines are kept and read
// when the game ends: the last { } comment in them (of a comment over several lines, the part in them),
// and the last move number outside comments. Only those two lines are read for the end, so that the
// scan pays one copy of a line per line rather than a look through each.
struct GameMoves {
    std::string start;     // up to 8 half-moves of the first move text line, outside comments
    quint64 startHash = 0; // of `start`, once read
    int lines = 0;         // lines kept: 0, 1 or 2
    bool any = false;      // move text was read

    // Keeps the line as a view of the bytes being fed: materialize() copies it before they go. Inline and
    // a few stores: it runs for every move text line of the file.
    void read(const MoveLine &line)
    {
        if (!any) readStart(line);
        any = true;
        next(line);
    }
    // read() once the start is known: the line kept, nothing else.
    void next(const MoveLine &line)
    {
        beforeLine = lastLine;
        lastLine = Kept{std::string_view(line.begin, size_t(line.end - line.begin)), line.from > line.begin, -1};
        lines = 2 - (lines == 0);
    }
    // The move text of `later` (materialized) after this one's.
    void add(const GameMoves &later);
    void clear();
    // The lines kept copied into this object, once the bytes they were read from are about to go.
    void materialize();
    // The last comment and the last move number (0: none) of the lines kept.
    void closing(std::string &comment, int &lastMove) const;

private:
    // A line kept: a view of the bytes fed, or of one of `copies` once copied (so that a copy of the
    // object holds its own).
    struct Kept {
        std::string_view view;
        bool inComment = false; // the line began inside a comment
        qint8 copy = -1;        // the copy holding it, or -1
    };
    void readStart(const MoveLine &line);
    std::string_view text(const Kept &line) const
    {
        return line.copy < 0 ? line.view : std::string_view(copies[size_t(line.copy)]);
    }
    std::string_view beforeText() const { return text(beforeLine); }
    std::string_view lastText() const { return text(lastLine); }
    // Copies `line` into the copy that `other` does not hold.
    void own(Kept &line, const Kept *other);
    Kept beforeLine; // the line before the last one, with lines == 2
    Kept lastLine;   // with lines >= 1
    std::string copies[2];
};

// The game being read: its White, Black and Result, and the names of all its tags so far.
struct GameTags {
    int white = NO_NAME;
    int black = NO_NAME;
    Result result = Result::Absent;
    bool afterMoves = false; // move text since its last tag: the next tag opens a game
    std::string seen;        // the tag names, each followed by a blank (names hold none)
    quint64 seenBits = 0;    // a bit per name's length and last byte: most names not seen are told at once
    bool hasTermination = false;
    std::string termination; // the values of its Termination, TerminationDetails, Round and FEN tags
    std::string details;
    std::string round;
    std::string fen;
    bool hasFen = false;
    GameMoves moves;

    bool any() const { return !seen.empty(); }
    bool saw(std::string_view tag) const;
    void add(std::string_view tag, TagLine::Kind kind, int value, std::string_view text = {});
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
    GameMoves headMoves;       // the move text before a tag line opened a game: the head's game's
    bool read = false;         // a line was read (one skipped for its length is not)
    bool inComment = false;    // the range ends inside a { } comment
    // False once a range was merged after one that ended inside a comment: the ranges read apart are
    // not what one reader gives, and the file is read again by one reader.
    bool exact = true;
    qint64 longLines = 0;
    // Left by mergedInOrder(): the endings of the games before those of `tally`, in file order, each with
    // the map of its ids to this tally's (empty: the same ids). finished() joins them all at once.
    std::vector<std::pair<EndingTally, std::vector<int>>> endingParts;

    bool isEmpty() const { return !read; }
    // A tag line read at the end of the range (a White or Black value is an id of `tally`).
    void tagLine(std::string_view name, TagLine::Kind kind, int value, std::string_view text = {});
    // Move text read at the end of the range.
    void moveText(const MoveLine &line)
    {
        // Most lines: one more line of a game whose start is read.
        if (started && last.moves.any) {
            last.moves.next(line);
            last.afterMoves = true;
            return;
        }
        GameMoves &moves = started ? last.moves : headMoves;
        const bool first = !moves.any;
        moves.read(line);
        // Its start is looked up when the game ends, some lines later: the lookup's memory is fetched now.
        if (first && started) tally.endings.prefetchOpening(moves.startHash);
        noteMoves();
    }
    // The move text of a later range's head game read at the end of this one.
    void moveText(const GameMoves &moves);
    // The move text kept of the games being read copied, before the bytes fed go.
    void materialize();

private:
    void noteMoves()
    {
        if (!moved)
            moved = true;
        else if (started)
            last.afterMoves = true;
    }
};

// `a` followed directly by `b` (the range after it): exactly what one scan of both ranges gives, when
// the result stays `exact`.
RangeResult merged(RangeResult a, const RangeResult &b);
// merged() over consecutive ranges in file order, each part moved out of `parts`; the pairs of the later
// parts wait and go into one table at once, on up to `threads` threads (Tally::absorbPairs()), and only
// when the result is `exact`: one that is not has to be read again anyway. The parts' endings wait as
// well (`endingParts`), for finished().
RangeResult mergedInOrder(const std::vector<RangeResult *> &parts, int threads);
// The result of the whole file, once every range is merged: the first and last games are counted.
Tally finished(RangeResult whole);
// The result of the file from its start up to a line start that more bytes may follow: the games that
// certainly ended there counted as finished() counts them, in file order, and the game still being read
// left in `open` (its ids those of the tally given back; empty when none has a tag yet). The open game
// counted at the end of the tally gives what finished() gives.
Tally settledAt(RangeResult whole, GameTags &open);
// The endings that mergedInOrder() left waiting joined into the result's tally, in file order (the
// games of its head, not counted yet, still come before them).
void joinEndings(RangeResult &result);

} // namespace headtohead
