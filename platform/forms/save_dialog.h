#pragma once
// TSaveDialog: the system's common dialog for naming a file to write. It
// remembers the file name and the filter that the user chose last, and opens
// with them the next time.
#include "component.h"

#include <string>

class TSaveDialog : public TComponent {
public:
    // Shows the dialog, modal to every window of the program. True when the
    // user chose a file; FileName then holds it.
    bool Execute();
    // The system's real name (UTF-16), so it names exactly the file chosen.
    const std::wstring& FileName() const { return fileName_; }

    bool ReadProperty(const PropertyReader& reader) override;

private:
    std::wstring title_;
    std::wstring filter_;  // description|pattern|description|pattern...
    std::wstring defaultExt_;
    std::wstring fileName_;
    unsigned long filterIndex_ = 1;
};
