// The JSON form read back: what the reader gives is what the walk saw (names
// byte for byte, details, links, directories not entered, the report), and
// text that is not a listing is refused with the line and what was expected.
#include "listing_test_support.h"
#include "engine/json_listing_reader.h"
#include "engine/listing_filter.h"
#include "text_file.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Every event as a line: "d path", "f path size sha256", "l path -> target",
// "u", then the report.
std::string Dump(std::FILE* in, const ListingFilter* filter = nullptr) {
    JsonListingReader reader(in);
    reader.LeaveOut(filter);
    std::string out = "directory " + reader.Directory() + "\n";
    std::vector<std::string> path;
    for (;;) {
        const JsonListingReader::Event event = reader.Next();
        const ReadEntry& e = reader.Entry();
        std::string at;
        for (const std::string& name : path) at += name + "/";
        switch (event) {
        case JsonListingReader::Event::kDirectory:
            out += "d " + at + e.name + (e.entered ? "" : " not entered: " + e.reason) + "\n";
            path.push_back(e.name);
            break;
        case JsonListingReader::Event::kEntry:
            if (e.kind == ReadEntry::Kind::kLink) out += "l " + at + e.name + " -> " + e.target + "\n";
            else out += "f " + at + e.name + (e.hasSize ? " " + std::to_string(e.size) : "") + (e.sha256.empty() ? "" : " " + e.sha256.substr(0, 8)) + "\n";
            break;
        case JsonListingReader::Event::kLeave:
            path.pop_back();
            out += "u\n";
            break;
        case JsonListingReader::Event::kEnd: {
            const ReadReport& r = reader.Report();
            out += "report " + std::to_string(r.directories) + " " + std::to_string(r.files) +
                   (r.complete ? " complete" : " incomplete") + (r.stopped ? " stopped" : "") + "\n";
            return out;
        }
        }
    }
}

using JsonListingReading = ListingTest;

#ifndef _WIN32
// Names with every byte, not UTF-8, with line breaks; sizes, times and a
// digest; read back as the tree holds them.
TEST_F(JsonListingReading, HostileTreeComesBackAsTheWalkSawIt) {
    TempTree tree;
    std::string expected;
    for (const HostileFile& file : HostileFiles()) {
        std::filesystem::path path = tree.Dir();
        if (!file.directory.empty()) {
            path /= file.directory;
            std::filesystem::create_directories(path);
        }
        std::ofstream(path / file.name, std::ios::binary) << file.content;
    }
    WalkOptions options;
    options.sortByName = true;
    options.directoriesFirst = true;
    options.sizes = options.times = options.sha256 = true;
    const SysPath json = scratch.Path("listing.json");
    ASSERT_EQ(CreateList(tree.Root(), json, kJsonFormat, false, ops, NameEncoding::kUtf8, options), ListingOutcome::kDone);
    File in(std::fopen(json.c_str(), "rb"));
    const std::string dump = Dump(in.get());
    // Every file comes back, under its own bytes, with its size.
    for (const HostileFile& file : HostileFiles()) {
        const std::string line = "f " + (file.directory.empty() ? "" : file.directory + "/") + file.name + " " +
                                 std::to_string(file.content.size());
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    }
    EXPECT_NE(dump.find("report 2 " + std::to_string(HostileFiles().size()) + " complete\n"), std::string::npos) << dump;
}
#endif

// Keys in any order, other keys and values passed over, escapes of every
// kind, name_bytes before or after name.
TEST_F(JsonListingReading, AnyJsonOfTheFormsShapeIsRead) {
    const std::string text =
        "{ \"made\" : {\"by\": [1, 2.5e3, null, true, {\"x\": []}]},\n"
        "  \"directory\": \"C:\\\\W\\u00f6rk\", \"contents\": [\n"
        " {\"name\": \"a\\tb\\\"\\/\", \"type\": \"file\", \"size\": 18446744073709551615, \"extra\": [[]]},\n"
        " {\"name_bytes\": \"/w==\", \"name\": \"\\ufffd\", \"type\": \"file\"},\n"
        " {\"type\": \"link\", \"name\": \"l\", \"target\": \"\\ud83d\\ude00\"},\n"
        " {\"type\": \"directory\", \"name\": \"d\", \"entered\": false, \"reason\": \"max-depth\", \"contents\": [], \"after\": 1},\n"
        " {\"type\": \"directory\", \"name\": \"e\", \"contents\": [{\"type\": \"file\", \"name\": \"x\"}]}\n"
        "], \"report\": {\"files\": 4, \"directories\": 2, \"complete\": false, \"stopped\": true}}\n";
    File in = TextFile(text);
    EXPECT_EQ(Dump(in.get()),
              "directory C:\\W\xc3\xb6rk\n"
              "f a\tb\"/ 18446744073709551615\n"
              "f \xff\n"
              "l l -> \xf0\x9f\x98\x80\n"
              "d d not entered: max-depth\n"
              "u\n"
              "d e\n"
              "f e/x\n"
              "u\n"
              "report 2 4 incomplete stopped\n");
}

// Read with a depth limit, a listing made whole comes back as a walk with
// that limit lists the tree: nothing deeper, a directory at the limit not
// entered (whatever its own run said of it), what an ignore pattern takes
// gone with all below it, and the report read to the end.
TEST_F(JsonListingReading, DepthLimitReadsTheListingAsTheWalkWithItWouldList) {
    const std::string text =
        "{\"directory\": \"/t\", \"contents\": [\n"
        "{\"type\": \"file\", \"name\": \"top\"},\n"
        "{\"type\": \"directory\", \"name\": \"a\", \"contents\": [\n"
        " {\"type\": \"file\", \"name\": \"f\"},\n"
        " {\"type\": \"directory\", \"name\": \"b\", \"contents\": [\n"
        "  {\"type\": \"directory\", \"name\": \"c\", \"contents\": [{\"type\": \"file\", \"name\": \"g\"}]},\n"
        "  {\"type\": \"file\", \"name\": \"h\"}]},\n"
        " {\"type\": \"directory\", \"name\": \"shut\", \"entered\": false, \"reason\": \"unreadable\", \"contents\": []},\n"
        " {\"type\": \"directory\", \"name\": \"skip\", \"contents\": [{\"type\": \"directory\", \"name\": \"x\", \"contents\": []}]}]},\n"
        "{\"type\": \"file\", \"name\": \"last\"}\n"
        "], \"report\": {\"files\": 5, \"directories\": 5, \"complete\": false}}\n";
    const struct {
        int depth;
        const char* dump;
    } cases[] = {
        {1, "directory /t\nf top\nd a not entered: max-depth\nu\nf last\nreport 5 5 incomplete\n"},
        {2,
         "directory /t\nf top\nd a\nf a/f\nd a/b not entered: max-depth\nu\nd a/shut not entered: max-depth\nu\nu\n"
         "f last\nreport 5 5 incomplete\n"},
        {3,
         "directory /t\nf top\nd a\nf a/f\nd a/b\nd a/b/c not entered: max-depth\nu\nf a/b/h\nu\n"
         "d a/shut not entered: unreadable\nu\nu\nf last\nreport 5 5 incomplete\n"},
    };
    for (const auto& c : cases) {
        const ListingFilter filter({}, {"skip"}, false, c.depth);
        File in = TextFile(text);
        EXPECT_EQ(Dump(in.get(), &filter), c.dump) << "--max-depth " << c.depth;
    }
}

// What is not a listing is refused, naming the line and what was expected.
TEST_F(JsonListingReading, TextThatIsNoListingIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: expected '{' opening the listing, found the end of the file"},
        {"[]", "line 1: expected '{' opening the listing, found '['"},
        {"{\"directory\": \"x\"}", "line 1: expected \"contents\", found the end of the file"},
        {"{\"contents\": [\n{\"type\": \"file\", \"name\": \"a\"}\n", "line 3: expected ',' or ']' after an entry, found the end of the file"},
        {"{\"contents\": [\n{\"type\": \"fil\", \"name\": \"a\"}]}", "line 2: expected a type (file, directory or link), found \"fil\""},
        {"{\"contents\": [\n{\"type\": \"file\"}]}", "line 2: an entry without its \"name\""},
        {"{\"contents\": [\n{\"type\": \"directory\", \"name\": \"d\"}]}", "line 2: a directory without its \"contents\""},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"size\": -1}]}", "line 1: expected a whole number, found '-'"},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"size\": 18446744073709551616}]}", "line 1: a number too large for a size"},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"modified\": \"yesterday\"}]}", "line 1: expected a time such as 2026-12-15T11:10:59Z in \"modified\""},
        {"{\"contents\": [{\"type\": \"file\", \"name_bytes\": \"*\"}]}", "line 1: expected base64 in \"name_bytes\""},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\nb\"}]}", "line 1: expected the string's end ('\"'), found byte 0x0a"},
        {"{\"contents\": []} x", "line 1: expected the end of the file after the listing, found 'x'"},
        // A digest is hex: anything else would reach a report as text.
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"sha256\": \"\\n# 0 added\"}]}", "line 1: expected 64 lower-case hex digits in \"sha256\""},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"xxh128\": \"00\"}]}", "line 1: expected 32 lower-case hex digits in \"xxh128\""},
    };
    for (const auto& c : cases) {
        File in = TextFile(c.text);
        try {
            Dump(in.get());
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ListingReadError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.text;
        }
    }
    // A name longer than any system's, and a time whose year would overflow
    // its seconds, are refused with their line.
    const struct {
        std::string text;
        const char* error;
    } beyond[] = {
        {"{\"contents\": [\n{\"type\": \"file\", \"name\": \"" + std::string(65536, 'n') + "\"}]}",
         "line 2: a name of more than 65535 bytes"},
        {"{\"contents\": [\n{\"type\": \"directory\", \"name\": \"" + std::string(65536, 'n') + "\", \"contents\": []}]}",
         "line 2: a name of more than 65535 bytes"},
        {"{\"contents\": [\n\n{\"type\": \"file\", \"name\": \"a\", \"modified\": \"99999999999999999999-01-01T00:00:00Z\"}]}",
         "line 3: expected a time such as 2026-12-15T11:10:59Z in \"modified\""},
        {"{\"contents\": [\n{\"type\": \"file\", \"name\": \"a\", \"modified\": \"999999999999-01-01T00:00:00Z\"}]}",
         "line 2: expected a time such as 2026-12-15T11:10:59Z in \"modified\""},
        {"{\"contents\": [\n{\"type\": \"file\", \"name\": \"a\", \"modified\": \"-999999999999-01-01T00:00:00Z\"}]}",
         "line 2: expected a time such as 2026-12-15T11:10:59Z in \"modified\""},
    };
    for (const auto& c : beyond) {
        File in = TextFile(c.text);
        try {
            Dump(in.get());
            ADD_FAILURE() << "read: " << c.error;
        } catch (const ListingReadError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // A name of 64 KiB less one byte is still one.
    File longest = TextFile("{\"contents\": [{\"type\": \"file\", \"name\": \"" + std::string(65535, 'n') + "\"}]}");
    EXPECT_EQ(Dump(longest.get()), "directory \nf " + std::string(65535, 'n') + "\nreport 0 0 incomplete\n");
    // Nesting past the limit in a value passed over is refused, not followed.
    File deep = TextFile("{\"x\": " + std::string(100000, '[') + ", \"contents\": []}");
    EXPECT_THROW(Dump(deep.get()), ListingReadError);
}

TEST(UtcTimeText, ParsesWhatTheFormsWrite) {
    std::int64_t seconds = 0;
    for (const std::int64_t t : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1765797059}, std::int64_t{4102444800}, std::int64_t{-62135596800}}) {
        ASSERT_TRUE(ParseUtcTime(UtcTime(t), seconds)) << UtcTime(t);
        EXPECT_EQ(seconds, t) << UtcTime(t);
    }
    // The longest years whose seconds fit, and past them.
    ASSERT_TRUE(ParseUtcTime("100000000000-01-01T00:00:00Z", seconds));
    EXPECT_EQ(seconds, std::int64_t{3155695137832780800});
    EXPECT_FALSE(ParseUtcTime("300000000000-01-01T00:00:00Z", seconds));
    EXPECT_FALSE(ParseUtcTime("1000000000000-01-01T00:00:00Z", seconds));
    EXPECT_FALSE(ParseUtcTime("18446744073709551616-01-01T00:00:00Z", seconds));
    EXPECT_FALSE(ParseUtcTime("2026-13-01T00:00:00Z", seconds));
    EXPECT_FALSE(ParseUtcTime("2026-12-15 11:10:59Z", seconds));
}

}  // namespace

namespace {

// What --reuse takes from a file's line: its nanosecond time (before 1970
// too), identity and reading time, each told apart from its absence.
TEST_F(JsonListingReading, StampsAreReadBack) {
    File in = TextFile(
        "{\"contents\": [\n"
        "{\"type\": \"file\", \"name\": \"a\", \"modified_ns\": -9223372036854775808, \"volume\": 18446744073709551615, "
        "\"file_id\": 7, \"hashed_at\": 1797408306},\n"
        "{\"type\": \"file\", \"name\": \"b\", \"modified_ns\": 9223372036854775807}\n"
        "]}");
    JsonListingReader reader(in.get());
    ASSERT_EQ(reader.Next(), JsonListingReader::Event::kEntry);
    ReadEntry a = reader.Entry();
    EXPECT_TRUE(a.hasModifiedNs && a.hasVolume && a.hasFileId && a.hasHashedAt);
    EXPECT_EQ(a.modifiedNs, INT64_MIN);
    EXPECT_EQ(a.volume, UINT64_MAX);
    EXPECT_EQ(a.fileId, 7u);
    EXPECT_EQ(a.hashedAt, 1797408306);
    ASSERT_EQ(reader.Next(), JsonListingReader::Event::kEntry);
    const ReadEntry& b = reader.Entry();
    EXPECT_TRUE(b.hasModifiedNs && !b.hasVolume && !b.hasFileId && !b.hasHashedAt);
    EXPECT_EQ(b.modifiedNs, INT64_MAX);
    EXPECT_EQ(reader.Line(), 3u);

    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"modified_ns\": 9223372036854775808}]}",
         "line 1: a number too large for a time"},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"hashed_at\": \"now\"}]}",
         "line 1: expected a whole number, found '\"'"},
        {"{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"file_id\": -1}]}",
         "line 1: expected a whole number, found '-'"},
    };
    for (const auto& c : cases) {
        File bad = TextFile(c.text);
        try {
            Dump(bad.get());
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ListingReadError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.text;
        }
    }
}

}  // namespace

namespace {

// The reader takes a token lying whole in the block it read at once, and
// one cut by the block's end (64 KiB) piece by piece: an entry with every
// kind of value is read the same wherever that end falls in it.
TEST_F(JsonListingReading, AnEntryIsReadTheSameWhereverTheBlockEnds) {
    const std::string sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const std::string xxh128 = "fedcba9876543210fedcba9876543210";
    const std::string entry = "{\"type\": \"file\", \"name\": \"n\\u00e4me\\\"s\", \"size\": 18446744073709551615, "
                              "\"sha256\": \"" + sha256 + "\", \"xxh128\": \"" + xxh128 +
                              "\", \"modified_ns\": -9223372036854775808, \"volume\": 65024, \"file_id\": 11264028, "
                              "\"hashed_at\": 1797577554, \"other_key\": \"x\"}";
    constexpr std::size_t kBlock = 64 * 1024;
    const std::string opening = "{\"padding\": \"";
    const std::string beforeEntry = "\", \"contents\": [\n";
    for (std::size_t cut = 0; cut <= entry.size() + 1; ++cut) {
        // The entry starts cut bytes before the block's end.
        const std::size_t padding = kBlock - cut - opening.size() - beforeEntry.size();
        File in = TextFile(opening + std::string(padding, 'p') + beforeEntry + entry + ",\n" + entry + "\n]}");
        JsonListingReader reader(in.get());
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(reader.Next(), JsonListingReader::Event::kEntry) << cut;
            const ReadEntry& e = reader.Entry();
            EXPECT_EQ(e.name, "n\xc3\xa4me\"s") << cut;
            EXPECT_TRUE(e.hasSize && e.hasModifiedNs && e.hasVolume && e.hasFileId && e.hasHashedAt) << cut;
            EXPECT_EQ(e.size, UINT64_MAX) << cut;
            EXPECT_EQ(e.sha256, sha256) << cut;
            EXPECT_EQ(e.xxh128, xxh128) << cut;
            EXPECT_EQ(e.modifiedNs, INT64_MIN) << cut;
            EXPECT_EQ(e.volume, 65024u) << cut;
            EXPECT_EQ(e.fileId, 11264028u) << cut;
            EXPECT_EQ(e.hashedAt, 1797577554) << cut;
            EXPECT_EQ(reader.Line(), static_cast<std::size_t>(2 + i)) << cut;
        }
        EXPECT_EQ(reader.Next(), JsonListingReader::Event::kEnd) << cut;
    }
}

// A digest is taken only as lower-case hex: every other byte, wherever it
// stands in one, is refused.
TEST_F(JsonListingReading, DigestsAreLowerCaseHexByteForByte) {
    for (unsigned byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == '"' || byte == '\\') continue;
        const bool hex = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f');
        for (const std::size_t at : {0u, 7u, 8u, 31u, 63u}) {
            for (const std::size_t length : {std::size_t{64}, std::size_t{32}}) {
                if (at >= length) continue;
                std::string digest(length, '0');
                digest[at] = static_cast<char>(byte);
                const char* key = length == 64 ? "sha256" : "xxh128";
                File in = TextFile("{\"contents\": [{\"type\": \"file\", \"name\": \"a\", \"" + std::string(key) +
                                   "\": \"" + digest + "\"}]}");
                JsonListingReader reader(in.get());
                if (hex) {
                    ASSERT_EQ(reader.Next(), JsonListingReader::Event::kEntry) << byte << " at " << at;
                    EXPECT_EQ(length == 64 ? reader.Entry().sha256 : reader.Entry().xxh128, digest);
                } else {
                    EXPECT_THROW(reader.Next(), ListingReadError) << byte << " at " << at << " in " << key;
                }
            }
        }
    }
}

}  // namespace
