#pragma once
// Reading a listing the JSON form wrote (json_form.cpp) back, entry by entry,
// from a stream: memory is one entry's and one name a level, whatever the
// listing's size. Names come back as the bytes the system gave (name_bytes
// where the listing has it), so a listing read back names what the walk saw.
//
// The reader takes any JSON text of the form's shape: keys in any order, any
// white space, any escapes, except that a directory's "contents" is read as
// it comes, so what follows it in the same object is passed over.
//
// Thread ownership: one thread's, as the stream is.
#include "byte_source.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The listing cannot be read: where (its line, from 1) and what was expected.
class ListingReadError : public std::runtime_error {
public:
    ListingReadError(std::size_t line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
    std::size_t Line() const { return line_; }

private:
    std::size_t line_;
};

struct ReadEntry {
    enum class Kind { kFile, kDirectory, kLink };
    Kind kind = Kind::kFile;
    std::string name;  // the name's bytes
    bool hasSize = false;
    std::uint64_t size = 0;
    bool hasModified = false;
    std::int64_t modified = 0;  // seconds since 1970, UTC
    bool hasTarget = false;     // a link whose target could be read
    std::string target;         // its bytes
    std::string sha256;         // lower-case hex; empty where none
    std::string xxh128;
    // What lets a run take the digests without reading the file again
    // (each with its has*: the listing held it).
    bool hasModifiedNs = false;
    std::int64_t modifiedNs = 0;  // nanoseconds since 1970, UTC
    bool hasVolume = false;
    std::uint64_t volume = 0;
    bool hasFileId = false;
    std::uint64_t fileId = 0;
    bool hasHashedAt = false;
    std::int64_t hashedAt = 0;  // seconds since 1970, UTC
    bool entered = true;        // a directory listed but not entered: false, and why
    std::string reason;
};

// What the listing's own report says; found is false until it is read.
struct ReadReport {
    bool found = false;
    std::size_t directories = 0;
    std::size_t files = 0;
    bool hasBytes = false;
    std::uint64_t bytes = 0;
    bool complete = false;
    bool stopped = false;
};

class ListingFilter;

class JsonListingReader {
public:
    enum class Event {
        kDirectory,  // Entry() is a directory; its entries follow, then kLeave
        kEntry,      // Entry() is a file or a link
        kLeave,      // the directory last entered ends
        kEnd,        // the listing ends; Report() holds its report
    };

    explicit JsonListingReader(std::FILE* in);
    // The same from a source of bytes other than a stream; it must outlive
    // the reader.
    explicit JsonListingReader(ByteSource& in);

    // The listed directory, as the listing names it (read before the first
    // event: the form writes it first).
    const std::string& Directory() const { return directory_; }

    // Entries filter leaves out are passed over, a directory with all below
    // it, as if the listing did not hold them, and a directory at its depth
    // limit comes not entered ("max-depth"), its entries passed over. Null
    // (the default): none is. The filter must outlive the reader.
    void LeaveOut(const ListingFilter* filter) { filter_ = filter; }

    // The next event; throws ListingReadError where the text is not a
    // listing (a cut one included).
    Event Next();
    const ReadEntry& Entry() const { return entry_; }
    const ReadReport& Report() const { return report_; }
    // The line the reader has come to (from 1): where the last entry ends.
    std::size_t Line() const { return line_; }

private:
    // The next character, EOF at the end; inline, as every character of a
    // listing passes through them.
    int Peek() { return at_ < end_ || Fill() ? static_cast<unsigned char>(buffer_[at_]) : EOF; }
    int Get() {
        if (at_ >= end_ && !Fill()) return EOF;
        const int c = static_cast<unsigned char>(buffer_[at_++]);
        if (c == '\n') ++line_;
        return c;
    }
    Event NextRead();  // Next, nothing left out
    // Reads up to the end of the directory last read, past its kLeave;
    // false where the listing ended first.
    bool PassedOver();
    // Past white space; inline for the usual case of none, as the reader
    // comes here before every token.
    void SkipSpace() {
        if (at_ < end_ && static_cast<unsigned char>(buffer_[at_]) > ' ') return;
        SkipSpaceRest();
    }
    void SkipSpaceRest();
    void Expect(char c, const char* what);
    [[noreturn]] void Fail(const std::string& expected);
    std::string ReadString();
    void ReadStringInto(std::string& text);  // replaces text
    // Where the next value is a string lying whole in the block read with
    // nothing in it escaped (as most are): true, plain viewing it there (so
    // valid only until the reader reads on) and the reader past it.
    bool TakePlainString(std::string_view& plain);
    std::string ReadNumberText();
    std::uint64_t ReadUnsigned();
    std::int64_t ReadSigned();
    bool ReadBool();
    void SkipValue(int depth = 0);
    // Reads an entry object's members up to its end, or up to the value of
    // "contents" of a directory (then true: its entries come next).
    bool ReadEntryMembers();
    void ReadReportObject();
    // After a value in an array: true when another follows (a comma read),
    // false at the array's end (its ']' read).
    bool NextInArray(const char* of);
    // After a member's value in an object: true when another follows.
    bool NextInObject(const char* of);
    void TopMembersUntilContents();
    void TopMembersAfterContents();

    // The stream is read in blocks, not a byte a call: a listing of a
    // million entries is a hundred million bytes. What is read ahead of the
    // listing's end is the reader's, so the stream is not read after it.
    static constexpr std::size_t kBufferSize = 64 * 1024;
    bool Fill();  // false at the stream's end (or an error, which the text being cut then says)
    void Start();
    std::FILE* in_ = nullptr;
    ByteSource* source_ = nullptr;  // instead of in_
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::size_t line_ = 1;
    std::string directory_;
    ReadEntry entry_;
    std::string key_;    // the member read last's key
    std::string value_;  // and its text, where it is not kept as it is
    ReadReport report_;
    // For each directory open (the top's contents first): whether its
    // contents array has had a value yet.
    std::vector<bool> levels_;
    bool ended_ = false;
    const ListingFilter* filter_ = nullptr;
    bool passOverContents_ = false;  // the directory last told is at the depth limit
};

// "2026-12-15T11:10:59Z" as seconds since 1970; false where it is not one.
bool ParseUtcTime(const std::string& text, std::int64_t& seconds);

// The bytes a base64 text stands for; false where it is not base64.
bool DecodeBase64(const std::string& text, std::string& bytes);
