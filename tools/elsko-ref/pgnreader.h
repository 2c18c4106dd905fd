// Streaming PGN reader of the reference calculator: splits any line-end convention into lines and
// gathers the White, Black and Result tags of each game into per-pair totals.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

namespace elsko {

// Lines of a byte stream ending in LF, CR LF or a lone CR, read in large blocks so that a big PGN
// is never held whole.
class LineReader {
public:
    explicit LineReader(std::istream &in);
    // False once the stream is exhausted; a last line without a line end is still returned.
    bool next(std::string &line);
    // True when the stream failed for another reason than reaching its end.
    bool failed() const { return m_failed; }
    // Bytes of the stream taken so far, the line ends of the lines returned included.
    std::uint64_t position() const { return m_before + m_pos; }

private:
    bool fill();
    std::istream &m_in;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::uint64_t m_before = 0; // bytes of the blocks before the one in the buffer
    bool m_failed = false;
    bool m_skipLf = false;
};

// The games reduced to what the rating model needs: for each ordered (white, black) pair the
// number of games and white's total score, plus each engine's own points and games.
struct GameData {
    struct Pair {
        int white;
        int black;
        double games;
        double whiteScore;
    };
    std::vector<std::string> names;
    std::vector<Pair> pairs;
    std::vector<double> points;
    std::vector<int> played;
    long long rated = 0;
    long long unfinished = 0; // "*" or a result outside the three known ones, or no Result tag
    long long noPlayers = 0;  // a White or Black tag missing or empty
    long long selfPlay = 0;   // same name on both sides: says nothing about strength

    int engineIndex(const std::string &name);
    // score is white's: 1, 0.5 or 0.
    void addGame(const std::string &white, const std::string &black, double score);

private:
    std::unordered_map<std::string, int> m_index;
    std::unordered_map<std::uint64_t, std::size_t> m_pairIndex;
};

// White's score for a Result tag value, or a negative number for a game that is not rated.
double scoreOfResult(const std::string &result);

// Called every so many games while reading, with the number of games seen so far and the bytes
// of the stream read so far (a little past the last of those games).
using Progress = std::function<void(long long gamesSeen, std::uint64_t bytesRead)>;

// Reads games from a stream. Returns false and sets error only when the stream itself fails.
bool readPgn(std::istream &in, GameData &out, std::string &error, const Progress &progress = {},
             long long progressEvery = 100);

// Opens and reads a PGN file; false with a readable error when it cannot be opened or read.
bool readPgnFile(const std::string &path, GameData &out, std::string &error, const Progress &progress = {},
                 long long progressEvery = 100);

// Blanks at both ends removed (space, tab, vertical tab, form feed, CR, LF).
std::string trimBlanks(const std::string &s);

} // namespace elsko
