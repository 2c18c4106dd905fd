// Ordering of texts by Unicode code point: no locale, no case folding, supplementary planes after the BMP.
#pragma once

#include <QStringList>

namespace codepoint {

// True when `a` sorts before `b` in code-point order.
bool less(const QString &a, const QString &b);
// Stable sort of `list` in code-point order.
void sort(QStringList &list);
// Appends to `list` each of `names` that it does not hold yet (exact comparison; a name given twice
// goes in once) and, when at least one went in, sorts the whole list in code-point order. Names the
// list already held twice stay twice. True when a name was added; otherwise the list is untouched.
bool addMissing(QStringList &list, const QStringList &names);

} // namespace codepoint
