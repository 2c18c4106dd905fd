// Streaming PGN reader: line splitting, tag scanning, game boundaries and per-pair totals.
#include "pgnreader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace elsko {

LineReader::LineReader(std::istream &in)
    : m_in(in)
    , m_buf(1 << 16)
{
}

bool LineReader::fill()
{
    if (!m_in.good()) return false;
    m_before += m_len;
    m_in.read(m_buf.data(), static_cast<std::streamsize>(m_buf.size()));
    m_len = static_cast<std::size_t>(m_in.gcount());
    m_pos = 0;
    if (m_in.bad()) m_failed = true;
    return m_len > 0;
}

bool LineReader::next(std::string &line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_len && !fill()) return any;
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buf[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        // Copy up to the next line end in one go; that is where the time goes on big files.
        const char *start = m_buf.data() + m_pos;
        const char *end = m_buf.data() + m_len;
        const char *p = start;
        while (p != end && *p != '\n' && *p != '\r') ++p;
        line.append(start, static_cast<std::size_t>(p - start));
        any = true;
        m_pos = static_cast<std::size_t>(p - m_buf.data());
        if (p != end) {
            m_skipLf = (*p == '\r');
            ++m_pos;
            return true;
        }
    }
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string trimBlanks(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int GameData::engineIndex(const std::string &name)
{
    auto it = m_index.find(name);
    if (it != m_index.end()) return it->second;
    const int index = static_cast<int>(names.size());
    m_index.emplace(name, index);
    names.push_back(name);
    points.push_back(0.0);
    played.push_back(0);
    return index;
}

void GameData::addGame(const std::string &white, const std::string &black, double score)
{
    const int w = engineIndex(white);
    const int b = engineIndex(black);
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(w)) << 32) | static_cast<std::uint32_t>(b);
    auto it = m_pairIndex.find(key);
    if (it == m_pairIndex.end()) {
        it = m_pairIndex.emplace(key, pairs.size()).first;
        pairs.push_back({w, b, 0.0, 0.0});
    }
    Pair &pair = pairs[it->second];
    pair.games += 1.0;
    pair.whiteScore += score;
    points[static_cast<std::size_t>(w)] += score;
    points[static_cast<std::size_t>(b)] += 1.0 - score;
    ++played[static_cast<std::size_t>(w)];
    ++played[static_cast<std::size_t>(b)];
    ++rated;
}

double scoreOfResult(const std::string &result)
{
    if (result == "1-0") return 1.0;
    if (result == "0-1") return 0.0;
    if (result == "1/2-1/2") return 0.5;
    return -1.0;
}

namespace {

// A tag line: '[' Name blanks '"' value '"]'. The value ends at the first '"' directly followed by
// ']', the same reading the application gives to White and Black tags.
bool parseTag(const std::string &line, std::string &name, std::string &value)
{
    if (line.empty() || line[0] != '[') return false;
    std::size_t i = 1;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
    if (i == 1) return false;
    name.assign(line, 1, i - 1);
    const std::size_t afterName = i;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == afterName || i >= line.size() || line[i] != '"') return false;
    const std::size_t close = line.find("\"]", i + 1);
    if (close == std::string::npos) return false;
    value.assign(line, i + 1, close - i - 1);
    return true;
}

struct GameTags {
    std::string white, black, result;
    bool hasWhite = false, hasBlack = false, hasResult = false;
    std::vector<std::string> seen;
    bool any() const { return !seen.empty(); }
    bool saw(const std::string &tag) const
    {
        for (const auto &s : seen)
            if (s == tag) return true;
        return false;
    }
};

void finishGame(GameTags &tags, GameData &out)
{
    if (!tags.any()) return;
    const std::string white = trimBlanks(tags.white);
    const std::string black = trimBlanks(tags.black);
    const double score = tags.hasResult ? scoreOfResult(trimBlanks(tags.result)) : -1.0;
    if (!tags.hasWhite || !tags.hasBlack || white.empty() || black.empty())
        ++out.noPlayers;
    else if (score < 0.0)
        ++out.unfinished;
    else if (white == black)
        ++out.selfPlay;
    else
        out.addGame(white, black, score);
    tags = GameTags();
}

} // namespace

bool readPgn(std::istream &in, GameData &out, std::string &error, const Progress &progress, long long progressEvery)
{
    LineReader reader(in);
    std::string raw, name, value;
    GameTags tags;
    bool inMoves = false;   // movetext seen since the last tag: the next tag opens a new game
    bool inComment = false; // inside a { } comment, which may span lines and hold '[' lines
    bool first = true;
    long long seen = 0;
    auto finish = [&]() {
        if (!tags.any()) return;
        finishGame(tags, out);
        ++seen;
        if (progress && progressEvery > 0 && seen % progressEvery == 0) progress(seen, reader.position());
    };
    while (reader.next(raw)) {
        if (first) {
            first = false;
            if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        }
        const std::string line = trimBlanks(raw);
        std::size_t scanFrom = 0;
        if (inComment) {
            const std::size_t close = line.find('}');
            if (close == std::string::npos) continue;
            inComment = false;
            scanFrom = close + 1;
        } else if (line.empty() || line[0] == '%') {
            continue;
        } else if (parseTag(line, name, value)) {
            // A repeated tag also starts a new game: games without movetext still separate.
            if (inMoves || tags.saw(name)) finish();
            inMoves = false;
            tags.seen.push_back(name);
            if (name == "White") {
                tags.white = value;
                tags.hasWhite = true;
            } else if (name == "Black") {
                tags.black = value;
                tags.hasBlack = true;
            } else if (name == "Result") {
                tags.result = value;
                tags.hasResult = true;
            }
            continue;
        }
        inMoves = true;
        for (std::size_t i = scanFrom; i < line.size(); ++i) {
            if (line[i] == ';') break;
            if (line[i] == '{') {
                const std::size_t close = line.find('}', i + 1);
                if (close == std::string::npos) {
                    inComment = true;
                    break;
                }
                i = close;
            }
        }
    }
    finish();
    if (reader.failed()) {
        error = "read error";
        return false;
    }
    return true;
}

bool readPgnFile(const std::string &path, GameData &out, std::string &error, const Progress &progress,
                 long long progressEvery)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read PGN '" + path + "': is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open PGN '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string readError;
    if (!readPgn(in, out, readError, progress, progressEvery)) {
        error = "cannot read PGN '" + path + "': " + readError;
        return false;
    }
    return true;
}

} // namespace elsko
