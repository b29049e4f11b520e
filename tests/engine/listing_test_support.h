#pragma once
// Runs listings of real trees into a scratch directory and reads them back.
#include "engine/listing.h"
#include "tests/support/recording_ops.h"
#include "tests/support/temp_tree.h"
#include "tests/support/listing_shape.h"

#include <gtest/gtest.h>

enum Form { kXml = 0, kText = 1 };

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        StopRequested = false;
        DirsOnly = false;
        ExcludeList = &masks;
    }
    void TearDown() override { ExcludeList = nullptr; }

    // The listing of root in the given form, written to a file outside the tree.
    std::string List(const AnsiString& root, Form form, bool dirsOnly = false) {
        const AnsiString output = scratch.Path("listing.out");
        CreateList(root, output, form, dirsOnly, ops);
        return ReadFile(output);
    }

    TStringList masks{"BAK", "TMP", "TDS", "~*"};
    RecordingOps ops;
    TempTree scratch;
};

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
