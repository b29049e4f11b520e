#pragma once
// A tree big enough that listing it takes a while, so a test can act while
// the run is going. Making 200k entries under Wine takes half a minute, far
// longer than listing them, so the tree is made once in the build directory
// and kept for later test processes.
#include <string>

// The tree's directory, ending with a backslash; made on first use.
std::string BigTreeRoot();
