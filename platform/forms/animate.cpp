#include "animate.h"

#include "platform/text/exception.h"
#include "property_reader.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The shell's clip of a folder being searched.
constexpr int kFindFolderClip = 150;

// The number of frames of an AVI clip resource, from its main header; 0 when
// the resource cannot be read.
std::uint32_t ClipFrameCount(HMODULE module, int clip) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(clip), L"AVI");
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const auto* data = static_cast<const unsigned char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data == nullptr) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), SizeofResource(module, resource));
    // "avih", its size, then four 32-bit fields before dwTotalFrames.
    const std::size_t header = bytes.find("avih");
    if (header == std::string_view::npos || header + 8 + 16 + 4 > bytes.size()) return 0;
    std::uint32_t frames = 0;
    std::memcpy(&frames, data + header + 8 + 16, 4);
    return frames;
}

}  // namespace

const wchar_t* TAnimate::WindowClass() const { return ANIMATE_CLASSW; }

DWORD TAnimate::Style() const { return ACS_TRANSPARENT | ACS_TIMER; }

bool TAnimate::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("CommonAVI")) clip_ = reader.OneOf({"aviNone", "aviFindFolder"}) == 1 ? kFindFolderClip : 0;
    else if (reader.Is("Active")) active_ = reader.Boolean();
    else if (reader.Is("StartFrame")) startFrame_ = reader.Integer();
    else if (reader.Is("StopFrame")) stopFrame_ = reader.Integer();
    else return TWinControl::ReadProperty(reader);
    return true;
}

void TAnimate::HandleCreated() {
    if (clip_ == 0) return;
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (shell == nullptr ||
        SendMessageW(Handle(), ACM_OPENW, reinterpret_cast<WPARAM>(shell), reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(clip_))) == 0) {
        throw Exception("Cannot open AVI");
    }
    if (!active_) return;
    // The control counts frames from 0; -1 repeats forever. A stop frame past
    // the clip's end (a shorter clip in another system's shell) plays to the end.
    const std::uint32_t frames = ClipFrameCount(shell, clip_);
    const int stop = stopFrame_ > 0 && static_cast<std::uint32_t>(stopFrame_) <= frames ? stopFrame_ : static_cast<int>(frames);
    const WORD from = static_cast<WORD>(startFrame_ - 1);
    const WORD to = static_cast<WORD>(stop - 1);
    if (SendMessageW(Handle(), ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(from, to)) == 0) {
        throw Exception("Cannot play AVI");
    }
}
