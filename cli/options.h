#pragma once
// The command line of tembrel-list, taken apart.
#include "engine/listing.h"

#include <stdexcept>
#include <string>
#include <vector>

enum class CliAction { kList, kCompare, kHelp, kVersion };

// Threads that read directories: the walk's own and the read-ahead workers.
// Each platform's twin of the arguments (arguments_*.cpp) says how many by
// default, from what was measured there.
extern const int kDefaultJobs;
// Whether symbolic links to directories are entered unless asked: not on
// Linux, where no common lister does; on Windows links and junctions always
// are, as the window program does.
extern const bool kFollowLinksByDefault;
constexpr int kMaxJobs = 64;
// The form without --format: the text form, as the window program's default.
constexpr char kDefaultFormat[] = "text";

// The walk as the command line takes it without options.
WalkOptions DefaultWalk();

struct CliOptions {
    CliAction action = CliAction::kList;
    const ListingFormat* format = FindListingFormat(kDefaultFormat);  // a row of the table, never null
    bool formatGiven = false;
    NameEncoding encoding = NameEncoding::kAnsi;  // Windows-1251, the window program's
    bool encodingGiven = false;  // without it a terminal gets its own encoding
    bool dirsOnly = false;
    int jobs = kDefaultJobs;  // 1: the walk reads every directory itself
    bool jobsGiven = false;   // --jobs was given: it also says how many threads read files' content
    bool defaultExcludes = true;
    std::vector<std::string> excludes;  // in the order given
    WalkOptions walk = DefaultWalk();   // links, devices, depth, order, names left out
    bool summary = false;               // "N directories, M files" on stderr at the end
    std::string reuse;                  // --reuse: an earlier JSON listing whose digests are taken; empty for none
    int rehashOlderThanDays = -1;       // --rehash-older-than: digests this many days old are read again; -1: none
    std::string directory;
    std::string output;  // "-" is standard output, as is no OUTPUT at all
    // --compare OLD: the older JSON listing; then directory is NEW (a JSON
    // listing) and output the report, and the form is text or json.
    std::string compareOld;
    bool guessMoves = false;  // --guess-moves: files without digests moved by size and time
    bool extra = false;       // --extra: a manifest verified, files it does not name reported as added
    // -L given: a manifest's verify follows links only then, on Windows too,
    // where the walk follows them without it.
    bool followLinksGiven = false;
};

// A command line that cannot be obeyed; the message says why, in one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// args are the arguments after the program name, taken apart by getopt_long:
// "-j4", "-j 4", "--jobs=4", "--jobs 4", "-Lx", long options shortened while
// unambiguous. Options come before the operands (the first operand, or "--",
// ends them; "-" is an operand); --help and --version win over anything after
// them.
CliOptions ParseOptions(const std::vector<std::string>& args);
