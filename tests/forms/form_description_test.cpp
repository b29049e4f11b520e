// The reader of stored window descriptions: what a description can say, and
// the line numbers of what it cannot.
#include "engine/exclusion.h"
#include "platform/forms/form_description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Finds the property by its exact name, dots included, so "Font.Height" is one name and not a
// path. The parser refuses a property given twice, so the first match is the only one. A missing
// name throws, which fails the test with that name in the message. The result refers into object,
// so the parsed form must be kept in a variable for as long as the property is used.
const FormProperty& PropertyOf(const FormObject& object, const std::string& name) {
    for (const FormProperty& property : object.properties) {
        if (property.name == name) return property;
    }
    throw std::runtime_error("no property " + name);
}

TEST(FormDescription, ReadsNestedObjectsInOrderWithTheirLines) {
    const FormObject form = ParseFormDescription(
        "object MainForm: TMainForm\n"
        "  Caption = 'Main'\n"
        "  object Edit1: TEdit\n"
        "    Left = 216\n"
        "  end\n"
        "  object Group: TGroupBox\n"
        "    object Inner: TButton\n"
        "    end\n"
        "  end\n"
        "end\n");
    EXPECT_EQ(form.name, "MainForm");
    EXPECT_EQ(form.className, "TMainForm");
    EXPECT_EQ(form.line, 1);
    // ASSERT rather than EXPECT, because the lines below index into children and would read past
    // the end if the count were wrong.
    ASSERT_EQ(form.children.size(), 2u);
    EXPECT_EQ(form.children[0].name, "Edit1");
    EXPECT_EQ(form.children[0].className, "TEdit");
    EXPECT_EQ(form.children[0].line, 3);
    EXPECT_EQ(PropertyOf(form.children[0], "Left").line, 4);
    ASSERT_EQ(form.children[1].children.size(), 1u);
    EXPECT_EQ(form.children[1].children[0].name, "Inner");
    EXPECT_TRUE(form.children[1].children[0].properties.empty());
}

// One property for each form a value can take, with the edge of each: the smallest and largest
// 64-bit integers, an empty set and an empty string list. The description also ends at "end"
// without a newline, which must be accepted.
TEST(FormDescription, ReadsEachKindOfValue) {
    const FormObject form = ParseFormDescription(
        "object F: TF\n"
        "  Font.Height = -13\n"
        "  Width = 465\n"
        "  Big = 9223372036854775807\n"
        "  Small = -9223372036854775808\n"
        "  Position = poScreenCenter\n"
        "  Scaled = False\n"
        "  Anchors = [akLeft, akBottom]\n"
        "  BorderIcons = []\n"
        "  Items.Strings = (\n"
        "    'BAK'\n"
        "    '~*')\n"
        "  Lines = ()\n"
        "end");
    // Checks the kind before handing back the number, since number says nothing useful for a value
    // of another kind. The name is streamed so that a failure tells which property was wrong.
    const auto integer = [&](const char* name) {
        const FormProperty& p = PropertyOf(form, name);
        EXPECT_EQ(p.value.kind, FormValue::Kind::Integer) << name;
        return p.value.number;
    };
    EXPECT_EQ(integer("Font.Height"), -13);
    EXPECT_EQ(integer("Width"), 465);
    EXPECT_EQ(integer("Big"), 9223372036854775807LL);
    // Written as a subtraction because C++ has no negative literals: 9223372036854775808 would be
    // read first, and it does not fit in a long long.
    EXPECT_EQ(integer("Small"), -9223372036854775807LL - 1);

    const FormProperty& position = PropertyOf(form, "Position");
    EXPECT_EQ(position.value.kind, FormValue::Kind::Identifier);
    EXPECT_EQ(position.value.text, "poScreenCenter");
    // False stays the word that was written; whoever uses the form has to give it its meaning.
    EXPECT_EQ(PropertyOf(form, "Scaled").value.text, "False");

    const FormProperty& anchors = PropertyOf(form, "Anchors");
    EXPECT_EQ(anchors.value.kind, FormValue::Kind::Set);
    // Set members keep the order in which they were written, and the commas and spaces between
    // them are dropped.
    EXPECT_EQ(anchors.value.items, (std::vector<std::string>{"akLeft", "akBottom"}));
    EXPECT_EQ(PropertyOf(form, "BorderIcons").value.kind, FormValue::Kind::Set);
    EXPECT_TRUE(PropertyOf(form, "BorderIcons").value.items.empty());

    const FormProperty& items = PropertyOf(form, "Items.Strings");
    EXPECT_EQ(items.value.kind, FormValue::Kind::StringList);
    // Strings in a list are separated by white space alone, unlike set members, and the closing
    // parenthesis may follow the last one directly.
    EXPECT_EQ(items.value.items, (std::vector<std::string>{"BAK", "~*"}));
    EXPECT_EQ(items.line, 10);
    EXPECT_EQ(PropertyOf(form, "Lines").value.kind, FormValue::Kind::StringList);
    EXPECT_TRUE(PropertyOf(form, "Lines").value.items.empty());
}

// A string value is a run of quoted parts and # character codes with nothing between them, joined
// into one UTF-8 text. Inside quotes a doubled quote stands for one, and comment marks, brackets
// and other punctuation are plain text.
TEST(FormDescription, ReadsStringsAsUtf8) {
    struct Case {
        const char* written;
        const char* text;
    };
    // Worked through: six quotes are the outer pair around two doubled ones, so the text is two
    // quotes. The codes are decimal Unicode code points, not bytes: #1055 becomes the two bytes of
    // a Cyrillic letter, and #128512, which is U+1F600, becomes the four bytes F0 9F 98 80.
    const Case cases[] = {
        {"''", ""},
        {"' Формат файла '", " Формат файла "},
        {"'it''s'", "it's"},
        {"''''''", "''"},
        {"'a'#13#10'b'", "a\r\nb"},
        {"#1055#1091#1089#1082", "Пуск"},
        {"'Идёт'#8230", "Идёт…"},
        {"#128512", "\xF0\x9F\x98\x80"},
        {"'// not a comment'", "// not a comment"},
        {"'[x] (y) = z, :'", "[x] (y) = z, :"},
    };
    for (const Case& c : cases) {
        const FormObject form = ParseFormDescription(std::string("object F: TF\n  S = ") + c.written + "\nend\n");
        const FormProperty& s = PropertyOf(form, "S");
        EXPECT_EQ(s.value.kind, FormValue::Kind::String) << c.written;
        EXPECT_EQ(s.value.text, c.text) << c.written;
    }
}

TEST(FormDescription, SkipsCommentsBlankLinesAndAByteOrderMark) {
    const FormObject form = ParseFormDescription(
        "\xEF\xBB\xBF// a window\r\n"
        "\r\n"
        "object F: TF // the form\r\n"
        "\tLeft = 1 // pixels\r\n"
        "end\r\n"
        "// done\r\n");
    EXPECT_EQ(form.line, 3);
    EXPECT_EQ(PropertyOf(form, "Left").value.number, 1);
    EXPECT_EQ(PropertyOf(form, "Left").line, 4);
}

// Every rejection must be a FormDescriptionError that carries the line both as a number and in its
// message. An exception of another type is not caught here and fails the test.
TEST(FormDescription, RejectsWhatItCannotReadAndNamesTheLine) {
    struct Case {
        const char* text;
        // The line where the reader gives up, which can come after the line that holds the
        // mistake.
        int line;
    };
    const Case cases[] = {
        {"", 1},                                                   // no object
        {"object F: TF\n  Left = 1\n", 3},                         // no end
        {"object F TF\nend\n", 1},                                 // no colon
        {"object F: TF\n  Left 1\nend\n", 2},                      // no '='
        {"object F: TF\n  Left =\nend\n", 3},                      // no value
        {"object F: TF\n  Caption = 'open\nend\n", 2},             // string left open
        {"object F: TF\n  S = 'a' 'b'\nend\n", 2},                 // two strings, no list
        {"object F: TF\n  S = #\nend\n", 2},                       // '#' without a number
        {"object F: TF\n  S = #1114112\nend\n", 2},                // past U+10FFFF
        {"object F: TF\n  S = #55296\nend\n", 2},                  // a surrogate
        {"object F: TF\n  S = #0\nend\n", 2},                      // NUL
        {"object F: TF\n  S = '\xC3'\nend\n", 2},                  // broken UTF-8
        {"object F: TF\n  S = '\xC0\xAF'\nend\n", 2},              // overlong UTF-8
        {"object F: TF\n  N = 9223372036854775808\nend\n", 2},     // too large
        {"object F: TF\n  N = -9223372036854775809\nend\n", 2},    // too small
        {"object F: TF\n  N = 12px\nend\n", 2},                    // not an integer
        {"object F: TF\n  A = [akLeft akTop]\nend\n", 2},          // set without comma
        {"object F: TF\n  A = [akLeft,]\nend\n", 2},               // set with a trailing comma
        {"object F: TF\n  A = [akLeft\nend\n", 3},                 // set not closed
        {"object F: TF\n  L = ('a'\n    1)\nend\n", 3},            // not a string in a list
        {"object F: TF\n  Left = 1\n  Left = 2\nend\n", 3},        // given twice
        {"object F: TF\n  X = end\nend\n", 2},                     // keyword as value
        {"object F: TF\n  @ = 1\nend\n", 2},                       // stray character
        {"object F: TF\n  Caption = \xD0\x90\nend\n", 2},          // text outside quotes
        {"object F: TF\nend\nobject G: TG\nend\n", 3},             // two top-level objects
        {"object F: TF\n  object E: TEdit\n  Left = 1\nend\n", 5}, // outer object not closed
    };
    for (const Case& c : cases) {
        try {
            ParseFormDescription(c.text);
            // Does not stop the loop, so one run shows every case that is wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const FormDescriptionError& error) {
            EXPECT_EQ(error.line(), c.line) << c.text << "\n" << error.what();
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the line number.
            EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error.what();
        }
    }
}

// The program's own descriptions read, with the components the windows need.
TEST(FormDescription, ReadsTheProgramsWindows) {
    struct Case {
        const char* file;
        const char* className;
        std::vector<std::string> components;
    };
    const Case cases[] = {
        {"main_window.form", "TMainForm",
         {"Label1", "Edit1", "Button1", "Label2", "Edit2", "Button2", "RadioGroup1", "Label3", "ListBox1", "Edit3",
          "Button5", "Button6", "CheckBox1", "Button4", "Button3", "SaveDialog1"}},
        {"progress_window.form", "TWaitForm", {"Animate1", "Label1", "Button1"}},
    };
    for (const Case& c : cases) {
        // Binary mode keeps the bytes as stored, so the reader itself meets any carriage returns.
        std::ifstream file(std::string(TEMBREL_RESOURCES_DIR) + "/" + c.file, std::ios::binary);
        ASSERT_TRUE(file) << c.file;
        std::stringstream text;
        text << file.rdbuf();
        const FormObject form = ParseFormDescription(text.str());
        EXPECT_EQ(form.className, c.className);
        std::vector<std::string> names;
        for (const FormObject& child : form.children) names.push_back(child.name);
        // Compares names and order together, so adding, removing or moving a component in a stored
        // window means changing the list above too. Only direct children of the window are
        // compared.
        EXPECT_EQ(names, c.components) << c.file;
    }
}

// The mask list the window shows at start is the one the engine and the
// command line start from.
TEST(FormDescription, MainWindowStartsWithTheDefaultMasks) {
    // Opening is not checked here: a file that cannot be read leaves the text empty, and the
    // reader throws on empty text.
    std::ifstream file(std::string(TEMBREL_RESOURCES_DIR) + "/main_window.form", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const FormObject form = ParseFormDescription(text.str());
    // Stays empty when the list box or its strings are not found, so a renamed component shows up
    // as a mismatch below.
    std::vector<std::string> shown;
    for (const FormObject& child : form.children)
        if (child.name == "ListBox1")
            for (const FormProperty& property : child.properties)
                if (property.name == "Items.Strings") shown = property.value.items;
    EXPECT_EQ(shown, std::vector<std::string>(std::begin(kDefaultMasks), std::end(kDefaultMasks)));
}

}  // namespace
