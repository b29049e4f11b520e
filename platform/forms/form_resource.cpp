/*
 * Copies the bytes of an RCDATA resource, looked up by class name in the running program's module,
 * into a string without converting them.
 */
#include "form_resource.h"

#include "platform/text/exception.h"
#include "platform/text/wide_text.h"

#include <windows.h>

std::string FormResourceText(const std::string& className) {
    HMODULE module = GetModuleHandleW(nullptr);
    const std::wstring name = WideFromAnsi(className);
    HRSRC resource = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) throw Exception("Resource " + className + " not found");
    // The size is asked for because resource data need not end in a zero.
    return std::string(static_cast<const char*>(data), SizeofResource(module, resource));
}
