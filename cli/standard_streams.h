#pragma once
// The three standard streams, made safe to use whatever the program was
// started with.

// Opens each of standard input, output and error that is not open on the
// null device. Called first thing: otherwise the first file the program
// opens (the listing) would take the lowest free descriptor, 0, 1 or 2, and
// messages meant for standard error would land in the listing.
void OpenMissingStandardStreams();
