#pragma once
// JSON strings as the JSON form writes names, shared by every writer of JSON
// (the listing, the comparison of two listings), so a name reads back the
// same from each.
#include <string>

// Appends the text as a JSON string's content: valid UTF-8 kept, anything
// else U+FFFD; quotes, backslashes and every control character escaped.
// True when the text was valid UTF-8.
bool AppendJsonString(std::string& out, const std::string& text);

// Appends the bytes in base64 (with '=' padding).
void AppendBase64(std::string& out, const std::string& bytes);

// Appends `, "key": "text"` and, where the text is not valid UTF-8, its
// bytes as `"key_bytes"` in base64, so no name is lost. `first` leaves the
// ", " out.
void AppendJsonBytesField(std::string& out, const char* key, const std::string& text, bool first = false);
