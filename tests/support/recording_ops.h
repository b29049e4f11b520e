#pragma once
// Window operations that record what the run asked of them. A test can hook
// the pump to act "during" the walk, as a user clicking would.
#include "engine/window_ops.h"

#include <functional>
#include <string>
#include <vector>

class RecordingOps : public WindowOps {
public:
    void ShowProgress() override { calls.push_back("show"); }
    void SetCommandsEnabled(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    void CloseProgress() override { calls.push_back("close"); }
    void PumpMessages(const AnsiString& directory) override {
        ++pumps;
        if (onPump) onPump(directory);
    }
    void ProblemFound(const Problem& problem) override { unreadable.push_back(problem); }
    void WaitingForContent(const AnsiString&) override {
        if (onWaitingForContent) onWaitingForContent();
    }

    std::vector<std::string> calls;
    int pumps = 0;
    std::function<void(const AnsiString&)> onPump;
    std::vector<Problem> unreadable;
    std::function<void()> onWaitingForContent;
};
