/*
 * Looks up the text of a PPEKK error code and hands it out in Windows-1250. The table is written
 * in UTF-8 and converted as a whole on the first call with a code in range; later calls only index
 * the converted copy. Position carries the meaning: the text of code n stands in row n - 1, so a
 * row inserted or removed in the middle shifts the codes after it.
 */
#include "errors/Errors.h"

#include <array>
#include <cstddef>
#include <string>

#include "platform/TextCodec.h"

namespace Zorv {

namespace {

// Sizes both the source table and the converted one, and bounds the lookup. A table with more rows
// would not compile, but one with fewer would end in null pointers that the conversion would then
// be given.
constexpr std::size_t kCodeCount = 53;

// The PPEKK's own texts for its error codes 1 to 53, as readable UTF-8.
constexpr const char* kPpekCodeTexts[kCodeCount] = {
    "už je vytvorená inštancia s inou databázou",  // 1
    "nepodarilo sa inicializovať databázu",  // 2
    "nepodarilo sa inicializovať CHDÚ",  // 3
    "nepodarilo sa inicializovať tlačiareň",  // 4
    "pokus o spracovanie nepodporovanej správy",  // 5
    "komunikácia s PPEKK pre iné UUID (pokus o hacknutie systému)",  // 6
    "nedá sa pripojiť k CHDÚ",  // 7
    "v CHDÚ sa nenašli dáta",  // 8
    "v CHDÚ sú údaje v zlom tvare",  // 9
    "CHDÚ nie je konfigurované",  // 10
    "chyba pri práci s databázou",  // 11
    "nedá sa šifrovať práca s databázou",  // 12
    "chyba pri generovaní tlače",  // 13
    "chyba dĺžky parametra",  // 14
    "nastavovací parameter neexistuje, alebo je jeho hodnota zlá",  // 15
    "nepodporovaná sekvencia",  // 16
    "neplatná sadzba DPH",  // 17
    "zle vypočítané hodnoty DPH pre doklad",  // 18
    "chyba v komunikačnom module na SFS",  // 19
    "SFS vrátilo chybu odoslanej správy",  // 20
    "chyba pri práci s CFG",  // 21
    "nie sú nahraté autentifikačné údaje",  // 22
    "tlačiareň nie je pripravená",  // 23
    "interná chyba pri spracovaní aplikácie",  // 24
    "zle zadané množstvo",  // 25
    "zle zadaná jednotková cena",  // 26
    "zle zadaná cena za položku",  // 27
    "zlé identifikačné údaje",  // 28
    "zlé autentifikačné heslo",  // 29
    "je viac rovnakých kategórií DPH pre jednu sadzbu",  // 30
    "údaje na CHDÚ a PPEKK sú rôzne",  // 31
    "zlý formát autnetifikačných údajov",  // 32
    "neplatný certifikát autentifikačných údajov",  // 33
    "DIČ, DKP nesedia pre toto CHDÚ",  // 34
    "zlý formát identifikačných údajov",  // 35
    "DIČ, DKP nesedia pre toto CHDÚ",  // 36
    "chyba pri párovaní opravovanej a pokazenej transackcie",  // 37
    "zlé použitie JÚP",  // 38
    "nepodarilo sa vygenerovať swid",  // 39
    "zabudnuté",  // 40
    "CHDÚ bolo odpojené počas normálneho režimu komunikácie",  // 41
    "pokus o synchronizáciu medzi PPEKK a CHDÚ, keď to nie je možné",  // 42
    "chyba komunikácie s CHDÚ",  // 43
    "CHDÚ prekročilo timeout na vykonanie operácie",  // 44
    "chyba upgrade CHDÚ",  // 45
    "PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad",  // 46
    "požíva sa dátum vytvorenia dokladu skorší ako je povolené",  // 47
    "parameter k oprave zápisu je nesprávny",  // 48
    "zlý inicializačný string",  // 49
    "je vyžadovaná aspoň jedna položka",  // 50
    "chyba časového pásma",  // 51
    "niektorý z parametrov príkazu je nesprávny",  // 52
    "chyba ukladania config súboru, bol vykonaný rollback",  // 53
};

// Plain ASCII, so its bytes are the same in Windows-1250 and UTF-8 and it can be returned without
// conversion.
constexpr const char* kNoMessage = "There is no message defined for given code";

}  // namespace

const char* ppekCodeText(std::int32_t code) {
    // Must come before the index is formed: code 0 would give -1, which as a std::size_t is a huge
    // index. Codes 0 and 54 both get the fallback.
    if (code < 1 || code > static_cast<std::int32_t>(kCodeCount)) return kNoMessage;
    // In Windows-1250, as every text of the wrapper layer; made on the first call.
    static const std::array<std::string, kCodeCount> texts = [] {
        std::array<std::string, kCodeCount> made;
        // The language runs this initializer once even when several threads make the first call.
        // If a conversion throws, nothing is kept and the next call starts again.
        for (std::size_t i = 0; i < kCodeCount; ++i) made[i] = Platform::utf8ToCp1250(kPpekCodeTexts[i]);
        return made;
    }();
    // Code 17 reads texts[16]. The array is not changed once made, so the pointer stays valid
    // until the program's statics are destroyed, and the caller must not free it.
    return texts[static_cast<std::size_t>(code - 1)].c_str();
}

}  // namespace Zorv
