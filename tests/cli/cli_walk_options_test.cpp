// The walk's options of tembrel-list that both systems have: order, depth,
// names left out and the summary give the same bytes on Linux and on
// Windows for the same tree, and the same for every --jobs.
#include "cli_test_support.h"
#include "tests/support/listing_lines.h"
#include "tests/support/file_times.h"
#include "tests/support/listing_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names whose order differs by byte and by kind: capitals before small
// letters, Cyrillic (above 0x7F in UTF-8, in UTF-16 and in Windows-1251)
// after both, directories among the files.
TempTree MakeOptionsTree() {
    return MakeTree({"B.txt", "Thumbs.db", "a/z.txt", "a/y/deep.txt", "e.txt", "node_modules/x.js",
                     "ж.txt", "Я/f.txt", "Я/g/"});
}

struct OptionsCase {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // between the head and the tail, UTF-8
};

std::string Expected(const std::string& label, const std::vector<std::string>& lines) {
    std::string text = TextHead(label);
    for (const std::string& line : lines) text += W(line.c_str());
    return text + TextTail(label);
}

std::string Dir(std::size_t indent, const char* name) { return std::string(indent, ' ') + "Директория \"" + name + "\": {\r\n"; }
std::string End(std::size_t indent, const char* name) { return std::string(indent, ' ') + "} // директория \"" + name + "\"\r\n"; }
std::string File(std::size_t indent, const char* name) { return std::string(indent, ' ') + "файл \"" + name + "\"\r\n"; }

using CliWalkOptions = CliTest;

TEST_F(CliWalkOptions, OrderDepthAndIgnoreGiveTheSameBytesOnEverySystem) {
    const TempTree tree = MakeOptionsTree();
    const std::vector<std::string> sorted = {
        File(2, "B.txt"), File(2, "Thumbs.db"), Dir(2, "a"), Dir(4, "y"), File(6, "deep.txt"), End(4, "y"),
        File(4, "z.txt"), End(2, "a"), File(2, "e.txt"), Dir(2, "node_modules"), File(4, "x.js"),
        End(2, "node_modules"), Dir(2, "Я"), File(4, "f.txt"), Dir(4, "g"), End(4, "g"), End(2, "Я"),
        File(2, "ж.txt")};
    const OptionsCase cases[] = {
        {{"--sort", "name"},
         sorted},
        // Accepted everywhere; on this tree (no links, one device) they
        // change nothing.
        {{"--sort", "name", "-L", "-x"},
         sorted},
        {{"--sort=name", "--dirs-first"},
         {Dir(2, "a"), Dir(4, "y"), File(6, "deep.txt"), End(4, "y"), File(4, "z.txt"), End(2, "a"),
          Dir(2, "node_modules"), File(4, "x.js"), End(2, "node_modules"), Dir(2, "Я"), Dir(4, "g"), End(4, "g"),
          File(4, "f.txt"), End(2, "Я"), File(2, "B.txt"), File(2, "Thumbs.db"), File(2, "e.txt"),
          File(2, "ж.txt")}},
        // Down to the deepest file: all of it.
        {{"--sort", "name", "--max-depth", "3"},
         sorted},
        {{"--sort", "name", "--max-depth", "1"},
         {File(2, "B.txt"), File(2, "Thumbs.db"), Dir(2, "a"), End(2, "a"), File(2, "e.txt"), Dir(2, "node_modules"),
          End(2, "node_modules"), Dir(2, "Я"), End(2, "Я"), File(2, "ж.txt")}},
        {{"--sort", "name", "--max-depth=2", "--dirs-first"},
         {Dir(2, "a"), Dir(4, "y"), End(4, "y"), File(4, "z.txt"), End(2, "a"), Dir(2, "node_modules"),
          File(4, "x.js"), End(2, "node_modules"), Dir(2, "Я"), Dir(4, "g"), End(4, "g"), File(4, "f.txt"),
          End(2, "Я"), File(2, "B.txt"), File(2, "Thumbs.db"), File(2, "e.txt"), File(2, "ж.txt")}},
        // A directory ignored is not entered; files by pattern and set; '?'
        // is one character in any encoding, Cyrillic too.
        {{"--sort", "name", "--ignore", "node_modules", "--ignore", "*.db", "--ignore", "[A-C]*", "--ignore", "?"},
         {File(2, "e.txt"), File(2, "ж.txt")}},
        {{"--sort", "name", "--dirs-first", "--ignore", "?.txt", "--max-depth", "1"},
         {Dir(2, "a"), End(2, "a"), Dir(2, "node_modules"), End(2, "node_modules"), Dir(2, "Я"), End(2, "Я"),
          File(2, "Thumbs.db")}},
    };
    for (const OptionsCase& c : cases) {
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), jobs);
            args.push_back(Arg(tree.Root()));
            args.push_back("-");
            const CliResult result = RunCli(args);
            const std::string shown = args.front() + " " + c.args.front() + " ...";
            EXPECT_EQ(result.exitCode, 0) << shown << "\n" << result.err;
            EXPECT_EQ(result.err, "") << shown;
            EXPECT_EQ(result.out, Expected(tree.Label().str(), c.lines)) << shown;
        }
    }
}

// The summary counts what the listing holds: the directories below
// DIRECTORY and the files written, after masks, ignores and depth.
TEST_F(CliWalkOptions, SummaryCountsWhatTheListingHolds) {
    const TempTree tree = MakeOptionsTree();
    tree.Add("old.BAK");
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "5 directories, 8 files"},
        {{"--dirs-only"}, "5 directories, 0 files"},
        {{"--max-depth", "1"}, "3 directories, 4 files"},
        {{"--ignore", "a", "--no-default-excludes"}, "3 directories, 7 files"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--summary");
        args.push_back(Arg(tree.Root()));
        args.push_back("-");
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(OnlyLine(result.err), c.line);
        // The listing agrees: one open line a directory, one line a file.
        std::size_t directories = 0, files = 0;
        for (const std::string& line : ListingLines(result.out)) {
            if (line.find(W("Директория \"")) != std::string::npos) ++directories;
            if (line.find(W("файл \"")) != std::string::npos) ++files;
        }
        EXPECT_EQ(c.line, std::to_string(directories) + " directories, " + std::to_string(files) + " files");
    }
}

// Sizes and times as the system holds them, the same on both systems for the
// same tree: an empty file, one from before 1970, one from 2100, and a
// directory's own time.
TEST_F(CliWalkOptions, SizesAndTimesAreWrittenAsTheSystemHoldsThem) {
    const TempTree tree = MakeTree({"a/f.txt"});
    WriteFile(tree.Path("a/f.txt"), "hello");
    WriteFile(tree.Path("empty.txt"), "");
    WriteFile(tree.Path("old.txt"), "old");
    WriteFile(tree.Path("z.txt"), std::string(70000, 'z'));
    ASSERT_TRUE(SetModified(tree.Path("a/f.txt"), 1765797059));   // 2025-12-15T11:10:59Z
    ASSERT_TRUE(SetModified(tree.Path("empty.txt"), 0));
    ASSERT_TRUE(SetModified(tree.Path("old.txt"), -1));           // a second before 1970
    ASSERT_TRUE(SetModified(tree.Path("z.txt"), 4102444800));    // 2100-01-01T00:00:00Z
    ASSERT_TRUE(SetModified(tree.Path("a"), 1000000000));         // 2001-09-09T01:46:40Z
    const std::string label = tree.Label().str();
    const std::string xml = XmlHead(label) + W("<папка value=\"a\" modified=\"2001-09-09T01:46:40Z\">\r\n") +
                            W("<файло value=\"f.txt\" size=\"5\" modified=\"2025-12-15T11:10:59Z\">\r\n</файло>\r\n") +
                            XmlDirEnd() +
                            W("<файло value=\"empty.txt\" size=\"0\" modified=\"1970-01-01T00:00:00Z\">\r\n</файло>\r\n") +
                            W("<файло value=\"old.txt\" size=\"3\" modified=\"1969-12-31T23:59:59Z\">\r\n</файло>\r\n") +
                            W("<файло value=\"z.txt\" size=\"70000\" modified=\"2100-01-01T00:00:00Z\">\r\n</файло>\r\n") +
                            XmlTail();
    const std::string text = TextHead(label) + W("  Директория \"a\": { // 2001-09-09T01:46:40Z\r\n") +
                             W("    файл \"f.txt\" // 5 bytes, 2025-12-15T11:10:59Z\r\n") + W(End(2, "a").c_str()) +
                             W("  файл \"empty.txt\" // 0 bytes, 1970-01-01T00:00:00Z\r\n") +
                             W("  файл \"old.txt\" // 3 bytes, 1969-12-31T23:59:59Z\r\n") +
                             W("  файл \"z.txt\" // 70000 bytes, 2100-01-01T00:00:00Z\r\n") + TextTail(label);
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        const CliResult asXml =
            RunCli({jobs, "--sort", "name", "--sizes", "--times", "--format", "xml", Arg(tree.Root()), "-"});
        EXPECT_EQ(asXml.exitCode, 0) << asXml.err;
        EXPECT_EQ(asXml.out, xml) << jobs;
        const CliResult asText = RunCli({jobs, "--sort", "name", "--times", "--sizes", Arg(tree.Root()), "-"});
        EXPECT_EQ(asText.out, text) << jobs;
    }
    // JSON: the same values, UTF-8 names, the root as given.
    std::string root;
    for (const char c : label) {
        if (c == '\\' || c == '"') root += '\\';
        root += c;
    }
    const CliResult asJson = RunCli({"--sort", "name", "--sizes", "--times", "--format", "json", Arg(tree.Root()), "-"});
    EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
    EXPECT_EQ(asJson.out,
              "{\"directory\": \"" + root + "\", \"contents\": [\n"
              "{\"type\": \"directory\", \"name\": \"a\", \"modified\": \"2001-09-09T01:46:40Z\", \"contents\": [\n"
              "{\"type\": \"file\", \"name\": \"f.txt\", \"size\": 5, \"modified\": \"2025-12-15T11:10:59Z\"}\n"
              "]},\n"
              "{\"type\": \"file\", \"name\": \"empty.txt\", \"size\": 0, \"modified\": \"1970-01-01T00:00:00Z\"},\n"
              "{\"type\": \"file\", \"name\": \"old.txt\", \"size\": 3, \"modified\": \"1969-12-31T23:59:59Z\"},\n"
              "{\"type\": \"file\", \"name\": \"z.txt\", \"size\": 70000, \"modified\": \"2100-01-01T00:00:00Z\"}\n"
              "],\n"
              "\"report\": {\"directories\": 1, \"files\": 4, \"bytes\": 70008, \"complete\": true}}\n");
    // HTML: the same values as the page's data lines, times in seconds.
    std::string pageRoot;
    for (const char c : label) pageRoot += c == '\\' ? std::string("\\x5c") : std::string(1, c);
    const CliResult asHtml = RunCli({"--sort", "name", "--sizes", "--times", "--format", "html", Arg(tree.Root()), "-"});
    EXPECT_EQ(asHtml.exitCode, 0) << asHtml.err;
    EXPECT_EQ(PageData(asHtml.out), "r" + pageRoot + "\nost\nda\t1000000000\nff.txt\t5\t1765797059\nu\n"
                                    "fempty.txt\t0\t0\nfold.txt\t3\t-1\nfz.txt\t70000\t4102444800\necomplete\n");
    // Times alone: no size anywhere.
    const CliResult timesOnly = RunCli({"--sort", "name", "--times", "--max-depth", "1", Arg(tree.Root()), "-"});
    EXPECT_EQ(timesOnly.out.find("bytes"), std::string::npos) << timesOnly.out;
    EXPECT_NE(timesOnly.out.find(W("файл \"z.txt\" // 2100-01-01T00:00:00Z\r\n")), std::string::npos) << timesOnly.out;
}

// The file system's root ("/", "C:\\") is named so in the forms made for
// programs and people, where a name must lead back to it; the XML and text
// forms keep their label, the path less its last character.
TEST_F(CliWalkOptions, TheFileSystemRootIsNamedAsItIsInJsonAndHtml) {
    const SysPath root = scratch.Root().root_path();
    const std::string given = Arg(root);
    ASSERT_TRUE(given == "/" || (given.size() == 3 && given.substr(1) == ":\\")) << given;
    const std::string label = given.substr(0, given.size() - 1);
    const std::vector<std::string> cheap = {"--max-depth", "1", "--dirs-only", "--sort", "name"};
    const auto run = [&](const char* form) {
        std::vector<std::string> args = cheap;
        args.insert(args.end(), {"--format", form, given, "-"});
        const CliResult result = RunCli(args);
        EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 3) << form << ": " << result.err;
        return result.out;
    };
    const std::string json = run("json");
    const std::string jsonName = given == "/" ? "/" : given.substr(0, 2) + "\\\\";
    EXPECT_EQ(json.substr(0, json.find('\n')), "{\"directory\": \"" + jsonName + "\", \"contents\": [") << json.substr(0, 200);
    const std::string data = PageData(run("html"));
    const std::string pageName = given == "/" ? "/" : given.substr(0, 2) + "\\x5c";
    EXPECT_EQ(data.substr(0, data.find('\n')), "r" + pageName) << data.substr(0, 200);
    const std::string xml = run("xml");
    EXPECT_NE(xml.find(W("<папка value=\"") + label + "\">\r\n"), std::string::npos) << xml.substr(0, 200);
    const std::string text = run("text");
    EXPECT_EQ(text.rfind(W("Список файлов в директории \"") + label + "\": {\r\n", 0), 0u) << text.substr(0, 200);
}

}  // namespace
