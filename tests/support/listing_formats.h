#pragma once
// The rows of the table of forms the tests name.
#include "engine/listing.h"

inline const ListingFormat* const kXmlFormat = FindListingFormat("xml");
inline const ListingFormat* const kTextFormat = FindListingFormat("text");
inline const ListingFormat* const kJsonFormat = FindListingFormat("json");
inline const ListingFormat* const kHtmlFormat = FindListingFormat("html");
inline const ListingFormat* const kSha256sumFormat = FindListingFormat("sha256sum");
inline const ListingFormat* const kXxh128sumFormat = FindListingFormat("xxh128sum");
