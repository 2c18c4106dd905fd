// The pairing of games into pairs played from the same start with the colours reversed, over the records
// a scan keeps of its rated games: one rule for the match test and the opening statistics.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <string_view>
#include <vector>

namespace headtohead {

enum class Result : quint8; // rangemerge.h

// A rated game as the pairing and the opening statistics read it: its engines, its result, its start (a
// 64-bit hash of its FEN or first moves: two starts whose hashes agree count as one) and its pair key:
// its round and, with `hasFen`, its FEN (the start then).
struct OpeningGame {
    int white = -1;
    int black = -1;
    Result result{};
    bool hasFen = false; // the game has a FEN tag: `opening` is its value's hash
    quint64 opening = 0;
    quint64 round = 0; // roundKey() of its Round tag's value, 0: none
};

// The hash of a round: never 0, which stands for its absence.
quint64 keyHash(std::string_view bytes);
// The round of a Round tag's value (trimmed as the game rule trims), as a pair's key takes it: without a
// trailing sub-round ("3.1" and "3.2" give "3"); "?", "-" and an empty value are no round (0).
std::string_view roundOf(std::string_view value);
inline quint64 roundKey(std::string_view value)
{
    const std::string_view round = roundOf(value);
    return round.empty() ? 0 : keyHash(round);
}

// Two games paired, by their places in the records; `guessed` when their key held more than two games.
struct PairedGames {
    size_t first = 0;
    size_t second = 0;
    bool guessed = false;
};

struct Pairing {
    std::vector<PairedGames> pairs; // in the order of their second games
    qint64 unpaired = 0;            // games in no pair
};

// The pairs of `games` (file order), each game keyed by its two engines, its round and its FEN: a game pairs
// with the nearest earlier unpaired game of its key when that one has the colours reversed. A key that no
// more than two games hold pairs them for certain; a key held by more (a restarted run's repeated rounds,
// files without Round tags) pairs its games in their file order as they come (a game with the one just
// before it, if that one is unpaired and has the colours reversed), and those pairs are guessed. Any other
// game stays unpaired. Every record counts: the caller leaves out the games that do not.
Pairing pairRecords(const OpeningGame *games, size_t count);
// The same over records held in stretches one after the other, read as one sequence (places count
// across them).
struct RecordSpan {
    const OpeningGame *games;
    size_t count;
};
Pairing pairRecords(const std::vector<RecordSpan> &spans);

} // namespace headtohead
