// The rating-name harvest takes any text: at most one trimmed, single-line name per line, and on short
// lines exactly the name that the plain pattern ^\s*\d+\s+(.+?)\s*: gives.
#include "common/textfile.h"
#include "inputs/enginenames.h"

#include <QRegularExpression>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textfile::decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList names = enginenames::ratingNames(text);
    const QString normalised = textfile::normaliseLineEnds(text);
    if (names.size() > normalised.count(u'\n') + 1) __builtin_trap();
    for (const QString &name : names) {
        if (name != name.trimmed() || name.contains(u'\n') || name.contains(u'\r')) __builtin_trap();
    }

    // The plain pattern backtracks badly on long blank runs, so it judges short texts only.
    if (normalised.size() > 512) return 0;
    static const QRegularExpression plain(QStringLiteral("^\\s*\\d+\\s+(.+?)\\s*:"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QStringList expected;
    for (const QStringView line : QStringView(normalised).split(u'\n')) {
        const QRegularExpressionMatch m = plain.match(line);
        if (m.hasMatch()) expected.append(m.captured(1).trimmed());
    }
    if (names != expected) __builtin_trap();
    return 0;
}
