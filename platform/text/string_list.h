#pragma once
// TStrings: an ordered list of strings. The engine reads the exclusion masks
// through this interface; the main window's list box provides the real lines,
// TStringList is the plain in-memory list used by the command line and tests.
#include "ansi_string.h"

#include <vector>

class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual const AnsiString& Get(int index) const = 0;
    virtual void Add(const AnsiString& line) = 0;
    virtual void Delete(int index) = 0;

    const AnsiString& operator[](int index) const { return Get(index); }
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(std::initializer_list<AnsiString> lines) : lines_(lines) {}

    int Count() const override { return static_cast<int>(lines_.size()); }
    const AnsiString& Get(int index) const override { return lines_.at(static_cast<std::size_t>(index)); }
    void Add(const AnsiString& line) override { lines_.push_back(line); }
    void Delete(int index) override { lines_.erase(lines_.begin() + index); }

private:
    std::vector<AnsiString> lines_;
};
