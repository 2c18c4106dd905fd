// The game rule on bytes, pushed in blocks of any size: the scanner that tallies one range's games.
#pragma once

#include "headtohead/rangemerge.h"

#include <QByteArray>
#include <QtGlobal>

namespace headtohead {

// The game rule, the calculator's (tools/elsko-ref, elsko::readPgn), on bytes:
//  1. Lines end at LF, CR LF or a lone CR; a last line without a line end counts if it has a byte.
//  2. A line longer than pgn::MAX_LINE bytes is skipped (counted): it ends no tag section, is not move
//     text and does not touch the comment state.
//  3. A UTF-8 byte-order mark is removed at the very start of the file only.
//  4. Each line is trimmed of space, TAB, VT and FF at both ends; only those are blanks.
//  5. Inside a { } comment a line without '}' is ignored; after its first '}' the rest of the line is
//     move text, even if it starts with '['.
//  6. Otherwise an empty line or one starting with '%' is ignored.
//  7. A tag line is '[', a tag name of ASCII letters, digits or '_' (case-sensitive), at least one
//     blank, '"', then a value up to the first '"]'; the rest of the line is ignored.
//  8. Any other line is move text. A '{' before any ';' opens a comment unless it closes on that line;
//     a ';' ends the line's move text.
//  9. A tag line opens a new game when move text came since the last tag, or when its tag name already
//     appeared in the game. The end of the file ends the last game.
// 10. White, Black and Result are trimmed as in 4. In this order: White or Black missing or empty: left
//     out; Result missing or not exactly 1-0, 0-1 or 1/2-1/2: left out; the same bytes on both sides:
//     left out; otherwise rated.
// 11. Only rated games count; every White and Black name that is not empty is an engine of the tables.
//
// Pushed bytes of one range, in blocks of any size. Memory stays at the names and pairs met, plus a line
// cut by a block end, at most pgn::MAX_LINE bytes.
class GameScanner {
public:
    // `fileStart`: the range begins the file, so a byte-order mark may open its first line. `inComment`:
    // the range begins inside a { } comment that an earlier line opened.
    explicit GameScanner(bool fileStart = true, bool inComment = false);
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

} // namespace headtohead
