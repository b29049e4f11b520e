/*
 * Runs a form over a temporary file: Begin, one call per step in the order given, End, and then
 * the file is read back as the result. Nothing here pairs a kEnter with its kLeave, so the
 * caller's steps must do that.
 */
#include "tests/support/form_driver.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so fclose gets no null when tmpfile
// fails.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string WriteWithForm(const ListingFormat& format, const std::vector<FormStep>& steps) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    if (!file) throw std::runtime_error("no temporary file");
    {
        // The inner block destroys the form before the buffer it writes through, and both before
        // the file is rewound.
        ListingBuffer out(file.get());
        const std::unique_ptr<ListingForm> form = format.make(out, ListingEncoding(format, NameEncoding::kAnsi));
        ListingRoot root;
        root.label = "root";
        root.name = "root";
        form->Begin(root);
        for (const FormStep& step : steps) {
            EntryDetails details;
            details.digests = step.digests;
            details.notEntered = step.notEntered;
            switch (step.kind) {
                case FormStep::kEnter: form->EnterDirectory(step.name, details); break;
                case FormStep::kFile: form->File(step.name, details); break;
                case FormStep::kLeave: form->LeaveDirectory(step.name); break;
            }
        }
        form->End(ListingReport());
    }
    std::rewind(file.get());
    std::string text;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) text.append(block, got);
    return text;
}
