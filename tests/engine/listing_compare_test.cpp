// Two listings compared: the rules for what counts as moved (one candidate
// on each side, by a digest both hold, a directory only when moved whole),
// what is compared at all, and the report's order, on small listings
// written out by hand.
#include "engine/compare_report.h"
#include "text_file.h"
#include "engine/listing_compare.h"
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
    // Something more where it went.
    EXPECT_EQ(Compare(Listing(D("d", inside)), Listing(D("e", inside + "," + F("more", 3, kZ)))),
              "- d\n> d/u -> e/u\n> d/w -> e/w\n+ e\n+ e/more\n");
    // Something left behind changed.
    EXPECT_EQ(Compare(Listing(D("d", inside)), Listing(D("e", F("u", 1, kX) + "," + F("w", 1, kZ)))),
              "- d\n> d/u -> e/u\n- d/w\n+ e\n+ e/w\n");
    // Its files spread over two places.
    EXPECT_EQ(Compare(Listing(D("d", inside)), Listing(D("e", F("u", 1, kX)) + "," + D("f", F("w", 1, kY)))),
              "- d\n> d/u -> e/u\n> d/w -> f/w\n+ e\n+ f\n");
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
