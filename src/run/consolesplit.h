// How one output line goes onto the console: as it is, or, when very long, as several paragraphs; and how
// much of the output the console holds at most.
#pragma once

#include <QString>
#include <QStringView>

namespace consolesplit {

// The longest paragraph the console gets. Qt lays out a run of text without a break opportunity in time
// that grows with the square of its length, so one very long line would freeze the window; a paragraph
// this long lays out quickly, and the view wraps such a line anyway.
inline constexpr qsizetype PARAGRAPH_MAX = 4096;

// How much the console holds. Qt's text layout keeps positions in 26.6 fixed point, so a document taller
// than 2^25 pixels (about 1.8 million wrapped lines) overflows it and every later pass takes seconds; the
// console keeps far below that: past `paragraphs` paragraphs or `characters` characters the oldest lines
// go, down to nine tenths of both, and a line longer than `lineCharacters` shows only its start.
struct Limits {
    qsizetype paragraphs = 100000;
    qsizetype characters = 20000000;
    qsizetype lineCharacters = 100000;

    // What a trim leaves at most: nine tenths of the limit. Any removal at the top costs the layout a walk
    // over every paragraph after it, in proportion to their number, which is why the limit is not
    // higher, and why a trim comes once in many passes.
    qsizetype keptParagraphs() const { return paragraphs - paragraphs / 10; }
    qsizetype keptCharacters() const { return characters - characters / 10; }

    // How much output may wait to be shown: what the console holds and one pass more. Anything older
    // would be trimmed away before the view could show it, so it is let go of before it is laid out.
    qsizetype queuedLines() const;
    qsizetype queuedCharacters() const;
};

// How much output one pass of the event loop inserts; the rest waits for the next pass. The layout that
// follows the edit block costs in proportion to what the block inserted, so a bound on the inserted
// characters bounds the pass, on any machine and at any load; a bound on time would not, because the
// layout comes after the clock has stopped. Each paragraph also counts a fixed cost of its own, so that
// a flood of empty lines is bounded too.
inline constexpr qsizetype PASS_BUDGET = 64 * 1024;
inline constexpr qsizetype PARAGRAPH_COST = 64;

inline qsizetype Limits::queuedLines() const { return paragraphs + PASS_BUDGET / PARAGRAPH_COST; }
inline qsizetype Limits::queuedCharacters() const { return characters + PASS_BUDGET; }

// The length of the paragraph of `line` that starts at `at` (0, or where the one before ended): at most
// `max` characters (at least 2), one less where the cut would fall between the two halves of a
// surrogate pair, so that a long line can be cut a few paragraphs at a time; together the paragraphs
// are exactly `line`, and one that fits is one paragraph. 0 only for the empty line, and at its end.
qsizetype paragraphLength(QStringView line, qsizetype at, qsizetype max = PARAGRAPH_MAX);

// How much of `line` the console shows: all of it up to `max` characters (at least 2), else its first
// `max`, or one less where the cut would fall between the two halves of a surrogate pair.
qsizetype shownLength(QStringView line, qsizetype max);

} // namespace consolesplit
