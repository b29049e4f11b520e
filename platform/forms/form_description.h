#pragma once
// The stored description of a window: its class, its properties and the
// components it holds, read from a small text format kept as a resource.
//
//   object MainForm: TMainForm
//     Caption = 'Tembrel'            // a string: UTF-8, '' is a quote, #1234 a code point
//     ClientWidth = 465              // an integer
//     Position = poScreenCenter      // an identifier (True and False included)
//     BorderIcons = [biSystemMenu]   // a set of identifiers
//     Items.Strings = ('a' 'b')      // a list of strings
//     object Edit1: TEdit
//       ...
//     end
//   end
//
// Strings written next to each other ('a'#13#10'b') are one string. A line
// comment starts with //. The reader is portable; only the window layer that
// turns a description into windows is Windows-specific.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct FormValue {
    enum class Kind { String, Integer, Identifier, Set, StringList };
    Kind kind = Kind::Integer;
    std::string text;                 // String (UTF-8) or Identifier
    long long number = 0;             // Integer
    std::vector<std::string> items;   // Set (identifiers) or StringList (UTF-8)
};

struct FormProperty {
    std::string name;  // may be dotted, as Font.Height
    FormValue value;
    int line = 0;
};

struct FormObject {
    std::string name;
    std::string className;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;  // in the order written
    int line = 0;
};

// A description that cannot be read; line is 1-based.
class FormDescriptionError : public std::runtime_error {
public:
    FormDescriptionError(int line, const std::string& message);
    int line() const { return line_; }

private:
    int line_;
};

// Reads one description holding exactly one top-level object. A leading UTF-8
// byte order mark is skipped. Throws FormDescriptionError.
FormObject ParseFormDescription(std::string_view text);
