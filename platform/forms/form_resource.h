#pragma once
// The stored description of a form: the program's RCDATA resource named
// after the form's class.
#include <string>

std::string FormResourceText(const std::string& className);
