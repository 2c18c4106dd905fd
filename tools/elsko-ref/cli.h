// Command line of the reference calculator: options, the run from files to files, exit codes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace elsko {

struct Options {
    bool white = false;
    std::string anchors; // empty: no anchors
    std::string pgn;
    std::string txt;
    std::string csv;
};

// "-W", "-m FILE", "-p PGN", "-o TXT", "-c CSV" in any order; -p, -o and -c required, none given
// twice. False with a one-line reason otherwise.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error);

// Smallest PGN file whose reading reports progress.
constexpr unsigned long long PROGRESS_MIN_BYTES = 1 << 20;

constexpr int EXIT_OK = 0;
constexpr int EXIT_BAD_INPUT = 2;

// The whole program: progress and notes to out, a single "elsko-ref: ..." line to err on bad
// input. Returns the process exit code.
int run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace elsko
