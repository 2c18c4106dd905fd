// Writers of the two result files: the ranking text that the application reads back, and a CSV.
#pragma once

#include "solver.h"

#include <ostream>
#include <string>

namespace elsko {

// Score percentage as printed: nearest whole number, halves to even (12.5 of 20 gives 62).
int percentOf(double points, int games);

// Title, blank line, column header and dashes, then one line per engine, best first:
// "   1 Engine A           : 2650.4   12.5    20   62%". Names are padded by code points so the
// columns line up for UTF-8 names too. A footer line gives the white advantage when estimated.
void writeRatingText(std::ostream &out, const Solution &solution);

// Header row, then one row per engine: rank, name, elo, points, games, percent. A name holding a
// comma, a double quote, a line end or blanks at either end is quoted with inner quotes doubled.
void writeCsv(std::ostream &out, const Solution &solution);

// Writes a whole file; false with a readable error when it cannot be written.
bool writeFile(const std::string &path, const std::string &content, std::string &error);

} // namespace elsko
