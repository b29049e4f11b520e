// The run around the walk: what it refuses, the window operations it calls,
// and how it reports a listing it could not write.
#include "listing_test_support.h"
#include "ui/radio_forms.h"
#include "platform/fs/listing_names.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

using ListingRun = ListingTest;
using Calls = std::vector<std::string>;
const Calls kFullRun = {"show", "disable", "enable", "close"};

TEST_F(ListingRun, RefusedInputsWriteNothingAndCallNoWindowOperation) {
    TempTree tree = MakeTree({"file.txt"});
    const SysPath output = scratch.Path("out.txt");
    WriteFile(output, "previous");
    StopRequested = true;  // as a stopped run leaves it; a refused run must not touch it
    const SysPath refused[][2] = {
        {tree.Path("missing"), output},     // no such directory
        {tree.Path("file.txt"), output},    // a file, not a directory
        {"", output},                       // no directory at all
        {tree.Root(), ""},                  // no output path
    };
    for (const auto& inputs : refused) {
        EXPECT_EQ(CreateList(inputs[0], inputs[1], kTextFormat, true, ops), ListingOutcome::kRefused) << inputs[0];
        EXPECT_TRUE(ops.calls.empty()) << inputs[0];
        EXPECT_EQ(ops.pumps, 0);
    }
    EXPECT_EQ(ReadFile(output), "previous");
    EXPECT_FALSE(DirsOnly);
    EXPECT_TRUE(StopRequested);
}

// The window's radio choices: 0 XML, 1 text, any other index no form.
TEST_F(ListingRun, FormIndexOtherThanXmlOrTextOpensAndClosesTheWindowsOnly) {
    EXPECT_EQ(FormOfRadioIndex(0), kXmlFormat);
    EXPECT_EQ(FormOfRadioIndex(1), kTextFormat);
    TempTree tree = MakeTree({"a.txt"});
    const SysPath output = scratch.Path("out.txt");
    for (int index : {-1, 2, 7}) {
        const ListingFormat* form = FormOfRadioIndex(index);
        EXPECT_EQ(form, nullptr) << index;
        ops.calls.clear();
        CreateList(tree.Root(), output, form, false, ops);
        EXPECT_EQ(ops.calls, kFullRun);
        EXPECT_FALSE(FileExists(output));
    }
}

TEST_F(ListingRun, ShowsProgressAndPumpsOncePerEntry) {
    TempTree tree = MakeTree({"a/1.txt", "a/2.BAK", "b/"});
    const std::string listing = List(tree.Root(), kXmlFormat);
    EXPECT_EQ(ops.calls, kFullRun);
    // Every entry read pumps, "." and ".." and excluded files included:
    // root (., .., a, b), a (., .., 1.txt, 2.BAK), b (., ..).
    EXPECT_EQ(ops.pumps, 10);
}

TEST_F(ListingRun, ReplacesAnExistingListing) {
    TempTree tree;
    const SysPath output = scratch.Path("out.txt");
    WriteFile(output, std::string(10000, 'x'));
    CreateList(tree.Root(), output, kTextFormat, false, ops);
    EXPECT_EQ(ReadFile(output), TextHead(tree.Label().str()) + TextTail(tree.Label().str()));
}

TEST_F(ListingRun, DirectoryTextWithoutTrailingSeparatorGetsOne) {
    TempTree tree = MakeTree({"sub/f.txt"});
    EXPECT_EQ(List(tree.Dir(), kTextFormat), List(tree.Root(), kTextFormat));
}

TEST_F(ListingRun, OutputThatCannotBeCreatedIsReportedAndTheWindowsComeBack) {
    TempTree tree = MakeTree({"a.txt"});
    const SysPath output = scratch.Path("no-such-dir/out.txt");
    try {
        CreateList(tree.Root(), output, kXmlFormat, false, ops);
        FAIL() << "no error reported";
    } catch (const ListingError& error) {
        EXPECT_NE(std::string(error.what()).find(ListingText(output).str()), std::string::npos) << error.what();
    }
    EXPECT_EQ(ops.calls, kFullRun);
    EXPECT_EQ(ops.pumps, 0);
}

TEST_F(ListingRun, ErrorInMidRunClosesTheListingAndRestoresTheWindows) {
    TempTree tree = MakeTree({"a/1.txt", "a/2.txt", "b/3.txt"});
    const SysPath output = scratch.Path("out.txt");
    WriteFile(output, "the previous listing");
    ops.onPump = [this](const AnsiString&) {
        if (ops.pumps == 3) throw std::runtime_error("platform failure");
    };
    EXPECT_THROW(CreateList(tree.Root(), output, kXmlFormat, false, ops), std::runtime_error);
    EXPECT_EQ(ops.calls, kFullRun);
    // A listing cut short replaces nothing: the previous one stays, and the
    // file the run wrote into is gone.
    EXPECT_EQ(ReadFile(output), "the previous listing");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Dir())) left.push_back(entry.path().filename().u8string());
    EXPECT_EQ(left, std::vector<std::string>{"out.txt"});

    // And the next run works normally.
    ops.onPump = nullptr;
    EXPECT_EQ(CheckListingShape(List(tree.Root(), kXmlFormat), kXmlFormat), "");
}

// A window operation that fails as the run starts still leaves the progress
// window closed and the commands enabled.
TEST_F(ListingRun, FailureToDisableTheCommandsStillClosesTheProgressWindow) {
    struct FailingOps : RecordingOps {
        void SetCommandsEnabled(bool enabled) override {
            RecordingOps::SetCommandsEnabled(enabled);
            if (!enabled) throw std::runtime_error("cannot disable");
        }
    } failing;
    TempTree tree = MakeTree({"a.txt"});
    EXPECT_THROW(CreateList(tree.Root(), scratch.Path("out.txt"), kTextFormat, false, failing), std::runtime_error);
    EXPECT_EQ(failing.calls, (Calls{"show", "disable", "enable", "close"}));
    EXPECT_FALSE(FileExists(scratch.Path("out.txt")));
}

TEST_F(ListingRun, DriveRootLabelIsThePathWithoutItsSeparator) {
    // The root of the file system holding the temporary directory: C:\ gives
    // C:, / gives the empty label. Stopped at once: only the label matters.
    const SysPath root = scratch.Dir().root_path();
    const std::string temp = scratch.Root().u8string();
    const std::size_t end = temp.find(PathDelim);
    ops.onPump = [](const AnsiString&) { StopRequested = true; };
    const std::string label = temp.substr(0, end);
    const std::string listing = List(root, kTextFormat);
    EXPECT_EQ(listing.rfind(TextHead(label), 0), 0u);
    EXPECT_EQ(listing.substr(listing.size() - TextTail(label).size()), TextTail(label));
}

// What can be known before the walk is found out before it: a name the
// output's folder cannot hold fails as the run starts, before a single
// entry is read, and leaves nothing behind.
TEST_F(ListingRun, OutputNameTheFolderCannotHoldFailsBeforeTheWalk) {
    TempTree tree = MakeTree({"a/1.txt", "a/2.txt", "b/3.txt"});
    const SysPath output = scratch.Path(std::string(256, 'n'));
    try {
        CreateList(tree.Root(), output, kTextFormat, false, ops);
        FAIL() << "no error reported";
    } catch (const ListingError& error) {
        EXPECT_EQ(error.failed(), ListingError::Failed::kCreate) << error.what();
    }
    EXPECT_EQ(ops.pumps, 0);
    EXPECT_EQ(ops.calls, kFullRun);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Dir()));
}

// OUTPUT's folder moved while the walk runs: the finished listing takes
// OUTPUT's place in the folder where it now is, and a run cut short leaves
// the folder as it was, with nothing of its own in it. (Windows holds the
// folder where it is until the listing is in place: the move is refused,
// and the same holds of the folder where it stayed.)
TEST_F(ListingRun, OutputFolderMovedDuringTheRunKeepsNothingBehind) {
    TempTree tree = MakeTree({"a/1.txt", "a/2.txt", "b/3.txt"});
    const SysPath folder = scratch.Path("od"), moved = scratch.Path("od2");
    for (const bool cutShort : {false, true}) {
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(moved);
        std::filesystem::create_directory(folder);
        WriteFile(folder / "out.txt", "the previous listing");
        std::error_code moveError;
        RecordingOps moving;
        moving.onPump = [&](const AnsiString&) {
            if (moving.pumps == 1) std::filesystem::rename(folder, moved, moveError);
            if (cutShort && moving.pumps == 3) throw std::runtime_error("platform failure");
        };
        if (cutShort) {
            EXPECT_THROW(CreateList(tree.Root(), folder / "out.txt", kTextFormat, false, moving), std::runtime_error);
        } else {
            EXPECT_NO_THROW(CreateList(tree.Root(), folder / "out.txt", kTextFormat, false, moving));
        }
#ifdef _WIN32
        EXPECT_TRUE(moveError) << "the folder was moved during the run";
#else
        EXPECT_FALSE(moveError) << moveError.message();
#endif
        const SysPath now = moveError ? folder : moved;
        EXPECT_EQ(std::filesystem::exists(folder), !!moveError);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(now))
            left.push_back(entry.path().filename().u8string());
        EXPECT_EQ(left, std::vector<std::string>{"out.txt"}) << "cut short: " << cutShort;
        const std::string listing = ReadFile(now / "out.txt");
        if (cutShort) {
            EXPECT_EQ(listing, "the previous listing");
        } else {
            EXPECT_EQ(CheckListingShape(listing, kTextFormat), "") << listing;
            EXPECT_NE(listing.find("3.txt"), std::string::npos) << listing;
        }
    }
}

}  // namespace
