/*
 * Converts one parsed property to the type a control asks for. Each reading method checks the
 * value's kind first, then its content, and reports a mismatch through Fail, which adds the
 * description, line and property name. The reader holds only references, so the property, the name
 * and the lookup must outlive it.
 */
#include "property_reader.h"

#include "platform/text/exception.h"
#include "platform/text/wide_text.h"

#include <climits>

namespace {

bool IsOneOf(const std::string& value, std::initializer_list<const char*> choices) {
    for (const char* choice : choices) {
        if (value == choice) return true;
    }
    return false;
}

}  // namespace

void PropertyReader::Fail(const std::string& message) const {
    throw Exception(where_ + " description, line " + std::to_string(property_.line) + ": " + property_.name + ": " +
                    message);
}

void PropertyReader::ExpectKind(FormValue::Kind kind, const char* what) const {
    if (property_.value.kind != kind) Fail(std::string("expected ") + what);
}

int PropertyReader::Integer() const {
    ExpectKind(FormValue::Kind::Integer, "an integer");
    // The parser accepts 64-bit numbers, so 3000000000 gets this far and must be refused before
    // the cast.
    if (property_.value.number < INT_MIN || property_.value.number > INT_MAX) Fail("integer out of range");
    return static_cast<int>(property_.value.number);
}

// The order of the choices matters: False is position 0 and True is 1. Other spellings, "true"
// included, fail inside OneOf.
bool PropertyReader::Boolean() const { return OneOf({"False", "True"}) == 1; }

std::wstring PropertyReader::Text() const {
    ExpectKind(FormValue::Kind::String, "a string");
    return WideFromUtf8(property_.value.text);
}

std::vector<std::wstring> PropertyReader::Strings() const {
    ExpectKind(FormValue::Kind::StringList, "a list of strings");
    std::vector<std::wstring> lines;
    for (const std::string& item : property_.value.items) lines.push_back(WideFromUtf8(item));
    return lines;
}

int PropertyReader::OneOf(std::initializer_list<const char*> choices) const {
    ExpectKind(FormValue::Kind::Identifier, "a name");
    int index = 0;
    for (const char* choice : choices) {
        if (property_.value.text == choice) return index;
        ++index;
    }
    // Fail does not return, so no result is needed here.
    Fail("unsupported value '" + property_.value.text + "'");
}

std::vector<std::string> PropertyReader::SetOf(std::initializer_list<const char*> choices) const {
    ExpectKind(FormValue::Kind::Set, "a set");
    for (const std::string& member : property_.value.items) {
        // Members come back in written order with repeats kept, and an empty set passes.
        if (!IsOneOf(member, choices)) Fail("unsupported set member '" + member + "'");
    }
    return property_.value.items;
}

TNotifyEvent PropertyReader::Event() const {
    ExpectKind(FormValue::Kind::Identifier, "a handler name");
    // The lookup must itself be set, since calling an empty std::function throws something other
    // than Exception.
    TNotifyEvent handler = handlers_(property_.value.text);
    if (!handler) Fail("no published handler '" + property_.value.text + "'");
    return handler;
}
