#pragma once
// Every line of the two listing forms, in one place. Fixed texts are
// Windows-1251, lines end in CR LF written as bytes, nothing follows the last
// line, and there is no byte-order mark. Names and labels are always values of
// a "%s", never part of a format; each line is written as fprintf would write
// it, without the cost of the C library's format parsing per entry.
//
// XML form, listing C:\Work\ holding a&b.txt and a directory docs with notes.txt:
//
//   <?xml version="1.0" encoding="windows-1251" ?>
//   <Файлы>
//   <папка value="C:\Work">
//   <файло value="a_b.txt">
//   </файло>
//   <папка value="docs">
//   <файло value="notes.txt">
//   </файло>
//   </папка>
//   </папка>
//   </Файлы>
//
// Text form, the same tree:
//
//   Список файлов в директории "C:\Work": {
//     файл "a_b.txt"
//     Директория "docs": {
//       файл "notes.txt"
//     } // директория "docs"
//   } // директория "C:\Work" (корневая)
//
// The same texts in UTF-8 when the listing is asked for in UTF-8 (the command
// line's --encoding utf-8); its XML declaration then says encoding="UTF-8".
//
// With sizes and times asked for (the command line's --sizes, --times), a
// file's size in bytes and an entry's last-write time (ISO 8601, UTC, to the
// second) follow its name: attributes in the XML form,
//
//   <папка value="docs" modified="2026-12-15T11:10:59Z">
//   <файло value="notes.txt" size="1234" modified="2026-12-15T11:10:59Z">
//
// and in the text form a comment after the line, which no name can end
// (a name holds no '/'):
//
//   Директория "docs": { // 2026-12-15T11:10:59Z
//     файл "notes.txt" // 1234 bytes, 2026-12-15T11:10:59Z
//
// Names are made safe before they are written: '&' becomes '_' (SafeName);
// each C0 control character 0x01-0x1F becomes '_', and in UTF-8 each C1
// control U+0080-U+009F too, so one entry stays one line; in the XML form '<'
// and '"' become '_' too, and in UTF-8 U+FFFE and U+FFFF, so the document
// stays well-formed. DEL (0x7F) is kept: it ends no line and XML allows it.
// Windows names cannot hold any of these but the ampersand, DEL and the
// noncharacters. The text form's root label keeps its ampersands.
#include "platform/fs/system_error.h"
#include "platform/text/ansi_string.h"
#include "platform/text/name_encoding.h"

#include <cstdint>
#include <cstdio>
#include <string>

// What is written of an entry besides its name; nothing by default. The XML
// and text forms write only the size and time; the JSON and HTML forms also
// tell links and directories not entered apart.
struct EntryDetails {
    bool size = false;  // bytes is written (files)
    bool time = false;  // modified is written
    std::uint64_t bytes = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
    // A symbolic link not followed, and its target's bytes (null when they
    // could not be read).
    bool link = false;
    const std::string* target = nullptr;
    // A directory listed but not entered: why ("max-depth", "other-device",
    // "loop", "too-deep", "unreadable"); null for one entered.
    const char* notEntered = nullptr;
};

// Seconds since 1970 as ISO 8601 in UTC, to the second: 2026-12-15T11:10:59Z.
std::string UtcTime(std::int64_t seconds);

// Replaces every '&' of the name with '_': the one character of a name the
// listing changes, in both forms. The writers call the in-place form.
void SafeName(std::string& name);
AnsiString SafeName(const AnsiString& name);

// Writes n spaces (none for n <= 0) straight to the stream.
void WriteIndent(std::FILE* stream, int n);

// Common part of the two forms. The stream belongs to the walk's thread:
// lines are gathered in the writer's own block and handed to the stream a
// block at a time, so the C library's lock, which each stdio call takes once
// other threads exist (read-ahead's), is taken once a block, not once a line.
// The text of the line being written is kept between lines too, so writing
// an entry allocates nothing.
// The fixed texts of both forms in one encoding, and one line's text around
// its value.
struct FixedTexts;
struct LineFormat;

class ListingWriter {
public:
    // Hands the lines gathered so far to the stream; the run calls it before
    // it looks at the stream's state, and before it closes it.
    void Flush();
    // Why the stream first refused a write (a full disk); errnoValue 0 while
    // none was refused. Kept as it happened: by the time the stream is
    // flushed and closed, the C library may have nothing left to say but
    // that an error occurred.
    const OsError& WriteError() const { return writeError_; }

protected:
    // encoding is the listing's: of its fixed texts and of the names.
    ListingWriter(std::FILE* stream, NameEncoding encoding);
    ~ListingWriter() { Flush(); }
    ListingWriter(const ListingWriter&) = delete;
    ListingWriter& operator=(const ListingWriter&) = delete;

    // What a value has replaced by '_' besides control characters, which
    // every value has replaced.
    enum ValueRules : unsigned { kOnlyControls = 0, kAmpersand = 1, kXmlMarkup = 2 };
    // Writes the line's text with the value in the listing's code page, the
    // characters the rules name replaced by '_'.
    // extra, when given, goes into the line's text after the value at `at`.
    void WriteLine(const LineFormat& line, const AnsiString& value, unsigned rules, const std::string& extra = {},
                   std::size_t at = 0);
    void Write(const std::string& text);
    void WriteSpaces(int n);

    std::FILE* stream_;
    const FixedTexts& texts_;

private:
    NameEncoding encoding_;
    std::string value_;
    std::string block_;
    OsError writeError_;
};

// The XML form's lines; it has no indentation.
class XmlWriter : public ListingWriter {
public:
    XmlWriter(std::FILE* stream, NameEncoding encoding) : ListingWriter(stream, encoding) {}
    void Header();
    void RootOpen(const AnsiString& rootLabel);
    void DirectoryOpen(const AnsiString& name, const EntryDetails& details = {});
    void DirectoryClose();
    void File(const AnsiString& name, const EntryDetails& details = {});
    void RootClose();
    void Trailer();
};

// The text form's lines, each after its indentation.
class TextWriter : public ListingWriter {
public:
    TextWriter(std::FILE* stream, NameEncoding encoding) : ListingWriter(stream, encoding) {}
    void Header(const AnsiString& rootLabel);
    void DirectoryOpen(int indent, const AnsiString& name, const EntryDetails& details = {});
    void DirectoryClose(int indent, const AnsiString& name);
    void File(int indent, const AnsiString& name, const EntryDetails& details = {});
    void Footer(const AnsiString& rootLabel);
};
