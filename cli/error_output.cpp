/*
 * Keeps one process-wide encoding for error text; SetErrorTextEncoding has to run before
 * ReasonText is asked for wording in it.
 */
#include "error_output.h"

#include "platform/fs/system_error.h"

namespace {
NameEncoding errorTextEncoding = NameEncoding::kAnsi;
}  // namespace

void SetErrorTextEncoding(NameEncoding encoding) { errorTextEncoding = encoding; }

NameEncoding ErrorTextEncoding() { return errorTextEncoding; }

std::string ReasonText(int error) {
    return errorTextEncoding == NameEncoding::kUtf8 ? SystemErrorTextUtf8(error) : SystemErrorText(error);
}
