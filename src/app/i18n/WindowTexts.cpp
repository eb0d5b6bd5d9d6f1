/*
 * Finds the window's texts by id, with English as both key and fallback: the id indexes kEnglish,
 * and the string found there is searched for among the catalogue's msgids. A changed English text
 * therefore loses its translation until the msgid is changed to match. Such a mismatch shows from
 * both sides, the text in untranslated and the stale msgid in unknownCatalogueEntries.
 */
#include "app/i18n/WindowTexts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "app/i18n/Catalogue.h"

namespace Zorv::App {

namespace {

// In the order of Tr.
constexpr std::array<std::string_view, static_cast<std::size_t>(Tr::count)> kEnglish = {
    "Connect",
    "Disconnect",
    "Get Error",
    "Fix Error",
    "Date",
    "Ip address",
    "Port",
    "Error code",
    "Ver. %s",
    "PPEKK Connected",
    "PPEKK Disconnected",
    "Disconnected",
    "Opening...",
    "Opened",
    "Closing...",
    "Closed",
    "Log",
    "Connection and commands",
    "Status",
    "Usage: korekta-bloku [--language en|sk|auto] [--system-colours] [--help]\n"
    "\n"
    "  --language L      the window's language: en (English, the default), sk\n"
    "                    (Slovak), or auto (Slovak where the user's display\n"
    "                    language is Slovak, English otherwise)\n"
    "  --system-colours  draw the window in the system's colours always, not in\n"
    "                    its own style (it does so by itself while the system\n"
    "                    asks for high contrast)\n"
    "  --help            show this text and end\n",
    "unknown argument: %s",
    "unknown language: %s (en, sk or auto)",
    "--language needs a value: en, sk or auto",
};

// English gets an empty span, so translation finds nothing and text falls back to kEnglish.
std::span<const CatalogueEntry> catalogue(Language language) {
    return language == Language::sk ? slovakCatalogue() : std::span<const CatalogueEntry>();
}

const char* translation(Tr id, std::span<const CatalogueEntry> catalogue) {
    const std::string_view english = englishText(id);
    for (const CatalogueEntry& entry : catalogue) {
        // Compares characters, not pointers, and must match exactly; the first entry wins if a
        // msgid stands twice.
        if (english == entry.english) return entry.translated;
    }
    return nullptr;
}

}  // namespace

// Tr::count or a value beyond it makes at throw std::out_of_range instead of reading past the
// table.
std::string_view englishText(Tr id) { return kEnglish.at(static_cast<std::size_t>(id)); }

std::string text(Tr id, std::span<const CatalogueEntry> catalogue) {
    const char* translated = translation(id, catalogue);
    return translated ? std::string(translated) : std::string(englishText(id));
}

std::string text(Tr id, Language language) { return text(id, catalogue(language)); }

std::string text(Tr id, Language language, std::string_view value) {
    std::string shown = text(id, language);
    // Replaces the first %s only and does not scan the value, so a %s typed in an argument stays
    // as it is. A text without the marker comes back unchanged.
    if (const auto at = shown.find("%s"); at != std::string::npos) shown.replace(at, 2, value);
    return shown;
}

std::vector<Tr> untranslated(std::span<const CatalogueEntry> catalogue) {
    std::vector<Tr> missing;
    for (std::size_t i = 0; i < kEnglish.size(); ++i) {
        // Only a null result counts as missing, so an entry translated by the same word as its
        // English is not listed.
        if (!translation(static_cast<Tr>(i), catalogue)) missing.push_back(static_cast<Tr>(i));
    }
    return missing;
}

std::vector<Tr> untranslated(Language language) {
    // English is every text's own.
    return language == Language::en ? std::vector<Tr>() : untranslated(catalogue(language));
}

std::vector<std::string> unknownCatalogueEntries(std::span<const CatalogueEntry> catalogue) {
    std::vector<std::string> unknown;
    for (const CatalogueEntry& entry : catalogue) {
        // A msgid that stands twice in the catalogue and matches no text is listed twice.
        if (std::find(kEnglish.begin(), kEnglish.end(), std::string_view(entry.english)) == kEnglish.end()) {
            unknown.emplace_back(entry.english);
        }
    }
    return unknown;
}

std::vector<std::string> unknownCatalogueEntries(Language language) {
    return unknownCatalogueEntries(catalogue(language));
}

}  // namespace Zorv::App
