// A directory swapped for a symbolic link between the walk's reading its
// parent and its opening it is never entered unless links are followed:
// whoever may rename inside a listed tree must not be able to show what lies
// elsewhere. The swap is made at the exact point by the walk's test hooks,
// for the walk's own thread and for read-ahead workers alike.
#include "listing_test_support.h"
#include "walk/find.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

// Read-ahead workers, as the other read-ahead tests use them (0: the walk alone).
constexpr int kWorkerCounts[] = {0, 1, 3, 7};

enum class SwapAt { kBeforeOpen, kBeforeSubmit };

class SwappedDirectory : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        secret.Add("secret.txt");
        tree.Add("a/x.txt");
        tree.Add("z/inside.txt");
        tree.Add("zz.txt");
    }

    // Puts z back as the directory it was.
    void Restore() {
        std::filesystem::remove(tree.Path("z"));
        std::filesystem::rename(scratch.Path("z.moved"), tree.Path("z"));
    }

    // Lists the tree, swapping z for a link to secret once: right before the
    // walk opens it (the walk's own thread), or before the walk hands the
    // root's subdirectories to read-ahead (so before any worker can open it).
    std::string ListSwapping(SwapAt at, int workers, bool followLinks, const ListingFormat* form) {
        bool swapped = false;
        const auto swap = [&] {
            if (swapped) return;
            swapped = true;
            std::filesystem::rename(tree.Path("z"), scratch.Path("z.moved"));
            std::filesystem::create_directory_symlink(secret.Dir(), tree.Path("z"));
        };
        WalkHooks hooks;
        if (at == SwapAt::kBeforeOpen)
            hooks.beforeOpen = [&](const SysString& name) {
                if (name == "z") swap();
            };
        else
            hooks.beforeSubmit = swap;
        WalkOptions options = WithWorkers(workers);
        options.followLinks = followLinks;
        options.sortByName = true;
        options.hooks = &hooks;
        const SysPath output = scratch.Path("listing.out");
        ops.unreadable.clear();
        outcome = CreateList(tree.Root(), output, form, false, ops, NameEncoding::kAnsi, options);
        EXPECT_TRUE(swapped) << "the hook never ran";
        if (swapped) Restore();
        return ReadFile(output);
    }

    TempTree tree;
    TempTree secret;
};

TEST_F(SwappedDirectory, IsNeverEnteredThroughALinkWithoutFollowLinks) {
    struct Case {
        SwapAt at;
        int workers;
    };
    std::vector<Case> cases = {{SwapAt::kBeforeOpen, 0}};
    for (const int workers : kWorkerCounts) cases.push_back({SwapAt::kBeforeSubmit, workers});
    std::string root;
    const AnsiString label = tree.Label();
    for (const char c : label.str()) {
        if (c == '\\' || c == '"') root += '\\';
        root += c;
    }
    const std::string json = "{\"directory\": \"" + root + "\", \"contents\": [\n"
                             "{\"type\": \"directory\", \"name\": \"a\", \"contents\": [\n"
                             "{\"type\": \"file\", \"name\": \"x.txt\"}\n"
                             "]},\n"
                             "{\"type\": \"directory\", \"name\": \"z\", \"entered\": false, \"reason\": \"unreadable\", \"contents\": []},\n"
                             "{\"type\": \"file\", \"name\": \"zz.txt\"}\n"
                             "],\n"
                             "\"report\": {\"directories\": 2, \"files\": 2, \"complete\": false}}\n";
    for (const Case& c : cases) {
        const std::string where = (c.at == SwapAt::kBeforeOpen ? "before open, " : "before submit, ") +
                                  std::to_string(c.workers) + " workers";
        // Listed as the empty directory it was read as, and reported with the
        // system's reason: the listing is well-formed and says it is not whole.
        EXPECT_EQ(ListSwapping(c.at, c.workers, false, kJsonFormat), json) << where;
        EXPECT_EQ(outcome, ListingOutcome::kIncomplete) << where;
        EXPECT_EQ(ops.unreadable.size(), 1u) << where;
        if (ops.unreadable.size() == 1) {
            EXPECT_EQ(ops.unreadable[0].path.str(), tree.Shown("z").str()) << where;
            EXPECT_EQ(ops.unreadable[0].error.systemCode, ENOTDIR) << where;
        }

        const std::string xml = ListSwapping(c.at, c.workers, false, kXmlFormat);
        EXPECT_EQ(xml.find("secret"), std::string::npos) << where << "\n" << xml;
        EXPECT_EQ(CheckListingShape(xml, kXmlFormat), "") << where;
        EXPECT_NE(xml.find(W("<папка value=\"z\">\r\n</папка>\r\n")), std::string::npos) << where << "\n" << xml;

        // Asked to follow links, the walk enters the link as before.
        const std::string followed = ListSwapping(c.at, c.workers, true, kXmlFormat);
        EXPECT_NE(followed.find("secret.txt"), std::string::npos) << where << "\n" << followed;
        EXPECT_EQ(outcome, ListingOutcome::kDone) << where;
    }
}

}  // namespace
