// Generator of examples/sample.pgn: a four-cycle double round robin among ten invented engines of
// clearly different strength, with short opening move texts. Fixed seed, so the file is reproducible.
#include "synthgames.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using elsko::synthetic::Random;

// Writes a synthetic PGN whose results follow from known strengths, so that a rating run has
// something to find. The nested loops in `main` pair the engines by cycle, leg, round and board,
// draw a result from the expected score, and cut a random prefix from an opening as the move text.
// All random values come from one generator in a fixed order, so an added or moved draw changes
// the games after it. The text is collected in memory and written to the file at the end.
struct Engine {
    const char *name;
    int strength; // what decides the results
    int listed;   // what the tags claim
};

// The position in this table is the engine's number in the pairing. The count must be even, since
// each round seats everyone at n / 2 boards with no bye.
const Engine ENGINES[] = {
    {"Méridien 1.0", 2820, 2800},     {"Lynx Ω", 2760, 2750},       {"Brume Falcon 2.1", 2700, 2720},
    {"Ålesund Owl 5", 2640, 2600},    {"Quartz Fox", 2590, 2600},   {"Čapek Loom 1.2", 2520, 2550},
    {"Pebble.b 0.4", 2460, 2400},     {"Heron Tide 2", 2400, 2450}, {"Mossgard 0.7", 2320, 2300},
    {"Old Tortoise 0.9", 2230, 2250},
};

// Sound opening lines in SAN, one ply per entry; a game plays a prefix of one of them.
const char *const OPENINGS[] = {
    "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 Nbd2 Bb7 Bc2 Re8 "
    "Nf1 Bf8 Ng3 g6",
    "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3 e5 Nb3 Be6 f3 Be7 Qd2 O-O O-O-O Nbd7 g4 b5 g5 b4",
    "d4 d5 c4 e6 Nc3 Nf6 Bg5 Be7 e3 O-O Nf3 h6 Bh4 b6 cxd5 Nxd5 Bxe7 Qxe7 Nxd5 exd5 Rc1 Be6 Qa4 "
    "c5 Qa3 Rc8 Bb5 a6",
    "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3 O-O Be2 e5 O-O Nc6 d5 Ne7 Ne1 Nd7 Nd3 f5 Bd2 Nf6 f3 f4 g4 g5",
    "e4 c6 d4 d5 Nc3 dxe4 Nxe4 Bf5 Ng3 Bg6 h4 h6 Nf3 Nd7 h5 Bh7 Bd3 Bxd3 Qxd3 e6 Bd2 Ngf6 O-O-O "
    "Be7",
    "e4 e6 d4 d5 Nc3 Bb4 e5 c5 a3 Bxc3+ bxc3 Ne7 Qg4 Qc7 Qxg7 Rg8 Qxh7 cxd4 Ne2 Nbc6 f4 Bd7 Qd3 "
    "dxc3",
    "c4 e5 Nc3 Nf6 Nf3 Nc6 g3 d5 cxd5 Nxd5 Bg2 Nb6 O-O Be7 d3 O-O a3 Be6 b4 a5 b5 Nd4",
    "d4 d5 c4 c6 Nf3 Nf6 Nc3 dxc4 a4 Bf5 e3 e6 Bxc4 Bb4 O-O Nbd7 Qe2 Bg6 e4 O-O Bd3 Bh5 e5 Nd5",
    "d4 Nf6 c4 e6 Nc3 Bb4 Qc2 O-O a3 Bxc3+ Qxc3 b6 Bg5 Bb7 f3 h6 Bh4 d5 e3 Nbd7 cxd5 Nxd5",
    "e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d3 d6 O-O O-O a4 a5 Re1 h6 h3 Be6 Nbd2 Re8 Bb5 Bd7",
    "d4 d5 Bf4 Nf6 e3 c5 c3 Nc6 Nd2 e6 Ngf3 Bd6 Bg3 O-O Bd3 b6 Ne5 Bb7 f4 Ne7",
    "d4 Nf6 c4 g6 Nc3 d5 cxd5 Nxd5 e4 Nxc3 bxc3 Bg7 Nf3 c5 Be3 Qa5 Qd2 O-O Rc1 cxd4 cxd4 Qxd2+ "
    "Kxd2 Rd8",
};

// Splits on any run of white space, so the blanks that join the pieces of an opening literal yield
// no empty words.
std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Move text wrapped so that no line exceeds 80 columns.
std::string wrap(const std::vector<std::string> &tokens)
{
    std::string out, line;
    for (const std::string &t : tokens) {
        // The 1 is the blank before the token: a line of 77 columns still takes a token of 2 and
        // reaches 80, while a token of 3 starts a new line.
        if (!line.empty() && line.size() + 1 + t.size() > 80) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + t;
    }
    // The last line has not been moved to `out` by the loop, so it is added here.
    return out + line + "\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: pgn-gen <output.pgn>\n";
        return 2;
    }
    Random rng{20240517};
    const int n = static_cast<int>(sizeof ENGINES / sizeof ENGINES[0]);
    const int nOpenings = static_cast<int>(sizeof OPENINGS / sizeof OPENINGS[0]);
    // Added to White's strength in Elo when the expected score is worked out.
    const double whiteEdge = 35.0;
    const int cycles = 4;
    std::ostringstream pgn;
    int game = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        // Circle method: every engine meets every other once per leg; the second leg swaps colours.
        for (int leg = 0; leg < 2; ++leg) {
            for (int round = 0; round < n - 1; ++round) {
                // Numbers the rounds from 1 to 72 across all cycles and legs. With ten engines,
                // cycle 2, leg 1, round 0 gives 18 + 9 + 0 + 1 = 28.
                const int roundNo = (cycle - 1) * 2 * (n - 1) + leg * (n - 1) + round + 1;
                for (int board = 0; board < n / 2; ++board) {
                    // Engine 0 keeps its seat while the other nine rotate by one place each round.
                    // In round 0 the boards are 0-1, 2-9, 3-8, 4-7 and 5-6; in round 1 engine 0
                    // meets engine 2.
                    const auto other = [&](int i) { return 1 + (i + round) % (n - 1); };
                    int a = board == 0 ? 0 : other(board);
                    int b = other(board == 0 ? 0 : n - 1 - board);
                    // Alternates the colours by round and board, so engine 0 does not have White
                    // throughout a leg. The leg is part of the sum, which reverses each pairing in
                    // the second leg.
                    if ((round + board + leg) % 2) std::swap(a, b);
                    const Engine &w = ENGINES[a];
                    const Engine &k = ENGINES[b];
                    // The Elo formula for White's expected score. Two engines of equal strength
                    // give 1 / (1 + 10^(-35/400)), about 0.55.
                    const double p = 1.0 / (1.0 + std::pow(10.0, (k.strength - w.strength - whiteEdge) / 400.0));
                    // The draw band is centred on `p`, so win plus half a draw is again `p`. With
                    // p = 0.55 the draw share is 0.45: White wins below 0.325, draws below 0.775
                    // and loses above, which scores 0.325 + 0.225 = 0.55.
                    const double draw = std::min(p, 1.0 - p);
                    // Drawn for stopped games as well, so stopping a game does not shift the
                    // random values of the following ones.
                    const double u = rng.uniform();
                    // Two games of the last round were stopped before the end.
                    const bool stopped = cycle == cycles && leg == 1 && round == n - 2 && board < 2;
                    const char *result = stopped              ? "*"
                                         : u < p - draw / 2.0 ? "1-0"
                                         : u < p + draw / 2.0 ? "1/2-1/2"
                                                              : "0-1";
                    const std::vector<std::string> line = words(OPENINGS[rng.below(nOpenings)]);
                    // A game has at least 16 plies, so an opening must have at least 16 too: a
                    // shorter one would pass zero or less to `below`.
                    const int plies = 16 + rng.below(static_cast<int>(line.size()) - 15);
                    std::vector<std::string> tokens;
                    for (int i = 0; i < plies; ++i) {
                        // The move number goes before White's ply only: ply 0 gets "1.", ply 2
                        // gets "2.".
                        if (i % 2 == 0) tokens.push_back(std::to_string(i / 2 + 1) + ".");
                        tokens.push_back(line[static_cast<std::size_t>(i)]);
                    }
                    // PGN ends the move text with the same result as the Result tag.
                    tokens.push_back(result);
                    ++game;
                    char date[32];
                    // Three rounds share a day, so round 28 falls on day 10 and the last, round
                    // 72, on day 24.
                    std::snprintf(date, sizeof date, "2024.05.%02d", 1 + (roundNo - 1) / 3);
                    pgn << "[Event \"Kellmark Demo Round Robin\"]\n"
                        << "[Site \"Test rig A\"]\n"
                        << "[Date \"" << date << "\"]\n"
                        << "[Round \"" << roundNo << "." << board + 1 << "\"]\n"
                        << "[White \"" << w.name << "\"]\n"
                        << "[Black \"" << k.name << "\"]\n"
                        << "[Result \"" << result << "\"]\n"
                        << "[WhiteElo \"" << w.listed << "\"]\n"
                        << "[BlackElo \"" << k.listed << "\"]\n"
                        << "[PlyCount \"" << plies << "\"]\n\n"
                        << wrap(tokens) << "\n";
                }
            }
        }
    }
    // Binary mode keeps the line ends as written, so the bytes are the same on each platform.
    std::ofstream out(argv[1], std::ios::binary);
    out << pgn.str();
    // Closed before the test, because buffered data may fail to reach the disk only now. A failed
    // open shows in the same test.
    out.close();
    if (!out) {
        std::cerr << "pgn-gen: cannot write " << argv[1] << "\n";
        return 2;
    }
    std::cout << game << " games written to " << argv[1] << "\n";
    return 0;
}
