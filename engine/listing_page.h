#pragma once
// The HTML form's fixed page around its data lines (html_form.cpp), made at
// build time from resources/listing_page.
#include <string>

// Everything before the first data line, ending with the line break that
// opens the data element.
const std::string& ListingPageHead();
// Everything after the last data line, from the data element's end tag on.
const std::string& ListingPageTail();
