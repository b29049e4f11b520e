#include "window_capture.h"

#include <cstdio>

namespace {

struct Picture {
    BITMAPINFOHEADER header{};
    std::vector<unsigned char> pixels;
};

bool Capture(HWND window, Picture& picture) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;

    // Painted now, through the owner's own message handling: another process
    // has no other way to know that the window is fully drawn.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

    // From the screen rather than PrintWindow: the window belongs to another
    // process, and a device context cannot be handed across.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
    SelectObject(memory, previous);

    BITMAPINFOHEADER& header = picture.header;
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, as BMP files are
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    picture.pixels.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
    const bool read = copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), picture.pixels.data(),
                                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return read;
}

}  // namespace

std::vector<unsigned char> ScreenPixels(HWND window) {
    Picture picture;
    if (!Capture(window, picture)) return {};
    // Without the padding that ends each row of the bitmap.
    const size_t rowBytes = static_cast<size_t>(picture.header.biWidth) * 3;
    const size_t paddedRowBytes = (rowBytes + 3) & ~size_t{3};
    std::vector<unsigned char> pixels;
    for (size_t row = 0; row < static_cast<size_t>(picture.header.biHeight); ++row) {
        const auto start = picture.pixels.begin() + static_cast<std::ptrdiff_t>(row * paddedRowBytes);
        pixels.insert(pixels.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return pixels;
}

bool SaveWindowPicture(HWND window, const std::wstring& bmpPath) {
    Picture picture;
    if (!Capture(window, picture)) return false;
    const BITMAPINFOHEADER& header = picture.header;
    const std::vector<unsigned char>& pixels = picture.pixels;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(bmpPath.c_str(), L"wb");
    if (!out) return false;
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return std::fclose(out) == 0 && written;
}
