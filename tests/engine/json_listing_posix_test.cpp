// The JSON form read back by a real JSON parser (Python's): every name
// comes back whole, byte for byte, whatever it holds; the document parses
// after a stop at any point and with directories that cannot be read.
#include "listing_test_support.h"

#include "walk/find.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// What the parser makes of a JSON listing: one line a directory or file,
// "d " or "f " and its path of names (each name's bytes in hex, from
// "name_bytes" where there is one), then the report as Python prints it.
std::string Parsed(const SysPath& json, const TempTree& scratch) {
    const SysPath script = scratch.Path("parse.py");
    WriteFile(script,
              "import base64, json, sys\n"
              "doc = json.load(open(sys.argv[1], encoding='utf-8'))\n"
              "def name(e):\n"
              "    return base64.b64decode(e['name_bytes']) if 'name_bytes' in e else e['name'].encode('utf-8', 'surrogatepass')\n"
              "def walk(contents, path):\n"
              "    for e in contents:\n"
              "        p = path + [name(e).hex()]\n"
              "        print(e['type'][0], '/'.join(p))\n"
              "        if e['type'] == 'directory': walk(e['contents'], p)\n"
              "walk(doc['contents'], [])\n"
              "print(sorted(doc['report'].items()))\n");
    const SysPath out = scratch.Path("parsed.txt");
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + json.string() + "' > '" +
                                out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) return "the parser refused it:\n" + ReadFile(out);
    return ReadFile(out);
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

class JsonListing : public ListingTest {
protected:
    std::string ListJson(const TempTree& tree, WalkOptions options = {}) {
        json = scratch.Path("listing.json");
        outcome = CreateList(tree.Root(), json, kJsonFormat, false, ops, NameEncoding::kUtf8, options);
        return Parsed(json, scratch);
    }
    SysPath json;
};

// Every byte a name may hold (all but NUL and '/'), invalid UTF-8, the
// noncharacters U+FFFE and U+FFFF, quotes, backslashes, a 255-byte name.
TEST_F(JsonListing, EveryNameComesBackByteForByte) {
    if (std::system("test -x /usr/bin/python3") != 0) GTEST_SKIP() << "no /usr/bin/python3 to parse the JSON with";
    TempTree tree;
    std::set<std::string> names;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/' || byte == '.') continue;
        names.insert(std::string("b") + static_cast<char>(byte));
    }
    for (const std::string& name : {std::string("x\xef\xbf\xbe"), std::string("x\xef\xbf\xbf"), std::string("q\"b\\s"),
                                    std::string("\xc3\x28"), std::string("\xed\xa0\x80"), std::string(255, 'n'),
                                    std::string("..."), std::string(".hidden")})
        names.insert(name);
    for (const std::string& name : names) {
        const int fd = openat(AT_FDCWD, (tree.Dir().string() + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << Hex(name);
        close(fd);
    }
    WalkOptions options;
    options.sizes = true;
    options.times = true;
    const std::string parsed = ListJson(tree, options);
    std::set<std::string> expected;
    for (const std::string& name : names) expected.insert("f " + Hex(name));
    std::set<std::string> got;
    std::string report;
    std::size_t start = 0;
    for (std::size_t end; (end = parsed.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = parsed.substr(start, end - start);
        if (line.rfind("f ", 0) == 0 || line.rfind("d ", 0) == 0) got.insert(line);
        else report += line;
    }
    EXPECT_EQ(got, expected) << parsed;
    EXPECT_EQ(report, "[('bytes', 0), ('complete', True), ('directories', 0), ('files', " +
                          std::to_string(names.size()) + ")]");
}

// Stopped anywhere, the document is whole and says so; a directory that
// cannot be read makes it incomplete.
TEST_F(JsonListing, StoppedOrIncompleteListingsParseAndSaySo) {
    if (std::system("test -x /usr/bin/python3") != 0) GTEST_SKIP() << "no /usr/bin/python3 to parse the JSON with";
    TempTree tree;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 4; ++b) tree.Add("d" + std::to_string(a) + "/e" + std::to_string(b) + "/f.txt");
    for (const int stopAt : {1, 2, 5, 17, 40, 80}) {
        ops.pumps = 0;
        ops.onPump = [&](const AnsiString&) {
            if (ops.pumps == stopAt) StopRequested = true;
        };
        for (const int workers : {0, 3}) {
            ops.pumps = 0;
            WalkOptions options;
            options.readAheadWorkers = workers;
            const std::string parsed = ListJson(tree, options);
            EXPECT_EQ(outcome, ListingOutcome::kStopped);
            EXPECT_NE(parsed.find("('complete', False)"), std::string::npos) << parsed;
            EXPECT_NE(parsed.find("('stopped', True)"), std::string::npos) << parsed;
        }
    }
    ops.onPump = nullptr;
    if (geteuid() != 0) {
        chmod(tree.Path("d1").c_str(), 0);
        const std::string parsed = ListJson(tree);
        chmod(tree.Path("d1").c_str(), 0755);
        EXPECT_EQ(outcome, ListingOutcome::kIncomplete);
        EXPECT_NE(parsed.find("('complete', False)"), std::string::npos) << parsed;
        EXPECT_EQ(parsed.find("stopped"), std::string::npos) << parsed;
    }
}

// The listed directory as the JSON form writes it.
std::string JsonRoot(const TempTree& tree) {
    std::string root;
    const AnsiString label = tree.Label();
    for (const char c : label.str()) {
        if (c == '\\' || c == '"') root += '\\';
        root += c;
    }
    return root;
}

// Links are links, with their targets byte for byte and their own sizes, and
// a directory listed but not entered says so and why, for every worker
// count: the whole document, compared.
TEST_F(JsonListing, LinksAndDirectoriesNotEnteredSayWhatTheyAre) {
    TempTree tree;
    tree.Add("d/f.txt", "hello");
    tree.Add("deep/a/b/c.txt");
    tree.Add("loop/");
    std::filesystem::create_directory_symlink("d", tree.Path("ld"));
    std::filesystem::create_symlink("d/f.txt", tree.Path("lf"));
    std::filesystem::create_symlink("nowhere", tree.Path("dangling"));
    std::filesystem::create_symlink("caf\xe9", tree.Path("odd"));
    std::filesystem::create_directory_symlink("..", tree.Path("loop/up"));
    // A directory that vanishes once its parent is read, before anyone
    // opens it: it cannot be read.
    WalkHooks hooks;
    hooks.beforeSubmit = [&] { std::filesystem::remove(tree.Path("gone")); };
    const std::string head = "{\"directory\": \"" + JsonRoot(tree) + "\", \"contents\": [\n"
                             "{\"type\": \"directory\", \"name\": \"d\", \"contents\": [\n"
                             "{\"type\": \"file\", \"name\": \"f.txt\", \"size\": 5}\n"
                             "]},\n";
    const std::string deep = "{\"type\": \"directory\", \"name\": \"deep\", \"contents\": [\n"
                             "{\"type\": \"directory\", \"name\": \"a\", \"contents\": [\n"
                             "{\"type\": \"directory\", \"name\": \"b\", \"entered\": false, \"reason\": \"max-depth\", \"contents\": []}\n"
                             "]}\n"
                             "]},\n"
                             "{\"type\": \"directory\", \"name\": \"gone\", \"entered\": false, \"reason\": \"unreadable\", \"contents\": []},\n";
    struct Case {
        bool followLinks;
        std::string expected;
    };
    const Case cases[] = {
        {false, head +
                    "{\"type\": \"link\", \"name\": \"dangling\", \"target\": \"nowhere\", \"size\": 7},\n" + deep +
                    "{\"type\": \"link\", \"name\": \"ld\", \"target\": \"d\", \"size\": 1},\n"
                    "{\"type\": \"link\", \"name\": \"lf\", \"target\": \"d/f.txt\", \"size\": 7},\n"
                    "{\"type\": \"directory\", \"name\": \"loop\", \"contents\": [\n"
                    "{\"type\": \"link\", \"name\": \"up\", \"target\": \"..\", \"size\": 2}\n"
                    "]},\n"
                    "{\"type\": \"link\", \"name\": \"odd\", \"target\": \"caf\\ufffd\", \"target_bytes\": \"Y2Fm6Q==\", \"size\": 4}\n"
                    "],\n"
                    "\"report\": {\"directories\": 6, \"files\": 6, \"bytes\": 26, \"complete\": false}}\n"},
        // Followed, links are what they lead to (a dangling one a file whose
        // size cannot be read); one back up the tree is a loop.
        {true, head +
                   "{\"type\": \"file\", \"name\": \"dangling\"},\n" + deep +
                   "{\"type\": \"directory\", \"name\": \"ld\", \"contents\": [\n"
                   "{\"type\": \"file\", \"name\": \"f.txt\", \"size\": 5}\n"
                   "]},\n"
                   "{\"type\": \"file\", \"name\": \"lf\", \"size\": 5},\n"
                   "{\"type\": \"directory\", \"name\": \"loop\", \"contents\": [\n"
                   "{\"type\": \"directory\", \"name\": \"up\", \"entered\": false, \"reason\": \"loop\", \"contents\": []}\n"
                   "]},\n"
                   "{\"type\": \"file\", \"name\": \"odd\"}\n"
                   "],\n"
                   "\"report\": {\"directories\": 8, \"files\": 5, \"bytes\": 15, \"complete\": false}}\n"},
    };
    for (const Case& c : cases) {
        for (const int workers : {0, 1, 3, 7}) {
            tree.Add("gone/");
            WalkOptions options = WithWorkers(workers);
            options.followLinks = c.followLinks;
            options.sortByName = true;
            options.sizes = true;
            options.maxDepth = 3;
            options.hooks = &hooks;
            ListJson(tree, options);
            EXPECT_EQ(ReadFile(json), c.expected) << workers << " workers, links followed: " << c.followLinks;
            EXPECT_EQ(outcome, ListingOutcome::kIncomplete);
        }
    }
}

// A file system mounted inside the tree, not entered with oneFileSystem.
TEST_F(JsonListing, DirectoryOnAnotherDeviceSaysItWasNotEntered) {
    TempTree tree = MakeTree({"mnt/", "here.txt"});
    if (mount("tembrel-test", tree.Path("mnt").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root in a namespace that allows it)";
    tree.Add("mnt/inside.txt");
    for (const int workers : {0, 1, 3, 7}) {
        WalkOptions options = WithWorkers(workers);
        options.oneFileSystem = true;
        options.sortByName = true;
        ListJson(tree, options);
        EXPECT_EQ(ReadFile(json),
                  "{\"directory\": \"" + JsonRoot(tree) + "\", \"contents\": [\n"
                  "{\"type\": \"file\", \"name\": \"here.txt\"},\n"
                  "{\"type\": \"directory\", \"name\": \"mnt\", \"entered\": false, \"reason\": \"other-device\", \"contents\": []}\n"
                  "],\n"
                  "\"report\": {\"directories\": 1, \"files\": 1, \"complete\": true}}\n")
            << workers << " workers";
        EXPECT_EQ(outcome, ListingOutcome::kDone);
    }
    umount(tree.Path("mnt").c_str());
}

}  // namespace
