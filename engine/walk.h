#pragma once
// The recursive directory walk: one entry per step, the entry's lines written
// at once, the message pump run after every entry. Memory is bounded by the
// tree's depth: one search record per open directory and one path buffer.
#include "listing_forms.h"
#include "window_ops.h"
#include "platform/files.h"

#include <cstdio>

class DirectoryWalk {
public:
    // root is the directory to list, ending with a separator.
    DirectoryWalk(std::FILE* stream, WindowOps& windowOps, const AnsiString& root);

    XmlListing& Xml() { return xml_; }
    TextListing& Text() { return text_; }

    // The walk steps. Each lists the directory the walk is in (the root, or
    // the subdirectory a step has entered), reads one entry into rec (owned
    // by the caller), writes its lines, and returns true when it read an
    // entry; a directory is listed by one first step and next steps until one
    // returns false. n is the text form's indentation of the entries.
    bool XmlFirstEntry(TSearchRec& rec);
    bool XmlNextEntry(TSearchRec& rec);
    bool TextFirstEntry(TSearchRec& rec, int n);
    bool TextNextEntry(TSearchRec& rec, int n);

private:
    template <class Form>
    bool Step(Form& form, bool first, TSearchRec& rec, int n);

    std::FILE* stream_;
    WindowOps& windowOps_;
    XmlListing xml_;
    TextListing text_;
    AnsiString path_;  // the directory being listed; grows and shrinks with the recursion
};
