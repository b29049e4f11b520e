// Two listings compared: the rules for what counts as moved (one candidate
// on each side, by a digest both hold, a directory only when moved whole),
// what is compared at all, and the report's order, on small listings
// written out by hand.
#include "engine/compare_report.h"
#include "text_file.h"
#include "engine/listing_compare.h"
#include "engine/listing_index.h"
#include "engine/seen_entries.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Entries of a listing, as the JSON form writes them.
std::string F(const std::string& name, int size, const std::string& sha = "", const std::string& time = "") {
    std::string e = "{\"type\": \"file\", \"name\": \"" + name + "\", \"size\": " + std::to_string(size);
    if (!time.empty()) e += ", \"modified\": \"" + time + "\"";
    if (!sha.empty()) e += ", \"sha256\": \"" + sha + "\"";
    return e + "}";
}
std::string D(const std::string& name, const std::string& contents, bool entered = true) {
    return "{\"type\": \"directory\", \"name\": \"" + name + "\"" +
           (entered ? "" : ", \"entered\": false, \"reason\": \"max-depth\"") + ", \"contents\": [" + contents + "]}";
}
std::string Listing(const std::string& contents, const std::string& report = "\"complete\": true") {
    return "{\"directory\": \"/t\", \"contents\": [" + contents + "],\n\"report\": {\"directories\": 0, \"files\": 0, " +
           report + "}}\n";
}

// The whole text report.
std::string Written(const CompareResult& result) {
    const TempTree scratch;
    const SysPath path = scratch.Path("report");
    std::FILE* report = std::fopen(path.string().c_str(), "w+b");
    EXPECT_TRUE(WriteCompareReport(result, CompareReportForm::kText, report));
    std::rewind(report);
    std::string text;
    for (int c = std::getc(report); c != EOF; c = std::getc(report)) text += static_cast<char>(c);
    std::fclose(report);
    return text;
}

// The text report of comparing the two.
std::string Compare(const std::string& old, const std::string& now, bool guess = false) {
    const File a = TextFile(old);
    const File b = TextFile(now);
    CompareOptions options;
    options.guessMoves = guess;
    const std::string text = Written(CompareListings(a.get(), b.get(), options));
    // Only the change lines: the lines of counts and notes are the report's.
    std::string changes;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at) + 1;
        if (text.compare(at, 2, "# ") != 0) changes.append(text, at, end - at);
        at = end;
    }
    return changes;
}

std::string Indexed(const std::string& old, const std::string& now, bool guess);
std::string SideBySide(const std::string& old, const std::string& now, bool guess);

const std::string kX(64, 'a');
const std::string kY(64, 'b');
const std::string kZ(64, 'c');
const std::string kD(64, 'd');
const std::string kE(64, 'e');

TEST(ListingCompareMoves, OneCandidateOnEachSideIsAMove) {
    EXPECT_EQ(Compare(Listing(F("a", 1, kX) + "," + F("k", 1, kY)), Listing(F("b", 1, kX) + "," + F("k", 1, kY))),
              "> a -> b\n");
}

TEST(ListingCompareMoves, CopiesOnEitherSideAreNoMove) {
    // Two removed, one added with the same content: which one went there?
    EXPECT_EQ(Compare(Listing(F("a1", 1, kX) + "," + F("a2", 1, kX)), Listing(F("b", 1, kX))),
              "- a1\n- a2\n+ b\n");
    // One removed, two added: a copy as well as a move, or two copies.
    EXPECT_EQ(Compare(Listing(F("a", 1, kX)), Listing(F("b1", 1, kX) + "," + F("b2", 1, kX))), "- a\n+ b1\n+ b2\n");
}

TEST(ListingCompareMoves, DigestAndSizeBothMustAgree) {
    EXPECT_EQ(Compare(Listing(F("a", 1, kX)), Listing(F("b", 1, kY))), "- a\n+ b\n");
    EXPECT_EQ(Compare(Listing(F("a", 1, kX)), Listing(F("b", 2, kX))), "- a\n+ b\n");
}

TEST(ListingCompareMoves, SizeAndTimeAloneOnlyAGuessAskedFor) {
    const std::string t = "2026-01-01T00:00:00Z";
    const std::string old = Listing(F("a", 5, "", t)), now = Listing(F("b", 5, "", t));
    EXPECT_EQ(Compare(old, now), "- a\n+ b\n");
    EXPECT_EQ(Compare(old, now, true), ">? a -> b\n");
    // Digests both hold that differ are not overruled by a guess.
    EXPECT_EQ(Compare(Listing(F("a", 5, kX, t)), Listing(F("b", 5, kY, t)), true), "- a\n+ b\n");
}

TEST(ListingCompareMoves, DirectoryMovedWholeIsOneMove) {
    // Two files alike inside (no move of their own) still move with it.
    const std::string inside = F("u", 1, kX) + "," + F("e1", 0, kZ) + "," + F("e2", 0, kZ) + "," + D("s", F("v", 2, kY));
    EXPECT_EQ(Compare(Listing(D("a", D("d", inside))), Listing(D("b", D("d2", inside)))), "- a\n> a/d -> b/d2\n+ b\n");
}

TEST(ListingCompareMoves, DirectoryWithAnythingElseIsNotMovedWhole) {
    const std::string inside = F("u", 1, kX) + "," + F("w", 1, kY);
    const struct {
        const char* what;
        std::string old, now, report;
    } cases[] = {
        {"something more where it went", Listing(D("d", inside)), Listing(D("e", inside + "," + F("more", 3, kZ))),
         "- d\n> d/u -> e/u\n> d/w -> e/w\n+ e\n+ e/more\n"},
        {"something left behind changed", Listing(D("d", inside)),
         Listing(D("e", F("u", 1, kX) + "," + F("w", 1, kZ))), "- d\n> d/u -> e/u\n- d/w\n+ e\n+ e/w\n"},
        {"its files spread over two places", Listing(D("d", inside)),
         Listing(D("e", F("u", 1, kX)) + "," + D("f", F("w", 1, kY))), "- d\n> d/u -> e/u\n> d/w -> f/w\n+ e\n+ f\n"},
        // OLD names a file twice: as many entries on each side, but both
        // are the one file where it went, and the other one there is new.
        {"a file named twice", Listing(D("d", F("f", 1, kX) + "," + F("f", 1, kX) + "," + F("u", 1, kY))),
         Listing(D("e", F("f", 1, kX) + "," + F("g", 1, kZ) + "," + F("u", 1, kY))),
         "- d\n- d/f\n- d/f\n> d/u -> e/u\n+ e\n+ e/f\n+ e/g\n"},
        {"a directory named twice", Listing(D("d", D("s", F("u", 1, kY)) + "," + D("s", ""))),
         Listing(D("e", D("s", F("u", 1, kY)) + "," + F("g", 1, kZ))),
         "- d\n- d/s\n> d/s -> e/s\n+ e\n+ e/g\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Compare(c.old, c.now), c.report);
    }
}

TEST(ListingCompareMoves, EmptyFilesAreNoMove) {
    // Every empty file has the same digest (and often the same time).
    const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    const std::string time = "2026-01-01T00:00:00Z";
    const struct {
        const char* what;
        std::string old, now;
        bool guess;
        std::string report;
    } cases[] = {
        {"by digest", Listing(F("a", 0, empty)), Listing(F("b", 0, empty)), false, "- a\n+ b\n"},
        {"by a guess", Listing(F("a", 0, "", time)), Listing(F("b", 0, "", time)), true, "- a\n+ b\n"},
        {"the empty digest, the size not held",
         Listing("{\"type\": \"file\", \"name\": \"a\", \"sha256\": \"" + empty + "\"}"),
         Listing("{\"type\": \"file\", \"name\": \"b\", \"sha256\": \"" + empty + "\"}"), false, "- a\n+ b\n"},
        {"a file with content still moves", Listing(F("a", 1, kX)), Listing(F("b", 1, kX)), false, "> a -> b\n"},
        {"inside a directory moved whole, it moves with it", Listing(D("d", F("e", 0, empty) + "," + F("f", 1, kX))),
         Listing(D("g", F("e", 0, empty) + "," + F("f", 1, kX))), false, "> d -> g\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Compare(c.old, c.now, c.guess), c.report);
        const std::string indexed = Indexed(c.old, c.now, c.guess);
        EXPECT_EQ(indexed.substr(0, indexed.find("# ")), c.report);
    }
}

TEST(ListingCompare, NothingBelowADirectoryNotEnteredIsCompared) {
    EXPECT_EQ(Compare(Listing(D("d", "", false)), Listing(D("d", F("new", 1, kX)))), "");
    EXPECT_EQ(Compare(Listing(D("d", F("old", 1, kX))), Listing(D("d", "", false))), "");
}

TEST(ListingCompare, ChangesComeInTheOrderOfThePathsBytes) {
    // Names found by bytes above 0x7F (sorted as unsigned) and '/' after '.'.
    const std::string old = Listing(D("a", F("x", 1, kX)) + "," + F("\\u00e9", 1, kY) + "," + F("a.b", 1, kZ));
    const std::string now = Listing(F("\\u00e9", 2, kY) + "," + D("a", F("x", 1, kX) + "," + F("y", 1, kD)) + "," +
                                    F("a.b", 1, kZ) + "," + F("0", 1, kE));
    EXPECT_EQ(Compare(old, now), "+ 0\n+ a/y\n~ \xC3\xA9: size 1 -> 2\n");
}

TEST(ListingCompare, ListingsThatAreNotReadAreNamedWithTheLine) {
    const File good = TextFile(Listing(F("a", 1)));
    const File bad = TextFile("{\"directory\": \"/t\", \"contents\": [\n{\"type\": \"file\"}\n");
    try {
        CompareListings(good.get(), bad.get(), CompareOptions());
        FAIL() << "read";
    } catch (const CompareReadError& error) {
        EXPECT_FALSE(error.InOld());
        EXPECT_EQ(error.Line(), 2u);
    }
}

TEST(ListingCompare, AnOldListingThatIsNotReadIsNamedWithTheLine) {
    // Read side by side (both are files), and read into the index.
    for (const bool indexed : {false, true}) {
        const File bad = TextFile("{\"directory\": \"/t\", \"contents\": [\n{\"type\": \"file\"}\n");
        const File good = TextFile(Listing(F("a", 1)));
        try {
            OldListing old(bad.get());
            if (indexed) old.Held();
            CompareWithOld(old, good.get(), CompareOptions());
            FAIL() << "read";
        } catch (const CompareReadError& error) {
            EXPECT_TRUE(error.InOld());
            EXPECT_EQ(error.Line(), 2u);
        }
    }
}

// Whole reports, OLD read into its index first (for the details it holds,
// as a tree to be listed asks) and the two read side by side.
std::string Indexed(const std::string& old, const std::string& now, bool guess) {
    const File a = TextFile(old);
    const File b = TextFile(now);
    CompareOptions options;
    options.guessMoves = guess;
    OldListing listing(a.get());
    listing.Held();
    return Written(CompareWithOld(listing, b.get(), options));
}
std::string SideBySide(const std::string& old, const std::string& now, bool guess) {
    const File a = TextFile(old);
    const File b = TextFile(now);
    CompareOptions options;
    options.guessMoves = guess;
    return Written(CompareSortedListings(a.get(), b.get(), options));
}

struct ListingPair {
    const char* what;
    std::string old;
    std::string now;
    bool guess;
};

TEST(ListingCompareSideBySide, SameReportAsTheIndexByteForByte) {
    const std::string inside = F("e1", 0, kZ) + "," + F("e2", 0, kZ) + "," + D("s", F("v", 2, kY)) + "," + F("u", 1, kX);
    const ListingPair cases[] = {
        {"nothing changed", Listing(F("a", 1, kX) + "," + D("d", F("b", 2, kY))),
         Listing(F("a", 1, kX) + "," + D("d", F("b", 2, kY))), false},
        {"added and removed at each end and between", Listing(F("b", 1, kX) + "," + F("d", 2, kY)),
         Listing(F("a", 3, kZ) + "," + F("c", 4, kD) + "," + F("e", 5, kE)), false},
        {"whole directories added and removed", Listing(D("a", D("b", F("c", 1, kX)) + "," + F("d", 1, kY))),
         Listing(D("z", D("y", F("x", 1, kD)) + "," + F("w", 1, kE))), false},
        {"a file moved", Listing(D("a", F("x", 1, kX)) + "," + F("y", 2, kY)),
         Listing(D("b", F("x", 1, kX)) + "," + F("y", 2, kY)), false},
        {"a directory moved whole", Listing(D("a", D("d", inside))), Listing(D("b", D("d2", inside))), false},
        {"copies are no move", Listing(F("a", 1, kX) + "," + F("b", 1, kX)), Listing(F("c", 1, kX)), false},
        {"a guess asked for", Listing(F("a", 1, "", "2026-01-01T00:00:00Z")),
         Listing(F("b", 1, "", "2026-01-01T00:00:00Z")), true},
        {"changed in place", Listing(F("a", 1, kX, "2026-01-01T00:00:00Z")),
         Listing(F("a", 2, kY, "2026-02-01T00:00:00Z")), false},
        {"a file that became a directory", Listing(F("a", 1, kX) + "," + D("b", F("c", 1, kY))),
         Listing(D("a", F("x", 1, kZ)) + "," + F("b", 1, kY)), false},
        {"not entered on either side", Listing(D("d", "", false) + "," + D("e", F("old", 1, kX))),
         Listing(D("d", F("new", 1, kX)) + "," + D("e", "", false)), false},
        {"names with bytes above 0x7F and around '/'",
         Listing(D("a", F("x", 1, kX)) + "," + F("a.b", 1, kZ) + "," + F("\u00e9", 1, kY)),
         Listing(F("0", 1, kE) + "," + D("a", F("x", 1, kX) + "," + F("y", 1, kD)) + "," + F("a.b", 1, kZ) +
                 "," + F("\u00e9", 2, kY)),
         false},
        {"incomplete", Listing(F("a", 1), "\"complete\": false"), Listing(F("a", 2), "\"stopped\": true"), false},
    };
    for (const ListingPair& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string indexed = Indexed(c.old, c.now, c.guess);
        EXPECT_EQ(SideBySide(c.old, c.now, c.guess), indexed);
        EXPECT_EQ(Compare(c.old, c.now, c.guess) + "#", indexed.substr(0, indexed.find("# ")) + "#");
    }
}

TEST(ListingCompareSideBySide, NamesOutOfOrderAreRefusedAndTheIndexTakesOver) {
    const ListingPair cases[] = {
        {"OLD out of order", Listing(F("b", 1, kX) + "," + F("a", 2, kY)), Listing(F("a", 2, kY) + "," + F("c", 1, kX)),
         false},
        {"NEW out of order", Listing(F("a", 2, kY) + "," + F("c", 1, kX)), Listing(F("c", 1, kX) + "," + F("a", 3, kY)),
         false},
        {"deeper down", Listing(D("d", F("a", 1, kX) + "," + F("b", 1, kY))),
         Listing(D("d", F("b", 1, kY) + "," + F("a", 1, kZ))), false},
        {"a name twice", Listing(F("a", 1, kX) + "," + F("a", 2, kY)), Listing(F("a", 1, kX)), false},
        {"a move out of order", Listing(F("z", 1, kX) + "," + D("a", "")), Listing(D("a", F("z", 1, kX))), false},
    };
    for (const ListingPair& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(SideBySide(c.old, c.now, c.guess), ListingsNotSorted);
        const std::string indexed = Indexed(c.old, c.now, c.guess);
        EXPECT_EQ(Compare(c.old, c.now, c.guess) + "#", indexed.substr(0, indexed.find("# ")) + "#");
    }
}

// A name longer than any system holds is refused with its line whichever
// way the listings are read; one a byte shorter is a name both ways.
TEST(ListingCompareSideBySide, NameTooLongIsRefusedBothWays) {
    const std::string longest(65535, 'n');
    const std::string tooLong(65536, 'n');
    const struct {
        const char* what;
        std::string old, now;
        bool error, inOld;
    } cases[] = {
        {"the longest name", Listing(F(longest, 1, kX)), Listing(""), false, false},
        {"too long in OLD", Listing(F("a", 1, kX) + ",\n" + F(tooLong, 1, kX)), Listing(""), true, true},
        {"too long in NEW", Listing(""), Listing(D(tooLong, "")), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool indexed : {false, true}) {
            SCOPED_TRACE(indexed ? "indexed" : "side by side");
            try {
                const std::string report = indexed ? Indexed(c.old, c.now, false) : SideBySide(c.old, c.now, false);
                EXPECT_FALSE(c.error) << "read";
                EXPECT_EQ(report, "- " + longest + "\n# 0 added, 1 removed, 0 changed, 0 moved\n");
            } catch (const CompareReadError& error) {
                EXPECT_TRUE(c.error) << error.what();
                EXPECT_EQ(error.InOld(), c.inOld);
                EXPECT_EQ(error.Line(), c.inOld ? 2u : 1u);
                EXPECT_NE(std::string(error.what()).find("a name of more than 65535 bytes"), std::string::npos)
                    << error.what();
            }
        }
    }
}

// A directory not entered, named again and again one under another (a
// listing that names each directory twice, once not entered): what is
// below each is marked not compared once, not once a time it is named.
TEST(ListingCompareSeen, DirectoriesNotEnteredOneUnderAnotherCostEachEntryOnce) {
    constexpr int kDepth = 3000;
    std::string chain = F("f", 1, kX);
    for (int level = 0; level < kDepth; ++level) chain = D("a", chain + "," + F("f", 1, kX));
    const File text = TextFile(Listing(chain + "," + F("other", 1, kY)));
    JsonListingReader reader(text.get());
    const ListingIndex index(reader);
    SeenEntries seen(index);
    // The chain's directories are numbered 1, 2, ... from the top down.
    for (std::uint32_t directory = 1; directory <= kDepth; ++directory) {
        ASSERT_EQ(index.Kind(directory), ReadEntry::Kind::kDirectory);
        seen.See(directory);
        seen.NothingComparedBelow(directory);  // named not entered
        seen.See(directory);                   // named again, entered
        seen.NothingComparedBelow(directory);
    }
    EXPECT_LE(seen.Steps(), 2u * index.Count()) << index.Count() << " entries";
    std::uint32_t unseen = 0;
    for (std::uint32_t entry = 1; entry < index.Count(); ++entry) unseen += seen.Unseen(entry) ? 1u : 0u;
    EXPECT_EQ(unseen, 1u);  // "other" alone, beside the chain
    EXPECT_TRUE(seen.Unseen(index.Count() - 1));
}

// A chain of directories moved but for one file more at its bottom: each
// directory in it is looked at for a move once, not once a directory above
// it, so the search costs a few steps an entry however deep the chain.
TEST(ListingCompareMoves, DeepChainNotMovedWholeCostsEachEntryOnce) {
    constexpr int kDepth = 2000;
    std::string oldChain = F("f", 1, kX), newChain = F("f", 1, kX) + "," + F("g", 1, kY);
    for (int level = 1; level < kDepth; ++level) {
        oldChain = D("a", oldChain);
        newChain = D("a", newChain);
    }
    // Read side by side, and OLD read into its index first.
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "side by side");
        const File a = TextFile(Listing(D("a", oldChain)));
        const File b = TextFile(Listing(D("b", newChain)));
        OldListing old(a.get());
        if (indexed) old.Held();
        const CompareResult result = CompareWithOld(old, b.get(), CompareOptions());
        EXPECT_EQ(result.counts.moved, 1u);  // the file alone
        EXPECT_EQ(result.counts.removed, static_cast<std::size_t>(kDepth));
        EXPECT_EQ(result.counts.added, static_cast<std::size_t>(kDepth) + 1u);  // and the file more
        const std::uint64_t entries = 2u * kDepth + 1u;
        EXPECT_LE(result.moveSteps, 8u * entries);
    }
}

TEST(ListingCompareText, PathsThatCouldBeMisreadAreQuoted) {
    EXPECT_EQ(ReportText("plain/name.txt"), "plain/name.txt");
    EXPECT_EQ(ReportText("a -> b"), "\"a -> b\"");
    EXPECT_EQ(ReportText("x: y"), "\"x: y\"");
    EXPECT_EQ(ReportText("new\nline\t\"q\"\\"), "\"new\\nline\\t\\\"q\\\"\\\\\"");
    EXPECT_EQ(ReportText("caf\xE9"), "\"caf\\xe9\"");
    EXPECT_EQ(ReportText("c1\xC2\x85"), "\"c1\\xc2\\x85\"");
    EXPECT_EQ(ReportText("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(ReportText(" lead"), "\" lead\"");
}

}  // namespace
