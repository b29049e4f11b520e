#pragma once
// Feeds a form what a walk would tell it, without a walk: for the cases a
// real tree cannot give on every system (names a file system refuses,
// digests nobody made), and to see a form's bytes alone.
#include "engine/listing_formats.h"

#include <string>
#include <vector>

struct FormStep {
    enum Kind { kEnter, kFile, kLeave } kind;
    std::string name;
    // A file's digests; null for none asked for.
    const FileDigests* digests = nullptr;
    // A directory listed but not entered, and why.
    const char* notEntered = nullptr;
};

// Everything the form writes for the steps, from Begin to End.
std::string WriteWithForm(const ListingFormat& format, const std::vector<FormStep>& steps);
