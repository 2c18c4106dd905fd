// Result file writers: fixed column layout for the ranking text, plain quoting for the CSV.
#include "writers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace elsko {

namespace {

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" adds one column
// rather than two.
std::size_t codePoints(const std::string &s)
{
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The arguments are passed in a fixed order, so fmt must consume two doubles and then two ints.
// Output beyond 127 characters is cut off.
std::string format(const char *fmt, double a, double b, int c, int d)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

std::string csvField(const std::string &s)
{
    const bool quote =
        s.find_first_of(",\"\r\n") != std::string::npos || (!s.empty() && (s.front() == ' ' || s.back() == ' '));
    if (!quote) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

} // namespace

int percentOf(double points, int games)
{
    // Avoids dividing by zero for an engine without games.
    if (games <= 0) return 0;
    // nearbyint follows the current rounding mode, by default ties to even; std::round would turn
    // 62.5 into 63.
    return static_cast<int>(std::nearbyint(100.0 * points / games));
}

void writeRatingText(std::ostream &out, const Solution &solution)
{
    // The header must never look like a ranking line: none of its lines starts with a digit.
    std::size_t width = 18;
    // Taking the maximum over the names also keeps the unsigned subtraction in the row padding
    // below from wrapping around.
    for (const Rating &r : solution.ratings) width = std::max(width, codePoints(r.name));
    out << "Ratings by elsko-ref (maximum likelihood, logistic Elo model)\n\n";
    char columns[64];
    std::snprintf(columns, sizeof columns, " : %6s %6s %5s %5s", "Elo", "Points", "Games", "%");
    out << "Rank Name" << std::string(width - 4, ' ') << columns << "\n";
    // 5 is the rank field, four digits and a blank. With the minimum width of 18 and 28 characters
    // of columns, the rule is 51 dashes long.
    out << std::string(5 + width + std::strlen(columns), '-') << "\n";
    int rank = 0;
    // Ranks are just positions in solution.ratings; nothing is sorted here, and equal ratings
    // still get different ranks.
    for (const Rating &r : solution.ratings) {
        char rankText[16];
        std::snprintf(rankText, sizeof rankText, "%4d ", ++rank);
        out << rankText << r.name << std::string(width - codePoints(r.name), ' ')
            << format(" : %6.1f %6.1f %5d %4d%%", r.elo, r.points, r.games, percentOf(r.points, r.games))
            << (r.anchored ? "  (anchor)" : "") << "\n";
    }
    if (solution.withWhite) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%+.1f", solution.whiteAdvantage);
        out << "\nWhite advantage: " << buf << " Elo\n";
    }
}

void writeCsv(std::ostream &out, const Solution &solution)
{
    out << "Rank,Name,Elo,Points,Games,Percent\n";
    int rank = 0;
    for (const Rating &r : solution.ratings) {
        char numbers[128];
        // Starts with the comma after the name and ends the row.
        std::snprintf(numbers, sizeof numbers, ",%.1f,%.1f,%d,%d\n", r.elo, r.points, r.games,
                      percentOf(r.points, r.games));
        out << ++rank << ',' << csvField(r.name) << numbers;
    }
}

bool writeFile(const std::string &path, const std::string &content, std::string &error)
{
    // Binary mode keeps "\n" from becoming "\r\n" on Windows.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Saved now because fclose may overwrite errno.
    const int savedErrno = errno;
    // Buffered data may only reach the disk here, so a full disk can show up as a failed close
    // after a successful fwrite.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : savedErrno);
        return false;
    }
    return true;
}

} // namespace elsko
