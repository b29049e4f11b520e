#pragma once
// A version record (the RT_VERSION resource) taken apart: its fixed part,
// its translation and every text of its string block. Read from the raw
// resource rather than through VerQueryValue, which answers only for names
// asked for and so cannot tell what else the block holds.
#include <windows.h>

#include <map>
#include <string>

struct VersionRecord {
    VS_FIXEDFILEINFO fixed{};
    WORD language = 0;
    WORD codePage = 0;
    std::wstring block;                          // the string block's key, "041904E3"
    std::map<std::wstring, std::wstring> texts;  // every text of that block
};

// Throws std::runtime_error when the bytes are not a version record.
VersionRecord ParseVersionRecord(const std::string& bytes);
