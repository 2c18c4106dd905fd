// The text shown in place of a value that does not exist (an undefined estimate, a cell without a
// figure), the same in every language.
#pragma once

#include <QString>

namespace novalue {

inline const QString TEXT = QStringLiteral("—");

} // namespace novalue
