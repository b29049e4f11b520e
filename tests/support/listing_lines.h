#pragma once
// The listing's fixed lines as the listing writes them, around a name or a
// label in the listing's code page, so tests can spell whole expected
// listings.
#include "temp_tree.h"

#include <string>

// The fixed lines, as the listing writes them.
inline std::string XmlHead(const std::string& label) {
    return W("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<Файлы>\r\n<папка value=\"") + label + "\">\r\n";
}
inline std::string XmlTail() { return W("</папка>\r\n</Файлы>"); }
inline std::string XmlDir(const std::string& name) { return W("<папка value=\"") + name + "\">\r\n"; }
inline std::string XmlDirEnd() { return W("</папка>\r\n"); }
inline std::string XmlFile(const std::string& name) { return W("<файло value=\"") + name + W("\">\r\n</файло>\r\n"); }

inline std::string TextHead(const std::string& label) {
    return W("Список файлов в директории \"") + label + "\": {\r\n";
}
inline std::string TextTail(const std::string& label) {
    return W("} // директория \"") + label + W("\" (корневая)");
}
inline std::string TextDir(int indent, const std::string& name) {
    return std::string(static_cast<std::size_t>(indent), ' ') + W("Директория \"") + name + "\": {\r\n";
}
inline std::string TextDirEnd(int indent, const std::string& name) {
    return std::string(static_cast<std::size_t>(indent), ' ') + W("} // директория \"") + name + "\"\r\n";
}
inline std::string TextFile(int indent, const std::string& name) {
    return std::string(static_cast<std::size_t>(indent), ' ') + W("файл \"") + name + "\"\r\n";
}
