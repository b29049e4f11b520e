#pragma once
// A picture of a window as it stands on the screen, frame included, saved as
// a 24-bit BMP (turned into PNG on the Linux side when needed).
#include <windows.h>

#include <string>
#include <vector>

// Has the window painted, then copies its screen area; the window must be
// shown and on top.
// Returns false when the picture could not be taken or written.
bool SaveWindowPicture(HWND window, const std::wstring& bmpPath);

// The window's pixels as they stand on the screen now, after having it
// painted: three bytes each, row after row; empty when they could not be read.
std::vector<unsigned char> ScreenPixels(HWND window);
