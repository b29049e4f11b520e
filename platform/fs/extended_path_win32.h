#pragma once
// Windows only: the form of a path that lifts the MAX_PATH limit.
#include <string>

// The path in the form that lifts the MAX_PATH limit: absolute, and behind
// \\?\ (or \\?\UNC\ for a network path). A path already in that form, or a
// device path, is kept as it is.
std::wstring ExtendedPath(const std::wstring& path);
