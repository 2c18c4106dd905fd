// The game rule on bytes: each line of the shared line loop judged on its bytes, only engine names decoded
// (once per distinct spelling), into one range's games (GameScanner).
#include "headtohead/gamerule.h"

#include "pgn/lineloop.h"
#include "pgn/pgnbytes.h"

#include <QByteArrayView>

#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace headtohead {

// --- the line rule on bytes ------------------------------------------------------------------------

namespace {

// Within a line (which holds no CR or LF) the ASCII blanks of every scan.
bool isBlank(uchar c) { return pgn::isAsciiBlank(c); }

bool isTagNameChar(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void trim(const uchar *&b, const uchar *&e)
{
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
}

// A tag line in the trimmed [b, e): its tag name [nb, ne) and value [vb, ve).
bool parseTag(const uchar *b, const uchar *e, const uchar *&nb, const uchar *&ne, const uchar *&vb, const uchar *&ve)
{
    if (b == e || *b != '[') return false;
    const uchar *p = b + 1;
    while (p < e && isTagNameChar(*p)) ++p;
    if (p == b + 1) return false;
    nb = b + 1;
    ne = p;
    while (p < e && isBlank(*p)) ++p;
    if (p == ne || p == e || *p != '"') return false;
    vb = p + 1;
    for (const uchar *q = vb; q + 1 < e; ++q) {
        q = static_cast<const uchar *>(std::memchr(q, '"', size_t(e - 1 - q)));
        if (!q) return false;
        if (q[1] == ']') {
            ve = q;
            return true;
        }
    }
    return false;
}

// The first '{', '}' or ';' in [p, e), or `e`: one pass for the three, 16 bytes at a time (move text
// with a comment on every move would otherwise cost a memchr for each of them per comment).
const uchar *nextCommentMark(const uchar *p, const uchar *e)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i semicolon = _mm_set1_epi8(';');
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)), _mm_cmpeq_epi8(v, semicolon));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p != e && *p != '{' && *p != '}' && *p != ';') ++p;
    return p;
}

// The '{' that the move text [from, e) leaves open, the last one in it (a comment opened there, or one
// opened before it that a later '{' lies in), or null when no comment is left open: a '{' opens one up to
// the next '}', and a ';' outside a comment ends the line's move text.
const uchar *openComment(const uchar *from, const uchar *e)
{
    const size_t size = size_t(e - from);
    // Searched from the end: most lines hold a comment near their end, and few are left open.
    const auto *last = static_cast<const uchar *>(memrchr(from, '{', size));
    if (!last) return nullptr;
    if (!std::memchr(from, ';', size)) {
        // Without a ';' only the last '{' matters: a '}' after it closes whatever is open, and without
        // one the comment it opens (or one opened before it) stays open.
        return std::memchr(last + 1, '}', size_t(e - last - 1)) ? nullptr : last;
    }
    bool open = false;
    for (const uchar *p = from; (p = nextCommentMark(p, e)) != e; ++p) {
        if (open) {
            open = *p != '}';
        } else if (*p == ';') {
            return nullptr;
        } else if (*p == '{') {
            open = true;
        }
    }
    return open ? last : nullptr;
}

Result resultOf(std::string_view value)
{
    if (value == "1-0") return Result::WhiteWins;
    if (value == "0-1") return Result::BlackWins;
    if (value == "1/2-1/2") return Result::Draw;
    return Result::Other;
}

std::string_view view(const uchar *b, const uchar *e) { return {reinterpret_cast<const char *>(b), size_t(e - b)}; }

} // namespace

// --- the line rule --------------------------------------------------------------------------------

namespace {

// The game rule's reading of one line at a time (items 1 to 8), shared by every reader of games: each
// line goes to `Sink` as a tag line (tag(name, value begin, value end), the value untrimmed), as move
// text (moveText(line begin, move text begin, end, the '{' left open or null), trimmed) or not at all, and a line past
// pgn::MAX_LINE as longLine(). read() is called for every line that the rule reads (one skipped for its length is not).
template <typename Sink> struct LineRule {
    Sink &sink;
    bool firstLine;         // the range begins the file and its first line is still to come
    bool inComment = false; // inside a { } comment
    pgn::LineLoop<LineRule> lines{*this};

    LineRule(Sink &sink, bool fileStart)
        : sink(sink)
        , firstLine(fileStart)
    {
    }

    // The rule's side of the block/line loop: every line, whole.
    static constexpr bool SKIPS_MOVE_TEXT = false;
    void moveLine() {}
    void longLine()
    {
        sink.longLine();
        firstLine = false;
    }
    bool line(const uchar *b, const uchar *e, bool complete, qsizetype &held, QByteArray &keep)
    {
        if (!complete) {
            if (reinterpret_cast<const char *>(b) != keep.constData())
                keep = QByteArray(reinterpret_cast<const char *>(b), e - b);
            // The line goes on in the next block and comes back put together in `keep`: marked here, so
            // that a whole line in the block is told from it without a look at `keep`.
            held = 1;
            return false;
        }
        if (e - b > pgn::MAX_LINE) {
            longLine();
        } else {
            read(b, e);
            // A line put together from a cut one lies in `keep`, which the next cut line overwrites.
            if (held) sink.keptLine();
        }
        return true;
    }

    // Inlined into line(), as it was before the move text was kept: it runs for every line of the file.
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    void
    read(const uchar *b, const uchar *e)
    {
        if (firstLine) {
            firstLine = false;
            if (e - b >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) b += 3;
        }
        trim(b, e);
        sink.read();
        const uchar *from = b;
        if (inComment) {
            const auto *close = static_cast<const uchar *>(std::memchr(b, '}', size_t(e - b)));
            if (!close) return;
            inComment = false;
            from = close + 1;
        } else if (b == e || *b == '%') {
            return;
        } else {
            const uchar *nb, *ne, *vb, *ve;
            if (parseTag(b, e, nb, ne, vb, ve)) {
                sink.tag(view(nb, ne), vb, ve);
                return;
            }
        }
        const uchar *open = openComment(from, e);
        inComment = open != nullptr;
        sink.moveText(b, from, e, open);
    }
};

} // namespace

// --- the scanner -----------------------------------------------------------------------------------

struct GameScanner::State {
    RangeResult out;
    LineRule<State> rule;

    explicit State(bool fileStart)
        : rule(*this, fileStart)
    {
    }

    void longLine() { ++out.longLines; }
    void read() { out.read = true; }
    void tag(std::string_view name, const uchar *vb, const uchar *ve)
    {
        TagLine::Kind kind = TagLine::Kind::Other;
        int value = NO_NAME;
        std::string_view text;
        if (name == "White" || name == "Black") {
            kind = name[0] == 'W' ? TagLine::Kind::White : TagLine::Kind::Black;
            value = nameId(vb, ve);
        } else if (name == "Result") {
            kind = TagLine::Kind::Result;
            trim(vb, ve);
            value = int(resultOf(view(vb, ve)));
        } else if ((kind = endingTag(name)) != TagLine::Kind::Other) {
            trim(vb, ve);
            text = view(vb, ve);
        }
        out.tagLine(name, kind, value, text);
    }
    void keptLine() { out.materialize(); }
    void moveText(const uchar *b, const uchar *from, const uchar *e, const uchar *open)
    {
        const auto *line = reinterpret_cast<const char *>(b);
        const auto *end = reinterpret_cast<const char *>(e);
        const auto *moves = reinterpret_cast<const char *>(from);
        out.moveText(MoveLine{line, moves, open ? reinterpret_cast<const char *>(open) : end, end});
    }
    // The tags the endings read, by name.
    static TagLine::Kind endingTag(std::string_view name)
    {
        switch (name.size()) {
        case 3: return name == "FEN" ? TagLine::Kind::Fen : TagLine::Kind::Other;
        case 5: return name == "Round" ? TagLine::Kind::Round : TagLine::Kind::Other;
        case 11: return name == "Termination" ? TagLine::Kind::Termination : TagLine::Kind::Other;
        case 18: return name == "TerminationDetails" ? TagLine::Kind::Details : TagLine::Kind::Other;
        default: return TagLine::Kind::Other;
        }
    }
    int nameId(const uchar *b, const uchar *e);
};

int GameScanner::State::nameId(const uchar *b, const uchar *e)
{
    trim(b, e);
    if (b == e) return EMPTY_NAME;
    return out.tally.idOf(QByteArrayView(b, e - b));
}

GameScanner::GameScanner(bool fileStart, bool inComment)
    : state(new State(fileStart))
{
    state->rule.inComment = inComment;
}

GameScanner::~GameScanner() { delete state; }

void GameScanner::feed(const char *data, qsizetype size)
{
    if (size <= 0) return;
    state->rule.lines.feed(reinterpret_cast<const uchar *>(data), size);
    // The move text lines kept are views of the block until now.
    state->out.materialize();
}

RangeResult GameScanner::finish()
{
    state->rule.lines.finish();
    state->out.materialize();
    state->out.inComment = state->rule.inComment;
    return std::move(state->out);
}

} // namespace headtohead
