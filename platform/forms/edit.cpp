/*
 * Reads and writes the field's text through its window in UTF-16, converting to ANSI only in Text.
 */
#include "edit.h"

#include "property_reader.h"
#include "platform/text/wide_text.h"

AnsiString TEdit::Text() const { return AnsiFromWide(WideText()); }

std::wstring TEdit::WideText() const {
    const int length = GetWindowTextLengthW(Handle());
    // One extra for the null GetWindowTextW writes: "abc" takes a buffer of 4, then is cut to the
    // 3 characters copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(Handle(), text.data(), length + 1)));
    return text;
}

void TEdit::SetWideText(const std::wstring& text) { SetWindowTextW(Handle(), text.c_str()); }

bool TEdit::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Text")) initialText_ = reader.Text();
    else if (!ReadFrameProperty(reader)) return TWinControl::ReadProperty(reader);
    return true;
}
