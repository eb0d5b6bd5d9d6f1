#include "config/Config.h"

#include <variant>

#include "config/HexBytes.h"
#include "config/MyIni.h"

#ifndef ZORV_DEFAULT_CFG_PASS
#define ZORV_DEFAULT_CFG_PASS ""
#endif

namespace Zorv {

namespace {

constexpr std::uint8_t kFallbackBarcode[4] = {0x02, 0x00, 0x32, 0x03};

// The field a key fills; its type says how the key is read and written.
// Numbers are read as 32-bit signed integers: 16-bit fields keep the low 16
// bits, unsigned fields keep the 32 bits.
using Field = std::variant<std::string Config::*, bool Config::*, std::int16_t Config::*,
                           std::uint32_t Config::*, std::int32_t Config::*,
                           std::array<std::int32_t, 4> Config::*>;

struct Key {
    const char* section;
    const char* name;
    Field field;
    // The default when the key is absent or does not read: `text` for text
    // fields and the byte list, `number` for the others (bool: 0 or 1).
    const char* text;
    std::int32_t number;
    bool saved;
};

// In the order load reads them and save writes them.
const Key kKeys[] = {
    {"GENERAL", "devNum", &Config::devNum, nullptr, 1, true},
    {"GENERAL", "rowNum", &Config::rowNum, nullptr, 0, true},
    {"TCP", "host", &Config::host, "127.0.0.1:30000", 0, true},
    {"TCP", "connTimeout", &Config::connTimeout, nullptr, 15000, true},
    {"TCP", "readTimeout", &Config::readTimeout, nullptr, 15000, true},
    {"TCP", "localhost", &Config::localhost, nullptr, 1, true},
    // Read only: the password is never written by this program.
    {"GENERAL", "cfgPass", &Config::cfgPass, ZORV_DEFAULT_CFG_PASS, 0, false},
    {"COM", "port", &Config::port, "", 0, true},
    {"COM", "baud", &Config::baud, nullptr, 115200, true},
    {"GENERAL", "printerType", &Config::printerType, nullptr, 0, true},
    {"USER", "payer", &Config::payer, nullptr, 1, true},
    {"GENERAL", "configured", &Config::configured, nullptr, 0, true},
    {"PPEKK", "startupDelay", &Config::startupDelay, nullptr, 5000, true},
    {"GENERAL", "graphicHeader", &Config::graphicHeader, nullptr, 0, true},
    {"GENERAL", "barcodeParams", &Config::barcodeParams, "0x02,0x01,0x28,0x02", 0, true},
    // Optional: a file without it keeps its normal form.
    {"LOG", "journal", &Config::journal, nullptr, 1, false},
};

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

void loadKey(Config& c, const MyIni& ini, const Key& k) {
    std::visit(Overloaded{
                   [&](std::string Config::*f) { c.*f = ini.get(k.section, k.name, k.text); },
                   [&](bool Config::*f) { c.*f = ini.get(k.section, k.name, k.number != 0); },
                   [&](std::int16_t Config::*f) {
                       c.*f = static_cast<std::int16_t>(ini.get(k.section, k.name, k.number));
                   },
                   [&](std::uint32_t Config::*f) {
                       c.*f = static_cast<std::uint32_t>(ini.get(k.section, k.name, k.number));
                   },
                   [&](std::int32_t Config::*f) { c.*f = ini.get(k.section, k.name, k.number); },
                   [&](std::array<std::int32_t, 4> Config::*f) {
                       const std::vector<std::uint8_t> bytes =
                           parseHexByteList(ini.get(k.section, k.name, k.text));
                       const std::uint8_t* use = bytes.size() == 4 ? bytes.data() : kFallbackBarcode;
                       for (std::size_t i = 0; i < 4; ++i) (c.*f)[i] = static_cast<std::int8_t>(use[i]);
                   },
               },
               k.field);
}

void saveKey(const Config& c, MyIni& ini, const Key& k) {
    std::visit(Overloaded{
                   [&](std::array<std::int32_t, 4> Config::*f) {
                       ini.set(k.section, k.name, formatHexByteList((c.*f).data(), (c.*f).size()));
                   },
                   [&](auto f) { ini.set(k.section, k.name, c.*f); },
               },
               k.field);
}

}  // namespace

Config::Config(std::string folder) : folder_(std::move(folder)) {}

Config::~Config() { (void)save(); }

std::string Config::folder() const { return folder_.empty() ? Platform::exeFolder() : folder_; }

std::string Config::filePath() const {
    return Platform::pathInFolder(folder(), "zorvcfg.ini");
}

void Config::load() {
    if (loaded) return;
    MyIni ini(filePath());
    for (const Key& k : kKeys) loadKey(*this, ini, k);
    loaded = true;
    // The store's destruction rewrites the file in normal form.
}

bool Config::save() {
    MyIni ini(filePath());
    for (const Key& k : kKeys) {
        if (k.saved) saveKey(*this, ini, k);
    }
    const bool saved = ini.writeBack();
    if (!saved && saveFailed) saveFailed(filePath());
    return saved;
}

}  // namespace Zorv
