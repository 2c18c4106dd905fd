// Engine names harvested from a rating text, in file order.
#pragma once

#include "inputs/harvest.h"

namespace enginenames {

// The rating-text rule: each line as read (LF, CR LF or lone CR ends it) is matched at its start
// against ^\s*\d+\s+(.+?)\s*: (Unicode white space and digits); every captured name, trimmed, is
// appended in file order.
QStringList ratingNames(const QString &text);
Harvest ratingNamesFromFile(const QString &path);

} // namespace enginenames
