#pragma once
// The main window's choice of form: its radio group's items are rows of the
// table of forms.
#include "engine/listing_formats.h"

// The form the radio group's index chooses: 0 XML, 1 text. Any other index
// (none chosen) gives none, and the run then writes nothing.
const ListingFormat* FormOfRadioIndex(int index);
