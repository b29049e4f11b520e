#pragma once
// The command line's words as the system gives them, and what they become.
// Each argument is kept exactly: POSIX arguments are bytes and stay so;
// Windows arguments are read in UTF-16 and carried as WTF-8, the UTF-8 form
// that also holds unpaired surrogates, so a path argument reaches the file
// system unchanged whatever the ANSI code page.
#include "platform/text/ansi_string.h"
#include "platform/fs/sys_path.h"
#include "platform/text/name_encoding.h"

#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// An argument as the path it names.
SysPath PathFromArgument(const std::string& argument);

// An argument in the 8-bit code page: messages are written in it.
AnsiString AnsiFromArgument(const std::string& argument);

// A mask argument in the listing's encoding, in which the mask test compares
// it with the extension.
AnsiString MaskFromArgument(const std::string& argument, NameEncoding encoding);
