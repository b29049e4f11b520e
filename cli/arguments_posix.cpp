// POSIX twin: arguments are bytes, used as they are.
#include "arguments.h"

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

SysPath PathFromArgument(const std::string& argument) { return SysPath(argument); }

AnsiString AnsiFromArgument(const std::string& argument) { return AnsiString(argument); }

AnsiString MaskFromArgument(const std::string& argument, NameEncoding) { return AnsiString(argument); }
