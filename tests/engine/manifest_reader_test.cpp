// Checksum manifests read back: every line the manifest forms write comes
// back as its digest and its path's bytes (hostile names included), the
// tools' own spellings are read too, and a line that is no manifest's is
// refused with its number.
#include "engine/manifest_reader.h"
#include "text_file.h"
#include "tests/support/form_driver.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_tree.h"
#include "tests/support/listing_formats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<ManifestLine> ReadAll(const std::string& text, std::size_t digestLength) {
    File in = TextFile(text);
    ManifestReader reader(in.get(), digestLength);
    std::vector<ManifestLine> lines;
    ManifestLine line;
    while (reader.Next(line)) lines.push_back(line);
    return lines;
}

TEST(ManifestReading, WhatTheFormsWriteComesBackWhole) {
    const struct {
        const ListingFormat* format;
        std::string FileDigests::*digest;
        std::size_t length;
    } forms[] = {{kSha256sumFormat, &FileDigests::sha256, 64}, {kXxh128sumFormat, &FileDigests::xxh128, 32}};
    for (const auto& form : forms) {
        const std::vector<HostileFile> files = HostileFiles();
        std::vector<FileDigests> digests(files.size());
        std::vector<FormStep> steps;
        for (std::size_t i = 0; i < files.size(); ++i) {
            digests[i].*form.digest = std::string(form.length, "0123456789abcdef"[i % 16]);
            if (!files[i].directory.empty()) steps.push_back({FormStep::kEnter, files[i].directory});
            steps.push_back({FormStep::kFile, files[i].name, &digests[i]});
            if (!files[i].directory.empty()) steps.push_back({FormStep::kLeave, files[i].directory});
        }
        const std::vector<ManifestLine> lines = ReadAll(WriteWithForm(*form.format, steps), form.length);
        ASSERT_EQ(lines.size(), files.size()) << form.format->name;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(lines[i].path, (files[i].directory.empty() ? "" : files[i].directory + "/") + files[i].name);
            EXPECT_EQ(lines[i].digest, digests[i].*form.digest);
        }
    }
}

// The tools' binary mode (" *"), upper-case digits, a name with a raw CR
// (old xxhsum writes it so), an escaped line with all three escapes.
TEST(ManifestReading, TheToolsOwnSpellingsAreRead) {
    const std::string a(32, 'a');
    const std::vector<ManifestLine> lines =
        ReadAll(a + " *bin.dat\n" + std::string(32, 'B') + "  up\n" + a + "  cr\rname\n\\" + a + "  x\\\\y\\nz\\r\n", 32);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].path, "bin.dat");
    EXPECT_EQ(lines[1].digest, std::string(32, 'b'));
    EXPECT_EQ(lines[2].path, "cr\rname");
    EXPECT_EQ(lines[3].path, "x\\y\nz\r");
}

// CRLF line ends (a manifest written on Windows), the last line's too
// without its LF, read as sha256sum -c reads them: one CR at a line's end
// is its end, not the path's; an escaped CR still is the path's. xxh128sum
// -c reads a raw CR as the path's, and so does an XXH128 manifest.
TEST(ManifestReading, CrlfLineEndsAreLineEnds) {
    const std::string a(64, 'a');
    const std::vector<ManifestLine> lines =
        ReadAll(a + "  x.txt\r\n" + a + "  d/y\r\r\n\\" + a + "  cr\\r\r\n" + a + "  last\r", 64);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].path, "x.txt");
    EXPECT_EQ(lines[1].path, "d/y\r");
    EXPECT_EQ(lines[2].path, "cr\r");
    EXPECT_EQ(lines[3].path, "last");
    const std::string x(32, 'a');
    const std::vector<ManifestLine> xxh = ReadAll(x + "  x.txt\r\n" + x + "  last\r", 32);
    ASSERT_EQ(xxh.size(), 2u);
    EXPECT_EQ(xxh[0].path, "x.txt\r");
    EXPECT_EQ(xxh[1].path, "last\r");
}

TEST(ManifestReading, LineThatIsNoManifestsIsRefusedWithItsNumber) {
    const std::string d(64, 'f');
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {d + "  ok\nnot a digest\n", "line 2: expected a digest of 64 hex digits"},
        {std::string(32, 'f') + "  short\n", "line 1: expected a digest of 64 hex digits"},
        {d + " one space\n", "line 1: expected two spaces (or \" *\") after the digest"},
        {d + "  \n", "line 1: expected a path after the digest"},
        {"\\" + d + "  a\\tb\n", "line 1: expected \\\\, \\n or \\r after a backslash in an escaped path"},
    };
    for (const auto& c : cases) {
        try {
            ReadAll(c.text, 64);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ListingReadError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.text;
        }
    }
}

}  // namespace
