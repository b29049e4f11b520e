#include "options.h"

namespace {

// Splits "--name=value" into its two halves; value is empty without a '='.
bool SplitInlineValue(const std::string& arg, std::string& name, std::string& value) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
        name = arg;
        return false;
    }
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

ListingFormat FormatOf(const std::string& form) {
    if (form == "xml") return kXmlFormat;
    if (form == "text") return kTextFormat;
    if (form == "json") return kJsonFormat;
    if (form == "html") return kHtmlFormat;
    throw UsageError("--format takes xml, text, json or html, not \"" + form + "\"");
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
        if (digit < '0' || digit > '9' || value > 1000000) {
            value = 0;
            break;
        }
        value = value * 10 + (digit - '0');
    }
    if (value < 1) throw UsageError("--max-depth takes a number from 1 up, not \"" + depth + "\"");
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

CliOptions ParseOptions(const std::vector<std::string>& args) {
    CliOptions options;
    std::vector<std::string> operands;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // "-" alone is an operand (standard output), and so is everything from
        // the first operand on.
        if (arg.size() < 2 || arg[0] != '-') break;

        std::string name, value;
        const bool hasInlineValue = SplitInlineValue(arg, name, value);
        const auto takeValue = [&]() -> std::string {
            if (hasInlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            return args[++i];
        };
        const auto noValue = [&] {
            if (hasInlineValue) throw UsageError(name + " takes no value");
        };

        if (name == "--help" || name == "-h") {
            noValue();
            options.action = CliAction::kHelp;
            return options;
        } else if (name == "--version") {
            noValue();
            options.action = CliAction::kVersion;
            return options;
        } else if (name == "--format") {
            options.format = FormatOf(takeValue());
        } else if (name == "--encoding") {
            options.encoding = EncodingOf(takeValue());
        } else if (name == "--jobs" || name == "-j") {
            options.jobs = JobsOf(takeValue());
        } else if (name == "--dirs-only") {
            noValue();
            options.dirsOnly = true;
        } else if (name == "--no-default-excludes") {
            noValue();
            options.defaultExcludes = false;
        } else if (name == "--exclude") {
            options.excludes.push_back(takeValue());
        } else if (name == "--follow-links" || name == "-L") {
            noValue();
            options.walk.followLinks = true;
        } else if (name == "--one-file-system" || name == "-x") {
            noValue();
            options.walk.oneFileSystem = true;
        } else if (name == "--max-depth") {
            options.walk.maxDepth = MaxDepthOf(takeValue());
        } else if (name == "--sort") {
            options.walk.sortByName = SortByNameOf(takeValue());
        } else if (name == "--dirs-first") {
            noValue();
            options.walk.directoriesFirst = true;
        } else if (name == "--ignore") {
            const std::string pattern = takeValue();
            if (pattern.empty()) throw UsageError("--ignore needs a pattern");
            options.walk.ignore.push_back(pattern);
        } else if (name == "--sizes") {
            noValue();
            options.walk.sizes = true;
        } else if (name == "--times") {
            noValue();
            options.walk.times = true;
        } else if (name == "--summary") {
            noValue();
            options.summary = true;
        } else {
            throw UsageError("unknown option \"" + arg + "\"");
        }
    }
    operands.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

    if (operands.size() < 2)
        throw UsageError(operands.empty() ? "missing DIRECTORY and OUTPUT" : "missing OUTPUT");
    if (operands.size() > 2) throw UsageError("unexpected operand \"" + operands[2] + "\" (options go first)");
    options.directory = operands[0];
    options.output = operands[1];
    if (options.directory.empty()) throw UsageError("DIRECTORY is empty");
    if (options.output.empty()) throw UsageError("OUTPUT is empty");
    return options;
}
