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
// Russian), with no character a terminal would obey or that would reorder
// the line (terminal_text.h).
void WriteErrorLine(const std::string& text);
// The same, where the line names paths: consoleUtf8 is the line in UTF-8
// with the paths as the system names them, every character whole (a name
// the 8-bit code page cannot spell). A Windows console is shown that one
// (when not empty); everything else gets text, as above.
void WriteErrorLine(const std::string& text, const std::string& consoleUtf8);
