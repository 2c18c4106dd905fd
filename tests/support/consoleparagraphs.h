// A whole line cut into the console's paragraphs at once, for the tests to state what the console
// should hold; the console itself cuts a line a few paragraphs at a time with paragraphLength().
#pragma once

#include "run/consolesplit.h"

#include <QString>
#include <QStringList>

namespace consolesplit {

// `line` as paragraphs of at most `max` characters (at least 2), in order, together exactly `line`: one
// paragraph when it fits, the empty line included. A cut never falls between the two halves of a
// surrogate pair, so a paragraph may hold one character less.
QStringList paragraphs(const QString &line, qsizetype max = PARAGRAPH_MAX);

} // namespace consolesplit
