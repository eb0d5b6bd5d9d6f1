#pragma once
// A translators' catalogue compiled into the program: each English text of
// the window with its translation. cmake/ZorvCatalogue.cmake makes the
// tables at build time from the PO files beside this header, so nothing a
// cashier can write decides what the window says.

#include <span>

namespace Zorv::App {

struct CatalogueEntry {
    const char* english;     // the msgid
    const char* translated;  // the msgstr, UTF-8
};

// sk.po's translated entries; those left empty or fuzzy are not here.
std::span<const CatalogueEntry> slovakCatalogue();

}  // namespace Zorv::App
