#pragma once
// The HTML form's fixed page around its data lines (html_form.cpp), made at
// build time from resources/listing_page.
#include <string>

// Everything before the first data line, ending with the line break that
// opens the data element.
const std::string& ListingPageHead();
// Everything after the last data line, from the data element's end tag on.
const std::string& ListingPageTail();

// Appends the text as the page's data holds it: valid UTF-8 kept, anything
// else U+FFFD; '<', '\\' and every control character (C0, DEL, C1) as \xHH,
// which the page's script turns back.
void AppendPageText(std::string& out, const std::string& text);
