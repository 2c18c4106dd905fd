// The Elo text rule: a strict decimal-number check, then the C-locale reading and the truncation.
#include "anchors/elotext.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when `s` is exactly [+-]? (D+ (. D*)? | . D+) ([eE] [+-]? D+)?
bool isDecimalNumber(const std::string &s)
{
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && isDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}
// Roughly log10 of the magnitude of a valid decimal number text (without its sign).
long long decimalOrder(const char *p, const char *end)
{
    long long order = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; p != end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (*p == '-' || *p == '+') continue;
        if (!seenNonZero) {
            if (*p != '0') {
                seenNonZero = true;
                if (afterPoint) --order;
            } else if (afterPoint)
                --order;
        } else if (!afterPoint) {
            ++order;
        }
    }
    if (!seenNonZero) return -1;
    if (p != end) {
        ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = (*p++ == '-');
        long long exponent = 0;
        for (; p != end; ++p) exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1000000000LL);
        order += negative ? -exponent : exponent;
    }
    return order;
}
} // namespace

std::optional<qint64> eloFromText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    std::string ascii;
    ascii.reserve(size_t(trimmed.size()));
    for (QChar c : trimmed) {
        if (c.unicode() > 0x7F) return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    if (!isDecimalNumber(ascii)) return std::nullopt;

    // from_chars takes no leading '+' and ignores the locale, unlike strtod.
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    if (*first == '+') ++first;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Out of range is either overflow (not finite) or underflow (an ordinary 0): tell them apart
        // by the decimal order of magnitude, which is far from 0 in both cases.
        return decimalOrder(first, last) > 0 ? std::nullopt : std::optional<qint64>(0);
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) return std::nullopt;
    return qint64(whole);
}
