// How one output line goes onto the console: as it is, or, when very long, as several paragraphs.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace consolesplit {

// The longest paragraph the console gets. Qt lays out a run of text without a break opportunity in time
// that grows with the square of its length (a line of a million letters froze the window for minutes); at
// this length a paragraph takes a few milliseconds, and the view wraps such a line anyway.
inline constexpr qsizetype PARAGRAPH_MAX = 4096;

// `line` as paragraphs of at most `max` characters (at least 2), in order, together exactly `line`: one
// paragraph when it fits, the empty line included. A cut never falls between the two halves of a
// surrogate pair, so a paragraph may hold one character less.
QStringList paragraphs(const QString &line, qsizetype max = PARAGRAPH_MAX);

// The length of the paragraph of `line` that starts at `at` (0, or where the one before ended), by the
// rule of `paragraphs`: so that a long line can be cut a few paragraphs at a time. 0 only for the empty
// line, and at its end.
qsizetype paragraphLength(QStringView line, qsizetype at, qsizetype max = PARAGRAPH_MAX);

} // namespace consolesplit
