#pragma once
// The program's lines on standard error. Their names are in the listing's
// encoding (the ANSI code page, or UTF-8), and so are the system's reasons
// put with them.
#include "platform/text/name_encoding.h"

#include <string>

// The encoding the lines are written in; the 8-bit code page until a run
// says otherwise.
void SetErrorTextEncoding(NameEncoding encoding);
NameEncoding ErrorTextEncoding();

// The system's description of its error, in that encoding.
std::string ReasonText(int error);

// Writes the text and a line end on standard error: as the bytes it is,
// except on a Windows console, which is written in UTF-16 so that the text
// shows as it is whatever the console's code page (the OEM one, 866 for
// Russian).
void WriteErrorLine(const std::string& text);
