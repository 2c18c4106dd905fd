// Reader of the anchors file given with -m: one engine per line, its name in double quotes, a
// comma, then the Elo at which it is held.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace elsko {

struct FixedElo {
    std::string name;
    int elo;
};

// Lines are "name",elo with blanks allowed around each part; blank lines are skipped. The name
// runs from the first to the last double quote that precedes the comma, so quotes and commas
// inside a name need no escaping. The same engine twice with the same Elo counts once; with two
// different Elo values the file contradicts itself and is refused. Returns false with a message
// naming the line on the first bad line.
bool parseAnchors(std::istream &in, std::vector<FixedElo> &out, std::string &error);

bool readAnchorsFile(const std::string &path, std::vector<FixedElo> &out, std::string &error);

} // namespace elsko
