#pragma once
// The three standard streams, made safe to use whatever the program was
// started with.

// Which standard streams the program was started without.
struct MissingStreams {
    bool output = false;  // standard output: a listing sent there would be lost
};

// Opens each of standard input, output and error that is not open on the
// null device, and says which were missing. Called before the program opens
// any file: otherwise the first file it opens (the listing) would take the
// lowest free descriptor, 0, 1 or 2, and messages meant for standard error
// would land in the listing.
MissingStreams OpenMissingStandardStreams();
