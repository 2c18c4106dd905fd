// The Elo text rule never crashes, and on every text it accepts it agrees with strtod in the C locale.
#include "anchors/elotext.h"

#include <QString>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<qint64> elo = eloFromText(text);
    if (!elo) return 0;

    // Accepted texts are ASCII number texts between white space; strtod must read them whole.
    const std::string ascii = text.trimmed().toStdString();
    std::setlocale(LC_NUMERIC, "C");
    char *end = nullptr;
    const double value = std::strtod(ascii.c_str(), &end);
    if (end != ascii.c_str() + ascii.size()) __builtin_trap();
    if (!std::isfinite(value)) __builtin_trap();
    if (qint64(std::trunc(value)) != *elo) __builtin_trap();
    // strtod also takes hex, inf and nan: the rule must have rejected those already.
    for (char c : ascii) {
        if (c == 'x' || c == 'X' || c == 'n' || c == 'N' || c == 'i' || c == 'I') __builtin_trap();
    }
    return 0;
}
