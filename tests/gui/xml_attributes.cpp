/*
 * Scans the XML as text, without building a tree: each occurrence of the element's opening is
 * found, then its attributes are read up to the next '>'. An element without attributes still adds
 * an empty map, so the result's size is the number of elements.
 */
#include "xml_attributes.h"

#include <cctype>

namespace {

// The cast matters: std::isspace is undefined for negative values, which bytes above 0x7F may be
// as plain char.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::vector<std::map<std::string, std::string>> ElementAttributes(const std::string& xml,
                                                                  const std::string& element) {
    std::vector<std::map<std::string, std::string>> found;
    const std::string start = "<" + element;
    for (size_t at = xml.find(start); at != std::string::npos; at = xml.find(start, at + 1)) {
        const size_t tagStart = at + start.size();
        const size_t close = xml.find('>', tagStart);
        if (close == std::string::npos) break;
        if (!IsSpace(xml[tagStart]) && xml[tagStart] != '/' && xml[tagStart] != '>') continue;  // a longer name
        std::map<std::string, std::string> attributes;
        size_t i = tagStart;
        for (;;) {
            while (i < close && (IsSpace(xml[i]) || xml[i] == '/')) ++i;
            const size_t nameStart = i;
            while (i < close && xml[i] != '=' && !IsSpace(xml[i])) ++i;
            const std::string name = xml.substr(nameStart, i - nameStart);
            while (i < close && (IsSpace(xml[i]) || xml[i] == '=')) ++i;
            // Also the normal way out, since the name is empty at the tag's end. Malformed input
            // stops here too, keeping the attributes already read.
            if (name.empty() || i >= close || (xml[i] != '"' && xml[i] != '\'')) break;
            // The closing quote must be the same character as the opening one, so 'x"y' yields
            // x"y.
            const size_t valueEnd = xml.find(xml[i], i + 1);
            if (valueEnd == std::string::npos || valueEnd > close) break;
            attributes[name] = xml.substr(i + 1, valueEnd - i - 1);
            i = valueEnd + 1;
        }
        found.push_back(attributes);
    }
    return found;
}
