#pragma once
// One property of a stored window description, read as the type its class
// expects. Every mismatch throws an Exception naming the description and line.
#include "component.h"
#include "form_description.h"

#include <initializer_list>
#include <string>
#include <vector>

// Finds a form's published handler by name; an empty result means none.
using HandlerLookup = std::function<TNotifyEvent(const std::string& name)>;

class PropertyReader {
public:
    // where names the description in messages ("TMainForm").
    PropertyReader(const FormProperty& property, const std::string& where, const HandlerLookup& handlers)
        : property_(property), where_(where), handlers_(handlers) {}

    bool Is(const char* name) const { return property_.name == name; }

    int Integer() const;
    bool Boolean() const;  // True or False
    std::wstring Text() const;
    std::vector<std::wstring> Strings() const;
    // The position of the identifier value among choices.
    int OneOf(std::initializer_list<const char*> choices) const;
    // The identifiers of a set value, each one of choices.
    std::vector<std::string> SetOf(std::initializer_list<const char*> choices) const;
    // The published handler the identifier value names.
    TNotifyEvent Event() const;

    [[noreturn]] void Fail(const std::string& message) const;

private:
    void ExpectKind(FormValue::Kind kind, const char* what) const;

    const FormProperty& property_;
    const std::string& where_;
    const HandlerLookup& handlers_;
};
