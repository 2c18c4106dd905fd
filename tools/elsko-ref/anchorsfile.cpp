// Anchors file reader: the quoted-name, comma, integer-Elo lines that the application writes.
#include "anchorsfile.h"

#include "pgnreader.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace elsko {

namespace {

// Turns the text of an anchors file into a list of engines with fixed Elo values. readAnchorsFile
// opens the file and hands the stream to parseAnchors, which splits each line at its last comma
// and leaves the number to parseElo. Reading stops at the first bad line, and each level adds its
// own context to the message: the line number first, then the path.
bool parseElo(const std::string &text, int &elo)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Refuses an empty text and a lone sign.
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so `value` cannot overflow however long the number is. The
        // range is symmetric: -2147483647 passes, -2147483648 does not.
        if (value > INT_MAX) return false;
    }
    elo = static_cast<int>(negative ? -value : value);
    return true;
}

} // namespace

// Appends to `out` without clearing it: entries already there take part in the duplicate check,
// and after a failure the lines accepted so far remain.
bool parseAnchors(std::istream &in, std::vector<FixedElo> &out, std::string &error)
{
    LineReader reader(in);
    std::string raw;
    long long lineNo = 0;
    while (reader.next(raw)) {
        ++lineNo;
        const std::string where = "anchors file line " + std::to_string(lineNo) + ": ";
        // Must come before the blank test, because the reader hands out an over-long line as an
        // empty one.
        if (reader.tooLong()) {
            error = where + "longer than " + std::to_string(MAX_LINE) + " bytes";
            return false;
        }
        const std::string line = trimBlanks(raw);
        if (line.empty()) continue;
        // An Elo holds no comma, so the last one is the separator: "Fox, Jr",2500 gives the name
        // Fox, Jr and the Elo 2500.
        const std::size_t comma = line.rfind(',');
        if (line[0] != '"' || comma == std::string::npos) {
            error = where + "expected \"name\",elo";
            return false;
        }
        const std::string namePart = trimBlanks(line.substr(0, comma));
        // The size test refuses a lone quote, which would otherwise serve as both the opening and
        // the closing one.
        if (namePart.size() < 2 || namePart.back() != '"') {
            error = where + "expected \"name\",elo";
            return false;
        }
        FixedElo anchor{namePart.substr(1, namePart.size() - 2), 0};
        if (!parseElo(trimBlanks(line.substr(comma + 1)), anchor.elo)) {
            error = where + "the Elo is not a whole number";
            return false;
        }
        // Blanks are trimmed for this test only; a name keeps those inside its quotes.
        if (trimBlanks(anchor.name).empty()) {
            error = where + "empty engine name";
            return false;
        }
        bool duplicate = false;
        for (const FixedElo &earlier : out) {
            if (earlier.name != anchor.name) continue;
            if (earlier.elo != anchor.elo) {
                error = where + "engine '" + anchor.name + "' is already held at " + std::to_string(earlier.elo);
                return false;
            }
            duplicate = true;
        }
        if (!duplicate) out.push_back(anchor);
    }
    // The loop ends in the same way at the end of the file and on a read error, so only this test
    // tells them apart.
    if (reader.failed()) {
        error = "anchors file: read error";
        return false;
    }
    return true;
}

bool readAnchorsFile(const std::string &path, std::vector<FixedElo> &out, std::string &error)
{
    std::error_code ec;
    // Opening a directory can succeed on some systems and fail only when reading, so it is ruled
    // out first for a clear message.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read anchors file '" + path + "': is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open anchors file '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string parseError;
    if (!parseAnchors(in, out, parseError)) {
        error = "'" + path + "', " + parseError;
        return false;
    }
    return true;
}

} // namespace elsko
