#include "errors/Errors.h"

namespace Zorv {

namespace {

// Windows-1250 bytes; each entry shows its readable text above it.
constexpr const char* kPpekCodeTexts[53] = {
    // 1: už je vytvorená inštancia s inou databázou
    "u\x9E je vytvoren\xE1 in\x9Atancia s inou datab\xE1zou",
    // 2: nepodarilo sa inicializovať databázu
    "nepodarilo sa inicializova\x9D datab\xE1zu",
    // 3: nepodarilo sa inicializovať CHDÚ
    "nepodarilo sa inicializova\x9D CHD\xDA",
    // 4: nepodarilo sa inicializovať tlačiareň
    "nepodarilo sa inicializova\x9D tla\xE8iare\xF2",
    // 5: pokus o spracovanie nepodporovanej správy
    "pokus o spracovanie nepodporovanej spr\xE1vy",
    // 6: komunikácia s PPEKK pre iné UUID (pokus o hacknutie systému)
    "komunik\xE1" "cia s PPEKK pre in\xE9 UUID (pokus o hacknutie syst\xE9mu)",
    // 7: nedá sa pripojiť k CHDÚ
    "ned\xE1 sa pripoji\x9D k CHD\xDA",
    // 8: v CHDÚ sa nenašli dáta
    "v CHD\xDA sa nena\x9Ali d\xE1ta",
    // 9: v CHDÚ sú údaje v zlom tvare
    "v CHD\xDA s\xFA \xFA" "daje v zlom tvare",
    // 10: CHDÚ nie je konfigurované
    "CHD\xDA nie je konfigurovan\xE9",
    // 11: chyba pri práci s databázou
    "chyba pri pr\xE1" "ci s datab\xE1zou",
    // 12: nedá sa šifrovať práca s databázou
    "ned\xE1 sa \x9Aifrova\x9D pr\xE1" "ca s datab\xE1zou",
    // 13: chyba pri generovaní tlače
    "chyba pri generovan\xED tla\xE8" "e",
    // 14: chyba dĺžky parametra
    "chyba d\xE5\x9Eky parametra",
    // 15: nastavovací parameter neexistuje, alebo je jeho hodnota zlá
    "nastavovac\xED parameter neexistuje, alebo je jeho hodnota zl\xE1",
    // 16: nepodporovaná sekvencia
    "nepodporovan\xE1 sekvencia",
    // 17: neplatná sadzba DPH
    "neplatn\xE1 sadzba DPH",
    // 18: zle vypočítané hodnoty DPH pre doklad
    "zle vypo\xE8\xEDtan\xE9 hodnoty DPH pre doklad",
    // 19: chyba v komunikačnom module na SFS
    "chyba v komunika\xE8nom module na SFS",
    // 20: SFS vrátilo chybu odoslanej správy
    "SFS vr\xE1tilo chybu odoslanej spr\xE1vy",
    // 21: chyba pri práci s CFG
    "chyba pri pr\xE1" "ci s CFG",
    // 22: nie sú nahraté autentifikačné údaje
    "nie s\xFA nahrat\xE9 autentifika\xE8n\xE9 \xFA" "daje",
    // 23: tlačiareň nie je pripravená
    "tla\xE8iare\xF2 nie je pripraven\xE1",
    // 24: interná chyba pri spracovaní aplikácie
    "intern\xE1 chyba pri spracovan\xED aplik\xE1" "cie",
    // 25: zle zadané množstvo
    "zle zadan\xE9 mno\x9Estvo",
    // 26: zle zadaná jednotková cena
    "zle zadan\xE1 jednotkov\xE1 cena",
    // 27: zle zadaná cena za položku
    "zle zadan\xE1 cena za polo\x9Eku",
    // 28: zlé identifikačné údaje
    "zl\xE9 identifika\xE8n\xE9 \xFA" "daje",
    // 29: zlé autentifikačné heslo
    "zl\xE9 autentifika\xE8n\xE9 heslo",
    // 30: je viac rovnakých kategórií DPH pre jednu sadzbu
    "je viac rovnak\xFD" "ch kateg\xF3ri\xED DPH pre jednu sadzbu",
    // 31: údaje na CHDÚ a PPEKK sú rôzne
    "\xFA" "daje na CHD\xDA a PPEKK s\xFA r\xF4zne",
    // 32: zlý formát autnetifikačných údajov
    "zl\xFD form\xE1t autnetifika\xE8n\xFD" "ch \xFA" "dajov",
    // 33: neplatný certifikát autentifikačných údajov
    "neplatn\xFD certifik\xE1t autentifika\xE8n\xFD" "ch \xFA" "dajov",
    // 34: DIČ, DKP nesedia pre toto CHDÚ
    "DI\xC8, DKP nesedia pre toto CHD\xDA",
    // 35: zlý formát identifikačných údajov
    "zl\xFD form\xE1t identifika\xE8n\xFD" "ch \xFA" "dajov",
    // 36: DIČ, DKP nesedia pre toto CHDÚ
    "DI\xC8, DKP nesedia pre toto CHD\xDA",
    // 37: chyba pri párovaní opravovanej a pokazenej transackcie
    "chyba pri p\xE1rovan\xED opravovanej a pokazenej transackcie",
    // 38: zlé použitie JÚP
    "zl\xE9 pou\x9Eitie J\xDAP",
    // 39: nepodarilo sa vygenerovať swid
    "nepodarilo sa vygenerova\x9D swid",
    // 40: zabudnuté
    "zabudnut\xE9",
    // 41: CHDÚ bolo odpojené počas normálneho režimu komunikácie
    "CHD\xDA bolo odpojen\xE9 po\xE8" "as norm\xE1lneho re\x9Eimu komunik\xE1" "cie",
    // 42: pokus o synchronizáciu medzi PPEKK a CHDÚ, keď to nie je možné
    "pokus o synchroniz\xE1" "ciu medzi PPEKK a CHD\xDA, ke\xEF to nie je mo\x9En\xE9",
    // 43: chyba komunikácie s CHDÚ
    "chyba komunik\xE1" "cie s CHD\xDA",
    // 44: CHDÚ prekročilo timeout na vykonanie operácie
    "CHD\xDA prekro\xE8ilo timeout na vykonanie oper\xE1" "cie",
    // 45: chyba upgrade CHDÚ
    "chyba upgrade CHD\xDA",
    // 46: PPEKK nemá nič na opravenie, hoci žiadate o opravný doklad
    "PPEKK nem\xE1 ni\xE8 na opravenie, hoci \x9Eiadate o opravn\xFD doklad",
    // 47: požíva sa dátum vytvorenia dokladu skorší ako je povolené
    "po\x9E\xEDva sa d\xE1tum vytvorenia dokladu skor\x9A\xED ako je povolen\xE9",
    // 48: parameter k oprave zápisu je nesprávny
    "parameter k oprave z\xE1pisu je nespr\xE1vny",
    // 49: zlý inicializačný string
    "zl\xFD inicializa\xE8n\xFD string",
    // 50: je vyžadovaná aspoň jedna položka
    "je vy\x9E" "adovan\xE1 aspo\xF2 jedna polo\x9Eka",
    // 51: chyba časového pásma
    "chyba \xE8" "asov\xE9ho p\xE1sma",
    // 52: niektorý z parametrov príkazu je nesprávny
    "niektor\xFD z parametrov pr\xEDkazu je nespr\xE1vny",
    // 53: chyba ukladania config súboru, bol vykonaný rollback
    "chyba ukladania config s\xFA" "boru, bol vykonan\xFD rollback",
};

constexpr const char* kNoMessage = "There is no message defined for given code";

}  // namespace

const char* ppekCodeText(std::int32_t code) {
    if (code < 1 || code > 53) return kNoMessage;
    return kPpekCodeTexts[code - 1];
}

}  // namespace Zorv
