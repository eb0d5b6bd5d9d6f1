#include "config/Config.h"

#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "config/HexBytes.h"
#include "config/MyIni.h"
#include "platform/TextCodec.h"
#include "util/HostAddress.h"

#ifndef ZORV_DEFAULT_CFG_PASS
#define ZORV_DEFAULT_CFG_PASS ""
#endif

namespace Zorv {

namespace {

constexpr std::uint8_t kFallbackBarcode[4] = {0x02, 0x00, 0x32, 0x03};
constexpr const char* kFallbackBarcodeText = "0x02,0x00,0x32,0x03";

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
    // The values a number may take; any other is treated as one that does
    // not read. Bool fields take 0 and 1.
    std::int32_t least = std::numeric_limits<std::int32_t>::min();
    std::int32_t most = std::numeric_limits<std::int32_t>::max();
};

constexpr std::int32_t kInt16Least = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kInt16Most = std::numeric_limits<std::int16_t>::max();

// In the order load reads them and save writes them.
const Key kKeys[] = {
    {"GENERAL", "devNum", &Config::devNum, nullptr, 1, true, kInt16Least, kInt16Most},
    {"GENERAL", "rowNum", &Config::rowNum, nullptr, 0, true, kInt16Least, kInt16Most},
    {"TCP", "host", &Config::host, "127.0.0.1:30000", 0, true},
    {"TCP", "connTimeout", &Config::connTimeout, nullptr, 15000, true, 1, Config::kMaxWaitMs},
    {"TCP", "readTimeout", &Config::readTimeout, nullptr, 15000, true, 1, Config::kMaxWaitMs},
    {"TCP", "localhost", &Config::localhost, nullptr, 1, true},
    // Read only: the password is never written by this program.
    {"GENERAL", "cfgPass", &Config::cfgPass, ZORV_DEFAULT_CFG_PASS, 0, false},
    {"COM", "port", &Config::port, "", 0, true},
    {"COM", "baud", &Config::baud, nullptr, 115200, true, 0},
    {"GENERAL", "printerType", &Config::printerType, nullptr, 0, true},
    {"USER", "payer", &Config::payer, nullptr, 1, true},
    {"GENERAL", "configured", &Config::configured, nullptr, 0, true},
    {"PPEKK", "startupDelay", &Config::startupDelay, nullptr, 5000, true, 0, Config::kMaxWaitMs},
    {"GENERAL", "graphicHeader", &Config::graphicHeader, nullptr, 0, true, kInt16Least, kInt16Most},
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

// A value from the file as a line of the journal may show it: Windows-1250
// read as such, control bytes as \xNN, at most kShownBytes of it.
std::string shown(const std::string& value) {
    constexpr std::size_t kShownBytes = 64;
    const std::string utf8 = Platform::cp1250ToUtf8(value.substr(0, kShownBytes));
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (value.size() > kShownBytes) out += " (" + std::to_string(value.size()) + " bytes, cut)";
    return out;
}


// Fills the key's field from the file. A value that is there but cannot be
// used gets the default and is told in `notes`; true then.
bool loadKey(Config& c, const MyIni& ini, const Key& k, std::vector<std::string>& notes) {
    const std::optional<std::string> stored = ini.find(k.section, k.name);
    std::string why;
    const auto number = [&]() -> std::int32_t {
        if (!stored) return k.number;
        const std::optional<std::int32_t> n = MyIni::toInt32(*stored);
        if (n && *n >= k.least && *n <= k.most) return *n;
        why = n ? "is not from " + std::to_string(k.least) + " to " + std::to_string(k.most) : "is not a number";
        return k.number;
    };
    std::visit(Overloaded{
                   [&](std::string Config::*f) { c.*f = stored ? *stored : std::string(k.text); },
                   [&](bool Config::*f) {
                       const std::optional<std::int32_t> n = stored ? MyIni::toInt32(*stored) : std::nullopt;
                       if (stored && !(n && (*n == 0 || *n == 1))) why = "is neither 0 nor 1";
                       c.*f = why.empty() && stored ? *n == 1 : k.number != 0;
                   },
                   [&](std::int16_t Config::*f) { c.*f = static_cast<std::int16_t>(number()); },
                   [&](std::uint32_t Config::*f) { c.*f = static_cast<std::uint32_t>(number()); },
                   [&](std::int32_t Config::*f) { c.*f = number(); },
                   [&](std::array<std::int32_t, 4> Config::*f) {
                       const std::vector<std::uint8_t> bytes = parseHexByteList(stored ? *stored : k.text);
                       if (stored && bytes.size() != 4) why = "is not four bytes";
                       const std::uint8_t* use = bytes.size() == 4 ? bytes.data() : kFallbackBarcode;
                       for (std::size_t i = 0; i < 4; ++i) (c.*f)[i] = static_cast<std::int8_t>(use[i]);
                   },
               },
               k.field);
    if (why.empty()) return false;
    const bool list = std::holds_alternative<std::array<std::int32_t, 4> Config::*>(k.field);
    notes.push_back(std::string("zorvcfg.ini: [") + k.section + "] " + k.name + " " + shown(*stored) + " " + why +
                    ": the default " + (list ? kFallbackBarcodeText : std::to_string(k.number)) + " is used");
    return true;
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

std::string Config::filePath() const { return filePathIn(folder()); }

std::string Config::filePathIn(const std::string& folder) {
    return Platform::pathInFolder(folder.empty() ? Platform::exeFolder() : folder, "zorvcfg.ini");
}

void Config::load() {
    if (loaded) return;
    MyIni ini(filePath());
    for (const Key& k : kKeys) {
        // A value that could not be used is replaced in the file at once,
        // so that the interface library, which reads the file too, never
        // sees it either.
        if (loadKey(*this, ini, k, loadNotes) && k.saved) saveKey(*this, ini, k);
    }
    if (const std::string problem = hostAddressProblem(host); !problem.empty()) {
        hostRefusal = filePath() + ": [TCP] host " + shown(host) + " is refused: " + problem;
        loadNotes.push_back(hostRefusal);
    }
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
