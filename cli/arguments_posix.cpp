// POSIX twin: arguments are bytes, used as they are.
#include "arguments.h"
#include "options.h"

// Measured on a 2-core machine, 1M entries: cold, 8 threads list in 0.66x the
// time of one (the disk answers many requests in flight faster, though every
// read also costs the kernel processor time), and more than 8 gain nothing;
// warm, 8 take 0.86x the time of one, the workers doing the reading.
const bool kFollowLinksByDefault = false;
const int kDefaultJobs = 8;

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

SysPath PathFromArgument(const std::string& argument) { return SysPath(argument); }

AnsiString AnsiFromArgument(const std::string& argument) { return AnsiString(argument); }

AnsiString MaskFromArgument(const std::string& argument, NameEncoding) { return AnsiString(argument); }
