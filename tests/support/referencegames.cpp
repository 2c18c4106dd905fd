// The slow reference of the game rule: a regular expression for the tag line, QByteArray lines.
#include "support/referencegames.h"

#include "pgn/lineloop.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <vector>

namespace headtohead {

namespace {

// Turns PGN bytes into a tally in three passes: cut the bytes into lines, gather the lines into
// games while following move text and open comments, then score the games. Speed is given up for
// steps that can be checked by eye. The passes share no state beyond the lines, the games, the
// roster of names and the count of long lines.
bool refBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

QByteArray refTrimmed(QByteArray s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && refBlank(s[b])) ++b;
    while (e > b && refBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

} // namespace

Tally referenceGames(QByteArrayView bytes)
{
    // The lines, the line ends taken apart one byte at a time.
    QList<QByteArray> lines;
    QByteArray line;
    // Tells an unfinished last line from no line at all: "a\n" gives one line, "a\nb" gives two.
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines << line;
            line.clear();
            open = false;
            // Skips the second half of "\r\n", which would otherwise add an empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines << line;

    struct Game {
        QList<QByteArray> tagNames;
        std::optional<QByteArray> white, black, result;
    };
    std::vector<Game> games;
    // Names in order of appearance, repeats included, also from games that are left out later.
    QList<QByteArray> roster;
    qint64 longLines = 0;
    bool moves = false, comment = false;
    // The lazy value ends at the first quote followed by ']', so a quote inside a name stays:
    // [White "A "x" B"] gives A "x" B.
    static const QRegularExpression tagLine(QStringLiteral("^\\[([A-Za-z0-9_]+)[ \\t\\x0B\\x0C]+\"(.*?)\"\\]"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray raw = lines.at(n);
        // Measured before trimming. A skipped line changes neither state, so a '}' in it does not
        // close an open comment.
        if (raw.size() > pgn::MAX_LINE) {
            ++longLines;
            continue;
        }
        // With the byte order mark left on, the first tag would not match at '^' and would pass
        // for move text.
        if (n == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
        const QByteArray text = refTrimmed(raw);
        QByteArray rest = text;
        // Inside a comment just '}' counts: a line that looks like a tag is passed over, and what
        // follows the brace is move text.
        if (comment) {
            const qsizetype close = text.indexOf('}');
            if (close < 0) continue;
            comment = false;
            rest = text.mid(close + 1);
        } else if (text.isEmpty() || text.startsWith('%')) {
            continue;
        } else {
            // Latin-1 keeps one character per byte, so the pattern sees the bytes themselves.
            const QRegularExpressionMatch m = tagLine.match(QString::fromLatin1(text));
            if (m.hasMatch()) {
                const QByteArray name = m.captured(1).toLatin1();
                const QByteArray value = refTrimmed(m.captured(2).toLatin1());
                // A tag opens a new game after move text or when its name repeats: White, Black,
                // White makes two games.
                if (games.empty() || moves || games.back().tagNames.contains(name)) games.push_back(Game());
                moves = false;
                Game &game = games.back();
                game.tagNames << name;
                if (name == "White") game.white = value;
                if (name == "Black") game.black = value;
                if (name == "Result") game.result = value;
                if ((name == "White" || name == "Black") && !value.isEmpty()) roster << value;
                continue;
            }
        }
        moves = true;
        // The comment state after the line's move text: a '{' before any ';' that no '}' closes.
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == ';') break;
            if (rest[i] != '{') continue;
            // Braces do not nest: in "{a {b} c}" the comment ends at the first '}' and " c}" is
            // move text.
            const qsizetype close = rest.indexOf('}', i + 1);
            if (close < 0) {
                comment = true;
                break;
            }
            i = close;
        }
    }

    Tally tally;
    tally.longLines = longLines;
    // Ids are given in roster order before any scoring, so players whose games are left out have
    // one too.
    for (const QByteArray &name : roster) tally.idOf(name);
    for (const Game &game : games) {
        if (!game.white || !game.black || game.white->isEmpty() || game.black->isEmpty()) {
            ++tally.leftOut;
            continue;
        }
        const QByteArray result = game.result.value_or(QByteArray());
        if (!game.result || (result != "1-0" && result != "0-1" && result != "1/2-1/2") || *game.white == *game.black) {
            ++tally.leftOut;
            continue;
        }
        ++tally.counted;
        // Seen from White, whose id goes first to addScore(): "0-1" is a loss.
        Score score;
        if (result == "1-0")
            score.wins = 1;
        else if (result == "1/2-1/2")
            score.draws = 1;
        else
            score.losses = 1;
        tally.addScore(tally.idOf(*game.white), tally.idOf(*game.black), score);
    }
    return tally;
}

} // namespace headtohead
