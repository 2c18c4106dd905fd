// The run of the reference calculator: options, anchors, PGN, ratings, the two result files.
#include "cli.h"

#include "anchorsfile.h"
#include "pgnreader.h"
#include "solver.h"
#include "writers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace elsko {

// Takes the calculator from its argument list to two written result files. parseOptions() fills an
// Options, and run() then goes through anchors, games, solving and writing in that order, each
// stage using what the earlier ones produced. A failing stage leaves its reason in one shared
// error string, which run() prints before returning the bad-input code. Progress and notes go to
// the other stream, flushed line by line, so a reader sees them as they happen.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error)
{
    bool seenW = false, seenM = false, seenP = false, seenO = false, seenC = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // This returns before the check for required options, so the paths may be empty on
        // success: the caller must look at `ask` first. A mistake further left is still reported
        // instead, and in "-p --help" the second word is taken as the file name.
        if (a == "--help" || a == "--version") {
            options.ask = a == "--help" ? Options::Ask::Help : Options::Ask::Version;
            return true;
        }
        if (a == "-W") {
            if (seenW) {
                error = "option -W given twice";
                return false;
            }
            seenW = options.white = true;
            continue;
        }
        // Each row ties a flag to its seen mark and to the field it fills, so an option that takes
        // a file name needs only a row here, plus a test below if it is required.
        struct Valued {
            const char *flag;
            bool *seen;
            std::string *value;
        } valued[] = {{"-m", &seenM, &options.anchors},
                      {"-p", &seenP, &options.pgn},
                      {"-o", &seenO, &options.txt},
                      {"-c", &seenC, &options.csv}};
        bool known = false;
        for (Valued &v : valued) {
            // `a` stays bound to the flag itself even after `++i` below has moved on to the value,
            // so no later row can match by accident.
            if (a != v.flag) continue;
            known = true;
            if (*v.seen) {
                error = std::string("option ") + v.flag + " given twice";
                return false;
            }
            // An empty value is refused because an empty `anchors` means that no anchors were
            // asked for.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = std::string("option ") + v.flag + " needs a file name";
                return false;
            }
            *v.seen = true;
            *v.value = args[++i];
        }
        if (!known) {
            // A lone "-" counts as an unknown option; an empty argument is reported as unexpected.
            error = (!a.empty() && a[0] == '-') ? "unknown option '" + a + "'" : "unexpected argument '" + a + "'";
            return false;
        }
    }
    // Just the first missing option is named, in the order -p, -o, -c.
    const char *missing = !seenP ? "-p" : !seenO ? "-o" : !seenC ? "-c" : nullptr;
    if (missing) {
        error = std::string("missing option ") + missing +
                " (usage: elsko-ref [-W] [-m anchors.csv] -p games.pgn -o rating.txt"
                " -c rating.csv)";
        return false;
    }
    return true;
}

// The synopsis also stands in the missing-option message of parseOptions(); a changed option has
// to be edited in both.
std::string usage()
{
    return "Usage: elsko-ref [-W] [-m anchors.csv] -p games.pgn -o rating.txt -c rating.csv\n"
           "Rates the engines of a PGN file by maximum likelihood under the logistic Elo model.\n"
           "\n"
           "  -p games.pgn    the games to rate (read)\n"
           "  -o rating.txt   the ranking as text (written)\n"
           "  -c rating.csv   the ranking as CSV (written)\n"
           "  -m anchors.csv  engines whose Elo is fixed, one \"name\",Elo a line\n"
           "  -W              estimate the advantage of moving first\n"
           "  --help          show this help and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "Exit status: 0 when rated, 2 on bad input.\n";
}

int run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    const auto fail = [&](const std::string &message) {
        // Flushing first keeps the progress lines ahead of the error when both streams reach the
        // same terminal.
        out.flush();
        err << "elsko-ref: " << message << std::endl;
        return EXIT_BAD_INPUT;
    };
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) return fail(error);
    if (options.ask == Options::Ask::Help) {
        out << usage() << std::flush;
        return EXIT_OK;
    }
    if (options.ask == Options::Ask::Version) {
        out << "elsko-ref " << ELSKO_REF_VERSION << std::endl;
        return EXIT_OK;
    }

    std::vector<FixedElo> anchors;
    if (!options.anchors.empty()) {
        if (!readAnchorsFile(options.anchors, anchors, error)) return fail(error);
        out << "Anchors: " << anchors.size() << " read from " << options.anchors << std::endl;
    }

    out << "Reading " << options.pgn << std::endl;
    GameData games;
    // Progress comes as whole lines, few enough for any file: one at each tenth of a file whose
    // size is known (none for a file under PROGRESS_MIN_BYTES, read in an instant), else one at
    // each power of ten of the games from a thousand on.
    std::error_code sizeError;
    // A pipe or other special file has no usable size and gets 0, which selects the count by
    // powers of ten.
    const std::uintmax_t size = std::filesystem::is_regular_file(options.pgn, sizeError)
                                    ? std::filesystem::file_size(options.pgn, sizeError)
                                    : 0;
    // A failed file_size() returns the largest possible value, not 0, so the error code decides.
    const std::uint64_t total = sizeError ? 0 : static_cast<std::uint64_t>(size);
    std::uint64_t lastTenth = 0;
    long long nextPower = 1000;
    const auto progress = [&](long long seen, std::uint64_t bytesRead) {
        if (total > 0) {
            if (total < PROGRESS_MIN_BYTES) return;
            // With 4,000,000 bytes in all and 1,300,000 read, 10 * 1.3 / 4 = 3.25 gives tenth 3,
            // shown as 30%. The cap at 9 keeps 100% from appearing while the reader is still at
            // work.
            const std::uint64_t tenth = std::min<std::uint64_t>(
                9, static_cast<std::uint64_t>(10.0 * static_cast<double>(bytesRead) / static_cast<double>(total)));
            // One long game may cross several tenths at once; only the latest is then printed.
            if (tenth <= lastTenth) return;
            lastTenth = tenth;
            out << "  " << seen << " games (" << tenth * 10 << "%)" << std::endl;
        } else if (seen >= nextPower) {
            nextPower *= 10;
            out << "  " << seen << " games" << std::endl;
        }
    };
    // The final 1 asks for a call after every game instead of every hundred, so that a file of few
    // but long games still reports its tenths. The early returns in `progress` keep the output
    // short.
    if (!readPgnFile(options.pgn, games, error, progress, 1)) return fail(error);
    out << "Games: " << games.rated << " rated";
    // Overlong lines are left out of this sum, since they are lines and not games; they get their
    // own note below.
    const long long skipped = games.unfinished + games.noPlayers + games.selfPlay;
    if (skipped > 0)
        out << ", " << skipped << " skipped (" << games.unfinished << " without a result, " << games.noPlayers
            << " without both players, " << games.selfPlay << " self-play)";
    out << std::endl;
    if (games.longLines > 0)
        out << "Note: " << games.longLines << (games.longLines == 1 ? " line" : " lines") << " longer than " << MAX_LINE
            << " bytes skipped" << std::endl;
    out << "Engines: " << games.names.size() << std::endl;

    SolveOptions solveOptions;
    solveOptions.white = options.white;
    const Solution solution = solve(games, anchors, solveOptions);
    for (const std::string &note : solution.notes) out << "Note: " << note << std::endl;
    // Printed before convergence is checked, so a refused run still shows how far it went.
    out << "Iterations: " << solution.iterations << (solution.converged ? "" : " (not converged)") << std::endl;
    // Ratings short of the maximum are no ratings: better no result than one that looks right.
    if (!solution.converged)
        return fail("the ratings did not converge (" + solution.notes.back() + "); no result written");
    if (options.white) {
        char buf[64];
        // The sign is always shown: 35.24 prints as +35.2.
        std::snprintf(buf, sizeof buf, "%+.1f", solution.whiteAdvantage);
        out << "White advantage: " << buf << " Elo" << std::endl;
    }

    // Both results are built in memory first, so neither file is touched until both texts are
    // complete.
    std::ostringstream txt, csv;
    writeRatingText(txt, solution);
    writeCsv(csv, solution);
    // The text goes first, and if it cannot be written the CSV is not attempted. The two "written
    // to" lines appear only once both have succeeded.
    if (!writeFile(options.txt, txt.str(), error) || !writeFile(options.csv, csv.str(), error)) return fail(error);
    out << "Rating text written to " << options.txt << std::endl;
    out << "CSV written to " << options.csv << std::endl;
    return EXIT_OK;
}

} // namespace elsko
