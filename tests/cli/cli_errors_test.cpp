// What tembrel-list says and returns when it cannot or need not list.
#include "cli_test_support.h"

#include <map>
#include <sstream>

namespace {

// Runs the program on wrong, unusual and purely informational command lines, and compares exit
// status, standard error and standard output with what is expected. The tests keep their command
// lines in tables, where a placeholder such as {dir} takes the place of a path known only at run
// time. SetUp fills the map of placeholders, Expand puts the real paths in, and RunCli starts the
// program with them. Refusals go through Check, which also reads back an older listing to see that
// a failed run has not written over it.
struct ErrorCase {
    std::vector<std::string> args;  // "{name}" stands for a path of the test
    int exitCode;
    std::string problem;  // a part of the one stderr line, placeholders allowed
};

// Each test gets a fixture object of its own, so the source tree, the older listing and the
// placeholder map are fresh every time and no case depends on another test.
class CliErrors : public CliTest {
protected:
    void SetUp() override {
        // The base class goes first, because the lines below already put files into scratch.
        CliTest::SetUp();
        scratch.Add("out.txt", kKept);
        scratch.Add("a-file.txt");
        scratch.Add("a-directory/");
        // The closing brace is part of each key. Without it {dir} would also match the start of
        // {directory-as-out}, and {out} the start of {out-in-missing}.
        paths = {
            {"{dir}", Arg(tree.Dir())},
            {"{out}", Arg(scratch.Path("out.txt"))},
            {"{missing}", Arg(scratch.Path("no-such-directory"))},
            {"{file}", Arg(scratch.Path("a-file.txt"))},
            {"{out-in-missing}", Arg(scratch.Path("no-such-directory/out.txt"))},
            {"{directory-as-out}", Arg(scratch.Path("a-directory"))},
        };
    }

    // Works on a copy and returns it, so the tables keep their placeholders. Text with no
    // placeholder comes back unchanged, and one argument may hold several, as "\"{missing}\" is
    // not an existing directory" does inside a longer message.
    std::string Expand(std::string text) const {
        for (const auto& [name, path] : paths) {
            // The search goes on after the inserted path, not inside it, so a path that happened
            // to contain the same placeholder could not make the loop endless.
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + path.size()))
                text.replace(at, name.size(), path);
        }
        return text;
    }

    // A refusal must be a single line on standard error that begins with the program's name and
    // contains the expected part, with nothing on standard output. It takes c.problem as a part,
    // not the whole line, so a table row needs to give only the words that matter to it.
    void Check(const ErrorCase& c) {
        std::vector<std::string> args;
        std::string shown;
        for (const std::string& arg : c.args) {
            args.push_back(Expand(arg));
            // Failure messages show the arguments with their placeholders, in brackets, so that an
            // empty argument is still visible as [] and the row is easy to find in its table.
            shown += "[" + arg + "] ";
        }
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << shown;
        const std::string line = OnlyLine(result.err);
        EXPECT_EQ(line.rfind("tembrel-list: ", 0), 0u) << shown << line;
        EXPECT_NE(line.find(Expand(c.problem)), std::string::npos) << shown << line;
        EXPECT_EQ(result.out, "") << shown;
        // Compared after every case, even one that names another OUTPUT or none: a refusal has to
        // come before out.txt is opened for writing.
        EXPECT_EQ(ReadFile(scratch.Path("out.txt")), kKept) << "OUTPUT touched by " << shown;
    }

    const std::string kKept = "an earlier listing\r\n";
    // Made when the fixture is constructed, hence before SetUp, which needs its path for {dir}.
    const TempTree tree = MakeTree({"sub/", "sub/f.txt"});
    std::map<std::string, std::string> paths;
};

TEST_F(CliErrors, RefuseABadCommandLineWithExitStatus2) {
    // The numbers sit at the edges: 0 and 1000001 for a depth of 1 to 1000000, 0 and 65 for 1 to
    // 64 jobs, and 99999999999, which does not fit in 32 bits and must not wrap round into the
    // range. An option is named in the message as it was typed, so --summ=yes is refused as
    // --summ, except that a bad value for -j is reported under --jobs.
    const ErrorCase cases[] = {
        {{}, 2, "missing DIRECTORY and OUTPUT"},
        {{"--dirs-only"}, 2, "missing DIRECTORY and OUTPUT"},
        {{"{dir}", "{out}", "extra"}, 2, "\"extra\""},
        // Options come before the operands.
        {{"{dir}", "{out}", "--dirs-only"}, 2, "\"--dirs-only\""},
        {{"--bogus", "{dir}", "{out}"}, 2, "unknown option \"--bogus\""},
        {{"-q", "{dir}", "{out}"}, 2, "unknown option \"-q\""},
        {{"--max-depth", "0", "{dir}", "{out}"}, 2, "--max-depth takes a number from 1 to 1000000, not \"0\""},
        {{"--max-depth", "10000010", "{dir}", "{out}"}, 2,
         "--max-depth takes a number from 1 to 1000000, not \"10000010\""},
        {{"--max-depth=1000001", "{dir}", "{out}"}, 2, "not \"1000001\""},
        // Letters run together are options each, a value may follow its
        // letter, and each is refused in its own name.
        {{"-Lq", "{dir}", "{out}"}, 2, "unknown option \"-q\""},
        {{"-xL=1", "{dir}", "{out}"}, 2, "-L takes no value"},
        {{"-Lj"}, 2, "-j needs a value"},
        {{"-j"}, 2, "-j needs a value"},
        {{"-jx", "{dir}", "{out}"}, 2, "--jobs takes a number from 1 to 64, not \"x\""},
        {{"-Lj0", "{dir}", "{out}"}, 2, "not \"0\""},
        {{"-j", "=4", "{dir}", "{out}"}, 2, "not \"=4\""},
        // A long option may be shortened while no other begins the same.
        {{"--s", "{dir}", "{out}"}, 2, "ambiguous option \"--s\""},
        {{"--summ=yes", "{dir}", "{out}"}, 2, "--summ takes no value"},
        {{"--bogus=3", "{dir}", "{out}"}, 2, "unknown option \"--bogus=3\""},
        {{"--form"}, 2, "--form needs a value"},
        {{"--max-depth=two", "{dir}", "{out}"}, 2, "not \"two\""},
        {{"--sort", "size", "{dir}", "{out}"}, 2, "--sort takes name or none, not \"size\""},
        {{"--ignore", "", "{dir}", "{out}"}, 2, "--ignore needs a pattern"},
        {{"--summary=yes", "{dir}", "{out}"}, 2, "--summary takes no value"},
        {{"-L=1", "{dir}", "{out}"}, 2, "-L takes no value"},
        {{"--format", "yaml", "{dir}", "{out}"}, 2, "\"yaml\""},
        {{"--format=XML", "{dir}", "{out}"}, 2, "\"XML\""},
        {{"--encoding", "latin-1", "{dir}", "{out}"}, 2, "--encoding takes utf-8 or windows-1251"},
        {{"--jobs", "0", "{dir}", "{out}"}, 2, "--jobs takes a number from 1 to 64, not \"0\""},
        {{"--jobs=65", "{dir}", "{out}"}, 2, "not \"65\""},
        {{"-j", "99999999999", "{dir}", "{out}"}, 2, "not \"99999999999\""},
        {{"--jobs", "2x", "{dir}", "{out}"}, 2, "not \"2x\""},
        {{"--jobs=", "{dir}", "{out}"}, 2, "not \"\""},
        {{"--format"}, 2, "--format needs a value"},
        {{"--exclude"}, 2, "--exclude needs a value"},
        {{"--dirs-only=yes", "{dir}", "{out}"}, 2, "--dirs-only takes no value"},
        {{"{dir}", ""}, 2, "OUTPUT is empty"},
        {{"", "{out}"}, 2, "DIRECTORY is empty"},
        {{"--help=me"}, 2, "--help takes no value"},
    };
    for (const ErrorCase& c : cases) Check(c);
}

// Both command lines must give the same listing, byte for byte. Only the long form is trusted to
// be right, so it should use no shorthand itself.
struct SpellingCase {
    std::vector<std::string> args;      // as a user types them by habit
    std::vector<std::string> longForm;  // the same, spelt out
};

// The command line as getopt_long takes it: values attached to their
// options, letters run together, long options shortened, and DIRECTORY
// alone listing to standard output.
TEST_F(CliErrors, ConventionalSpellingsMeanWhatTheLongFormsMean) {
    // An equals sign is dropped when it joins a value to its letter, so -j=4 means 4, while the
    // separate argument "=4" is refused in the table above. The depth of 1000000 is the highest
    // one accepted and far deeper than this tree, so it must list the same as no limit.
    const SpellingCase cases[] = {
        {{"-j4", "{dir}", "-"}, {"--jobs", "4", "{dir}", "-"}},
        {{"-j", "4", "{dir}", "-"}, {"--jobs", "4", "{dir}", "-"}},
        {{"--jobs=4", "{dir}", "-"}, {"--jobs", "4", "{dir}", "-"}},
        {{"-j=4", "{dir}", "-"}, {"--jobs", "4", "{dir}", "-"}},
        {{"-Lx", "{dir}", "-"}, {"--follow-links", "--one-file-system", "{dir}", "-"}},
        {{"-xLj2", "{dir}", "-"}, {"--follow-links", "--one-file-system", "--jobs", "2", "{dir}", "-"}},
        {{"--form=xml", "--dirs-o", "{dir}", "-"}, {"--format", "xml", "--dirs-only", "{dir}", "-"}},
        {{"--max-depth=1000000", "{dir}", "-"}, {"{dir}", "-"}},
        {{"{dir}"}, {"{dir}", "-"}},
        {{"--format", "xml", "{dir}"}, {"--format", "xml", "{dir}", "-"}},
    };
    for (const SpellingCase& c : cases) {
        std::vector<std::string> args, longForm;
        std::string shown;
        for (const std::string& arg : c.args) {
            args.push_back(Expand(arg));
            shown += "[" + arg + "] ";
        }
        for (const std::string& arg : c.longForm) longForm.push_back(Expand(arg));
        const CliResult typed = RunCli(args);
        const CliResult spelt = RunCli(longForm);
        // Checked first and fatally: if the long form failed too, two equal outputs would prove
        // nothing.
        ASSERT_EQ(spelt.exitCode, 0) << spelt.err;
        EXPECT_EQ(typed.exitCode, 0) << shown << typed.err;
        EXPECT_EQ(typed.err, "") << shown;
        // Guards the comparison below, which two empty outputs would pass.
        EXPECT_NE(typed.out, "") << shown;
        EXPECT_EQ(typed.out, spelt.out) << shown;
    }
}

TEST_F(CliErrors, RefuseAMissingDirectoryWithExitStatus1AndLeaveTheOutputAlone) {
    // Here the command line itself is well formed and only the path is wrong, hence status 1 and
    // not 2. A file that exists is refused in the same words as a path that does not.
    const ErrorCase cases[] = {
        {{"{missing}", "{out}"}, 1, "\"{missing}\" is not an existing directory"},
        {{"--format", "xml", "{file}", "{out}"}, 1, "\"{file}\" is not an existing directory"},
        // After "--" everything is an operand, even what looks like an option.
        {{"--", "--dirs-only", "{out}"}, 1, "\"--dirs-only\" is not an existing directory"},
        // "-" is an operand wherever it stands.
        {{"-", "{out}"}, 1, "\"-\" is not an existing directory"},
    };
    for (const ErrorCase& c : cases) Check(c);
}

TEST_F(CliErrors, NameTheOutputThatCannotBeCreated) {
    // The first row fails because the parent folder is absent, the other two because a folder
    // already has the name.
    const ErrorCase cases[] = {
        {{"{dir}", "{out-in-missing}"}, 1, "\"{out-in-missing}\""},
        {{"--format", "xml", "{dir}", "{directory-as-out}"}, 1, "\"{directory-as-out}\""},
        // The reason too, on both systems (Windows itself says only "access denied").
        {{"{dir}", "{directory-as-out}"}, 1, "\"{directory-as-out}\": Is a directory"},
    };
    for (const ErrorCase& c : cases) Check(c);
}

// The output has to begin with outStart; only the version text is compared whole.
struct InfoCase {
    std::vector<std::string> args;
    std::string outStart;
};

TEST_F(CliErrors, HelpAndVersionGoToStandardOutputWithExitStatus0) {
    const std::string version = "tembrel-list " TEMBREL_VERSION "\n";
    // Rows with other arguments show that these two options win over the rest: {missing} is not
    // reported as absent, and {out} is not written.
    const InfoCase cases[] = {
        {{"--help"}, "Usage: tembrel-list [OPTION]... DIRECTORY [OUTPUT]\n"},
        {{"-h"}, "Usage: tembrel-list"},
        {{"--format", "xml", "--help", "{missing}"}, "Usage: tembrel-list"},
        {{"--version"}, version},
        {{"--dirs-only", "--version", "{dir}", "{out}"}, version},
    };
    for (const InfoCase& c : cases) {
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(Expand(arg));
        const CliResult result = RunCli(args);
        std::string out;
        // Carriage returns are taken out so that the same expected text, with plain newlines, fits
        // on a system that ends lines with both characters.
        for (char ch : result.out)
            if (ch != '\r') out += ch;
        EXPECT_EQ(result.exitCode, 0) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
        EXPECT_EQ(out.rfind(c.outStart, 0), 0u) << out;
        // A matching start would let extra text after the version pass, so this case asks for
        // equality.
        if (c.outStart == version) {
            EXPECT_EQ(out, version);
        }
        EXPECT_EQ(ReadFile(scratch.Path("out.txt")), kKept);
    }
}

// --format takes exactly the table's forms, and --help names exactly them,
// each with its own line, in the table's order.
TEST_F(CliErrors, FormatAndHelpNameExactlyTheTablesForms) {
    // Collects the table's names twice: joined by "|" as the option line of the help shows them,
    // and one by one for the lines beneath it.
    std::string names;
    std::vector<std::string> formLines;
    for (const ListingFormat& format : ListingFormats()) {
        names += (names.empty() ? "" : "|") + std::string(format.name);
        formLines.push_back(format.name);
        const CliResult result = RunCli({"--format", format.name, Arg(tree.Dir()), Arg(scratch.Path("listing"))});
        EXPECT_EQ(result.exitCode, 0) << format.name << ": " << result.err;
    }
    // The value begins with a valid name, xml, and goes on, so accepting it would mean that only
    // the start had been compared.
    const CliResult refused = RunCli({"--format", "xmltext", Arg(tree.Dir()), Arg(scratch.Path("listing"))});
    EXPECT_EQ(refused.exitCode, 2);
    for (const ListingFormat& format : ListingFormats())
        EXPECT_NE(refused.err.find(format.name), std::string::npos) << format.name << " in " << refused.err;

    const CliResult help = RunCli({"--help"});
    std::istringstream lines(help.out);
    std::string line;
    std::vector<std::string> listed;
    // True from the --format line until the next line that starts a long option, so that only the
    // lines describing its forms are gathered.
    bool inFormat = false;
    while (std::getline(lines, line)) {
        // getline removes the newline but leaves a carriage return, which would spoil the exact
        // comparison of the option line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("  --", 0) == 0) {
            inFormat = line.rfind("  --format ", 0) == 0;
            if (inFormat) {
                EXPECT_EQ(line, "  --format " + names);
            }
        } else if (inFormat && line.find("form of the listing") == std::string::npos) {
            // "                         NAME  what it is"
            const std::size_t start = line.find_first_not_of(' ');
            // Takes the first word: in "      xml  text" it starts at 6 and the next space is at
            // 9, which gives three characters. A line of one word is taken to its end.
            listed.push_back(line.substr(start, line.find(' ', start) - start));
        }
    }
    // Comparing the whole lists catches a form that is missing, extra, repeated or out of order.
    EXPECT_EQ(listed, formLines) << help.out;
}

}  // namespace
