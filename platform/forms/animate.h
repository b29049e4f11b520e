#pragma once
// TAnimate: a silent clip playing in a loop ("SysAnimate32"). Only the
// system's common clips are offered, taken from the shell's library. The
// control keeps its left and top and takes the clip's frame size; the clip is
// drawn on the parent's background. It runs on timer messages, so the
// program stays on one thread.
#include "win_control.h"

class TAnimate : public TWinControl {
public:
    bool ReadProperty(const PropertyReader& reader) override;

protected:
    const wchar_t* WindowClass() const override;
    DWORD Style() const override;
    void HandleCreated() override;

private:
    int clip_ = 0;  // the shell's clip resource, 0 for none
    bool active_ = false;
    int startFrame_ = 1;  // 1-based, as the frames are counted in the description
    int stopFrame_ = 0;   // 0: the last frame
};
