#pragma once
// Where the build put the programs under test, as Windows paths.
#include <string>

std::wstring TembrelProgram();      // the x64 window program
std::wstring TembrelListProgram();  // the command-line lister
// The 32-bit window program, or empty when this build was not told of one.
std::wstring TembrelX86Program();
// A directory for the pictures that the tests take, created on first use.
std::wstring PictureDirectory();
