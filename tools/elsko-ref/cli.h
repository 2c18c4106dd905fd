// Command line of the reference calculator: options, the run from files to files, exit codes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace elsko {

struct Options {
    // --help or --version where an option may stand: that is answered, and the rest not looked at.
    enum class Ask { Run, Help, Version };
    Ask ask = Ask::Run;
    bool white = false;
    std::string anchors; // empty: no anchors
    std::string pgn;
    std::string txt;
    std::string csv;
};

// "-W", "-m FILE", "-p PGN", "-o TXT", "-c CSV" in any order; -p, -o and -c required, none given
// twice; or --help or --version. False with a one-line reason otherwise.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error);

// Smallest PGN file whose reading reports progress.
constexpr unsigned long long PROGRESS_MIN_BYTES = 1 << 20;

constexpr int EXIT_OK = 0;
constexpr int EXIT_BAD_INPUT = 2;

// What --help prints: the usage and each option, one a line.
std::string usage();

// The whole program: usage or version to out for --help and --version (exit 0); progress and notes to out, a single
// "elsko-ref: ..." line to err on bad input. Returns the process exit code.
int run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace elsko
