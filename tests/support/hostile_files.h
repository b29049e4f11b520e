#pragma once
// Files whose names hold what a listing or a manifest must carry whole:
// every byte a name may hold, backslashes, line breaks, bytes that are not
// UTF-8, the longest name, an empty file, and folders with such names.
#include <string>
#include <vector>

inline std::string AllBytesBut(const std::string& left_out) {
    std::string name;
    for (int c = 1; c < 256; ++c)
        if (left_out.find(static_cast<char>(c)) == std::string::npos) name += static_cast<char>(c);
    return name;
}

struct HostileFile {
    std::string directory;  // "" for the top, else one level below it
    std::string name;
    std::string content;
};

inline std::vector<HostileFile> HostileFiles() {
    return {
        {"", AllBytesBut("/"), "every byte"},
        {"", AllBytesBut("/\n"), "every byte but a line feed"},
        {"", "back\\slash", "b"},
        {"", "line\nfeed", "l"},
        {"", "cr\rx", "c"},
        {"", "ends in cr\r", "e"},
        {"", " lead space", "s"},
        {"", "*star", "*"},
        {"", "-dash", "-"},
        {"", ".hidden", "."},
        {"", "bad\xff\xfe", "not UTF-8"},
        {"", "Отчёт & итоги.txt", "UTF-8"},
        {"", "empty", ""},
        {"", std::string(255, 'n'), "the longest name"},
        {"dir\\x", "in\rner", "below a backslash"},
        {"sub dir", "f\\g", "below a space"},
    };
}

