// The Elo text rule: how a typed or stored Elo text becomes a whole number.
#pragma once

#include <QStringView>
#include <optional>

// White space at both ends is ignored; the rest must be a decimal number with a point (never a comma):
// an optional sign, ASCII digits with an optional point and fraction (".5" and "5." count), an optional
// exponent. The nearest double is truncated toward zero, so "2900.9" -> 2900 and "-0.5" -> 0.
// Not a number: anything else, a value that is not finite ("inf", "nan", "1e999"), and a value whose
// integer part lies outside the 64-bit range (about ±9.2e18), which no Elo comes near.
std::optional<qint64> eloFromText(QStringView text);
