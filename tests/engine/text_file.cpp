#include "text_file.h"

#include "../support/temp_tree.h"

File TextFile(const std::string& text) {
    static const TempTree scratch;
    static int made = 0;
    const SysPath path = scratch.Path("text" + std::to_string(++made));
    WriteFile(path, text);
    // The scratch folder's path is plain ASCII on every system.
    return File(std::fopen(path.string().c_str(), "rb"));
}
