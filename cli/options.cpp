#include "options.h"

#include <getopt.h>

#include <cstddef>

namespace {

// The largest --max-depth: deeper than any walk the system's stack allows,
// and far from the end of an int.
constexpr int kMaxDepthLimit = 1000000;

const ListingFormat* FormatOf(const std::string& form) {
    if (const ListingFormat* format = FindListingFormat(form)) return format;
    // "xml, text, json or html": every row of the table.
    std::string names;
    const std::vector<ListingFormat>& formats = ListingFormats();
    for (std::size_t i = 0; i < formats.size(); ++i)
        names += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + std::string(formats[i].name);
    throw UsageError("--format takes " + names + ", not \"" + form + "\"");
}

NameEncoding EncodingOf(const std::string& encoding) {
    if (encoding == "windows-1251") return NameEncoding::kAnsi;
    if (encoding == "utf-8") return NameEncoding::kUtf8;
    throw UsageError("--encoding takes utf-8 or windows-1251, not \"" + encoding + "\"");
}

int JobsOf(const std::string& jobs) {
    int value = 0;
    for (const char digit : jobs) {
        if (digit < '0' || digit > '9' || value > kMaxJobs) {
            value = 0;
            break;
        }
        value = value * 10 + (digit - '0');
    }
    if (value < 1 || value > kMaxJobs)
        throw UsageError("--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not \"" + jobs + "\"");
    return value;
}

int MaxDepthOf(const std::string& depth) {
    int value = 0;
    for (const char digit : depth) {
        if (digit < '0' || digit > '9' || value > kMaxDepthLimit) {
            value = 0;
            break;
        }
        value = value * 10 + (digit - '0');
    }
    if (value < 1 || value > kMaxDepthLimit)
        throw UsageError("--max-depth takes a number from 1 to " + std::to_string(kMaxDepthLimit) + ", not \"" +
                         depth + "\"");
    return value;
}

// Days as --rehash-older-than takes them: 0 (every digest) to a limit far
// beyond any listing's age.
int DaysOf(const std::string& days) {
    constexpr int kMostDays = 1000000;
    int value = -1;
    for (const char digit : days) {
        if (digit < '0' || digit > '9' || value > kMostDays) {
            value = -1;
            break;
        }
        value = (value < 0 ? 0 : value * 10) + (digit - '0');
    }
    if (value < 0 || value > kMostDays)
        throw UsageError("--rehash-older-than takes a number of days from 0 to " + std::to_string(kMostDays) +
                         ", not \"" + days + "\"");
    return value;
}

bool SortByNameOf(const std::string& order) {
    if (order == "name") return true;
    if (order == "none") return false;
    throw UsageError("--sort takes name or none, not \"" + order + "\"");
}

}  // namespace

WalkOptions DefaultWalk() {
    WalkOptions walk;
    walk.followLinks = kFollowLinksByDefault;
    return walk;
}

namespace {

// What getopt_long returns for the options that have no short form.
enum LongOnly : int {
    kFormat = 256,
    kEncoding,
    kDirsOnly,
    kNoDefaultExcludes,
    kExclude,
    kMaxDepth,
    kSort,
    kDirsFirst,
    kIgnore,
    kSizes,
    kTimes,
    kHash,
    kSummary,
    kReuse,
    kRehashOlderThan,
    kVersion,
    kCompare,
    kGuessMoves,
    kExtra,
};

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"format", required_argument, nullptr, kFormat},
    {"encoding", required_argument, nullptr, kEncoding},
    {"jobs", required_argument, nullptr, 'j'},
    {"dirs-only", no_argument, nullptr, kDirsOnly},
    {"no-default-excludes", no_argument, nullptr, kNoDefaultExcludes},
    {"exclude", required_argument, nullptr, kExclude},
    {"follow-links", no_argument, nullptr, 'L'},
    {"one-file-system", no_argument, nullptr, 'x'},
    {"max-depth", required_argument, nullptr, kMaxDepth},
    {"sort", required_argument, nullptr, kSort},
    {"dirs-first", no_argument, nullptr, kDirsFirst},
    {"ignore", required_argument, nullptr, kIgnore},
    {"sizes", no_argument, nullptr, kSizes},
    {"times", no_argument, nullptr, kTimes},
    {"hash", required_argument, nullptr, kHash},
    {"summary", no_argument, nullptr, kSummary},
    {"reuse", required_argument, nullptr, kReuse},
    {"rehash-older-than", required_argument, nullptr, kRehashOlderThan},
    {"compare", required_argument, nullptr, kCompare},
    {"guess-moves", no_argument, nullptr, kGuessMoves},
    {"extra", no_argument, nullptr, kExtra},
    {nullptr, 0, nullptr, 0},
};
// '+': the first operand ends the options, as "--" does; ':': a missing
// value is told apart from an unknown option.
const char kShortOptions[] = "+:hj:Lx";

// Why getopt_long refused a long option word ("--name" or "--name=value"),
// from the word itself: the libraries differ in what they return for each.
std::string LongOptionProblem(const std::string& word) {
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const std::string typed = name.substr(2);
    std::vector<const option*> matches;
    for (const option* o = kLongOptions; o->name; ++o) {
        if (typed == o->name) {
            matches.assign(1, o);
            break;
        }
        if (!typed.empty() && std::string(o->name).compare(0, typed.size(), typed) == 0) matches.push_back(o);
    }
    if (matches.empty()) return "unknown option \"" + word + "\"";
    if (matches.size() > 1) return "ambiguous option \"" + word + "\"";
    if (matches[0]->has_arg == no_argument && eq != std::string::npos) return name + " takes no value";
    return name + " needs a value";
}

// The same for a short option: c is the letter refused, word the argument
// it was found in ("-Lq", "-j", "-L=1").
std::string ShortOptionProblem(char c, const std::string& word) {
    if (c == 'j') return "-j needs a value";
    // "-L=1": a value given to an option that takes none, as with "--name=".
    const std::size_t eq = word.find('=');
    if (c == '=' && eq != std::string::npos && eq > 1) return std::string("-") + word[eq - 1] + " takes no value";
    // A letter outside ASCII is one byte of a longer character: the whole
    // argument names it.
    if (static_cast<unsigned char>(c) >= 0x80) return "unknown option \"" + word + "\"";
    return std::string("unknown option \"-") + c + "\"";
}

}  // namespace

CliOptions ParseOptions(const std::vector<std::string>& args) {
    CliOptions options;
    // getopt_long works on a C argument vector, the program's name first.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.emplace_back("tembrel-list");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // Its own messages are in English and in its own words: ours are said
    // once, by the caller. optind 0 starts it afresh.
    opterr = 0;
    optind = 0;
    for (;;) {
        // The argument it takes its next option from: the one a cluster of
        // letters ("-Lx") is still being read from, or the next.
        const int at = optind == 0 ? 1 : optind;
        const std::string word = at < argc ? words[static_cast<std::size_t>(at)] : std::string();
        const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
        if (c == -1) break;
        // A value written into its option's argument ("-j4", "--jobs=4");
        // "-j=4" keeps its old meaning, the '=' as with a long option.
        std::string value = optarg ? optarg : "";
        if (optarg && optarg != argv[static_cast<std::size_t>(optind - 1)] && word.rfind("--", 0) != 0 &&
            !value.empty() && value[0] == '=')
            value.erase(0, 1);

        switch (c) {
        case 'h':
            options.action = CliAction::kHelp;
            return options;
        case kVersion:
            options.action = CliAction::kVersion;
            return options;
        case kFormat:
            options.format = FormatOf(value);
            options.formatGiven = true;
            break;
        case kEncoding:
            options.encoding = EncodingOf(value);
            options.encodingGiven = true;
            break;
        case 'j':
            options.jobs = JobsOf(value);
            options.jobsGiven = true;
            break;
        case kDirsOnly:
            options.dirsOnly = true;
            break;
        case kNoDefaultExcludes:
            options.defaultExcludes = false;
            break;
        case kExclude:
            options.excludes.push_back(value);
            break;
        case 'L':
            options.walk.followLinks = true;
            options.followLinksGiven = true;
            break;
        case 'x':
            options.walk.oneFileSystem = true;
            break;
        case kMaxDepth:
            options.walk.maxDepth = MaxDepthOf(value);
            break;
        case kSort:
            options.walk.sortByName = SortByNameOf(value);
            break;
        case kDirsFirst:
            options.walk.directoriesFirst = true;
            break;
        case kIgnore:
            if (value.empty()) throw UsageError("--ignore needs a pattern");
            options.walk.ignore.push_back(value);
            break;
        case kSizes:
            options.walk.sizes = true;
            break;
        case kTimes:
            options.walk.times = true;
            break;
        case kHash:
            if (value == "sha256") options.walk.sha256 = true;
            else if (value == "xxh128") options.walk.xxh128 = true;
            else throw UsageError("--hash takes sha256 or xxh128, not \"" + value + "\"");
            break;
        case kSummary:
            options.summary = true;
            break;
        case kReuse:
            if (value.empty()) throw UsageError("--reuse needs a listing");
            options.reuse = value;
            break;
        case kRehashOlderThan:
            options.rehashOlderThanDays = DaysOf(value);
            break;
        case kCompare:
            if (value.empty()) throw UsageError("--compare needs the older listing");
            options.compareOld = value;
            options.action = CliAction::kCompare;
            break;
        case kGuessMoves:
            options.guessMoves = true;
            break;
        case kExtra:
            options.extra = true;
            break;
        default:  // '?' or ':': refused
            if (word.rfind("--", 0) == 0) throw UsageError(LongOptionProblem(word));
            throw UsageError(ShortOptionProblem(static_cast<char>(optopt), word));
        }
    }
    const std::vector<std::string> operands(args.begin() + (optind - 1), args.end());

    if (options.action == CliAction::kCompare) {
        // The compare lists NEW with the details OLD holds; it takes no
        // digests from a third listing, and saying so beats ignoring it.
        if (!options.reuse.empty() || options.rehashOlderThanDays >= 0)
            throw UsageError("--reuse is not for --compare");
        // The report is read by a person or a script, in text or JSON, or
        // in a browser.
        if (options.formatGiven && std::string(options.format->name) != "text" &&
            std::string(options.format->name) != "json" && std::string(options.format->name) != "html")
            throw UsageError("--compare writes text, json or html, not \"" + std::string(options.format->name) + "\"");
        if (operands.empty()) throw UsageError("missing NEW and REPORT");
        if (operands.size() > 2) throw UsageError("unexpected operand \"" + operands[2] + "\" (options go first)");
        options.directory = operands[0];
        options.output = operands.size() == 2 ? operands[1] : "-";
        if (options.directory.empty()) throw UsageError("NEW is empty");
        if (options.output.empty()) throw UsageError("REPORT is empty");
        return options;
    }
    if (options.guessMoves) throw UsageError("--guess-moves is for --compare");
    if (options.extra) throw UsageError("--extra is for --compare");

    // No operand at all is a mistake; DIRECTORY alone lists to standard
    // output, as other listers do.
    if (operands.empty()) throw UsageError("missing DIRECTORY and OUTPUT");
    if (operands.size() > 2) throw UsageError("unexpected operand \"" + operands[2] + "\" (options go first)");
    if (!options.reuse.empty() && !options.walk.ReadsContents() && !options.format->requiredDigest)
        throw UsageError("--reuse needs --hash");
    if (options.rehashOlderThanDays >= 0 && options.reuse.empty()) throw UsageError("--rehash-older-than needs --reuse");
    options.directory = operands[0];
    options.output = operands.size() == 2 ? operands[1] : "-";
    if (options.directory.empty()) throw UsageError("DIRECTORY is empty");
    if (options.output.empty()) throw UsageError("OUTPUT is empty");
    return options;
}
