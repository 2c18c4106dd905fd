// The one piece of the shared PGN byte helpers that is not inline: asking the expression engine.
#include "pgn/pgnbytes.h"

#include <QString>

namespace pgn {

bool PatternSpace::ask(char32_t cp)
{
    if (!space) space.emplace(QStringLiteral("\\A\\s\\z"), QRegularExpression::UseUnicodePropertiesOption);
    const bool is = space->match(QString::fromUcs4(&cp, 1)).hasMatch();
    cache.insert(cp, is);
    return is;
}

} // namespace pgn
