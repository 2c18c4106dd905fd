// The games of the endings tests: one game's text from its players, result, extra tags and move text, and
// a small file of the endings runners write, shared by the rule's scan test and the window's tab test.
#pragma once

#include <QByteArray>

namespace endingsfixture {

inline QByteArray game(const char *white, const char *black, const char *result, const QByteArray &tags,
                       const QByteArray &moves)
{
    return QByteArray("[White \"") + white + "\"]\n[Black \"" + black + "\"]\n[Result \"" + result + "\"]\n" + tags +
           "\n" + moves + "\n\n";
}

// Nine games of three engines: a time loss named in the last comment, one in a comment that is not the
// last one, a disconnect in a comment over two lines, an adjudication by tag, an illegal move by tag
// whose loser is the result's, a crash left unfinished (not rated), an unknown Termination, and two
// normal games of one round (its sub-rounds) from the same FEN with the colours reversed, each won by White.
inline QByteArray smallFile()
{
    return game("A", "B", "0-1", "[Round \"1\"]\n", "1. e4 {+0.1/20 1s} e5 2. Nf3 {White loses on time} 0-1") +
           game("B", "A", "1-0", "[Round \"2\"]\n", "1. d4 {White loses on time} d5 2. c4 {book} e6 3. Nc3 1-0") +
           game("A", "C", "1-0", "[Round \"3\"]\n", "1. e4 c5 2. Nf3 d6 3. d4 cxd4 {Black\ndisconnects} 1-0") +
           game("C", "B", "1/2-1/2", "[Round \"4\"]\n[Termination \"adjudication\"]\n", "1. c4 c5 1/2-1/2") +
           game("B", "C", "1-0", "[Round \"5\"]\n[Termination \"illegal move\"]\n", "1. e4 e5 2. Qh5 1-0") +
           game("C", "A", "*", "[Round \"6\"]\n[Termination \"abandoned\"]\n", "1. e4 {White crashes} *") +
           game("A", "B", "1-0", "[Round \"7\"]\n[Termination \"Zapped\"]\n", "1. g3 g6 1-0") +
           game("A", "C", "1-0", "[Round \"8.1\"]\n[FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 1\"]\n", "1. Kb1 Kd1 2. Kc1 1-0") +
           game("C", "A", "1-0", "[Round \"8.2\"]\n[FEN \"8/8/8/8/8/8/8/K1k5 w - - 0 1\"]\n", "1. Kb1 Kd1 2. Kc1 1-0");
}

} // namespace endingsfixture
