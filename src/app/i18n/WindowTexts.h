#pragma once
// Every text of the window program's own, by a name, in the language the
// desk chose: captions, labels, status-bar texts, the log's own lines, the
// names a screen reader is told, and the command line's help and refusals.
// English is the described window, byte for byte, and each text's English
// is its msgid in the translators' catalogues (sk.po beside this header).
// A text a catalogue lacks shows in English; untranslated() names those.
//
// Not here, the same in every language: the window's caption (the
// program's name, see form1Spec), the Slovak message boxes and hint that
// Unit1.h holds, every error's text and the PPEKK's code texts.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/Catalogue.h"
#include "app/i18n/Language.h"

namespace Zorv::App {

enum class Tr {
    // Buttons.
    connect,
    disconnect,
    getError,
    fixError,
    date,
    // Labels above the edits.
    ipAddress,
    port,
    errorCode,
    // Status bar: the version ("%s" is the number), the connection.
    version,
    statusConnected,
    statusDisconnected,
    disconnected,
    // The log's own lines.
    opening,
    opened,
    closing,
    closed,
    // What a screen reader calls the controls that show no caption.
    logName,
    panelName,
    statusBarName,
    // The command line: --help, and why arguments were refused ("%s":
    // the argument).
    usage,
    unknownArgument,
    unknownLanguage,
    languageWithoutValue,
    count  // not a text
};

// `id`'s English: its msgid.
std::string_view englishText(Tr id);
// `id` in `language`; in English where the language has no translation.
std::string text(Tr id, Language language);
// The same with the text's one "%s" replaced by `value`.
std::string text(Tr id, Language language, std::string_view value);

// The window's texts that `language` lacks, shown in English instead.
std::vector<Tr> untranslated(Language language);
// The msgids of `language`'s catalogue that are none of the window's
// texts (left over from a text since changed).
std::vector<std::string> unknownCatalogueEntries(Language language);

// The same three from `catalogue` (English when it is empty).
std::string text(Tr id, std::span<const CatalogueEntry> catalogue);
std::vector<Tr> untranslated(std::span<const CatalogueEntry> catalogue);
std::vector<std::string> unknownCatalogueEntries(std::span<const CatalogueEntry> catalogue);

}  // namespace Zorv::App
