// The white space within ASCII that QString::trimmed, QChar::isSpace and the patterns' \s all agree
// on: the blank and TAB, LF, VT, FF, CR. The scans decide by it where only ASCII decides.
#pragma once

namespace pgn {

inline bool isAsciiBlank(char32_t c) { return c == U' ' || (c >= 0x09 && c <= 0x0D); }

} // namespace pgn
