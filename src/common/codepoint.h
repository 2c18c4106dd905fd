// Ordering of texts by Unicode code point: no locale, no case folding, supplementary planes after the BMP.
#pragma once

#include <QStringList>

namespace codepoint {

// True when `a` sorts before `b` in code-point order.
bool less(const QString &a, const QString &b);
// Stable sort of `list` in code-point order.
void sort(QStringList &list);

} // namespace codepoint
