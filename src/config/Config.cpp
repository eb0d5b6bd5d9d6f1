#include "config/Config.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "config/HexBytes.h"
#include "config/MyIni.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "util/HostAddress.h"
#include "util/Strings.h"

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
    // A text's rule: empty when the text may be used, else why not. A
    // refused text is kept (no save loses it) and told.
    std::string (*rule)(std::string_view text) = nullptr;
};

constexpr std::int32_t kInt16Least = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kInt16Most = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kAnyLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAnyMost = std::numeric_limits<std::int32_t>::max();

// In the order load reads them and save writes them.
const Key kKeys[] = {
    {"GENERAL", "devNum", &Config::devNum, nullptr, 1, true, kInt16Least, kInt16Most},
    {"GENERAL", "rowNum", &Config::rowNum, nullptr, 0, true, kInt16Least, kInt16Most},
    {"TCP", "host", &Config::host, "127.0.0.1:30000", 0, true, kAnyLeast, kAnyMost, hostAddressProblem},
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

// The keys korekta config set and the installer may set, in this order.
const std::vector<std::string> kSettableKeys = {"host",   "localhost", "startupDelay", "devNum",
                                                "rowNum", "connTimeout", "readTimeout"};

const Key* findKey(const std::string& name) {
    for (const Key& k : kKeys) {
        if (name == k.name) return &k;
    }
    return nullptr;
}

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

// A field's value, of the field's own type.
using Value = std::variant<std::string, bool, std::int16_t, std::uint32_t, std::int32_t, std::array<std::int32_t, 4>>;

// A key's value as read from its text, and why the text could not be used
// (empty when it is used, or absent).
struct Reading {
    Value value;
    std::string why;
};

// Optional sign, then decimal digits, and nothing else.
bool isWholeNumber(const std::string& text) {
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (at == text.size()) return false;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
    }
    return true;
}

// The one check of each key's value: `stored` as the key reads it, the
// default when it is absent or cannot be used. The file is read as the
// store reads numbers (leading blanks, trailing text ignored); a typed
// value (`whole`) must be the number, or 0 or 1, and nothing else.
Reading readValue(const Key& k, const std::optional<std::string>& stored, bool whole) {
    Reading r;
    const auto integer = [&]() -> std::optional<std::int32_t> {
        if (!stored || (whole && !isWholeNumber(*stored))) return std::nullopt;
        return MyIni::toInt32(*stored);
    };
    const auto number = [&]() -> std::int32_t {
        if (!stored) return k.number;
        const std::optional<std::int32_t> n = integer();
        if (n && *n >= k.least && *n <= k.most) return *n;
        r.why = n ? "is not from " + std::to_string(k.least) + " to " + std::to_string(k.most) : "is not a number";
        return k.number;
    };
    std::visit(Overloaded{
                   [&](std::string Config::*) {
                       r.value = stored ? *stored : std::string(k.text);
                       if (stored && k.rule) {
                           if (const std::string problem = k.rule(*stored); !problem.empty()) {
                               r.why = "is refused: " + problem;
                           }
                       }
                   },
                   [&](bool Config::*) {
                       const std::optional<std::int32_t> n = integer();
                       if (stored && !(n && (*n == 0 || *n == 1))) r.why = "is neither 0 nor 1";
                       r.value = r.why.empty() && stored ? *n == 1 : k.number != 0;
                   },
                   [&](std::int16_t Config::*) { r.value = static_cast<std::int16_t>(number()); },
                   [&](std::uint32_t Config::*) { r.value = static_cast<std::uint32_t>(number()); },
                   [&](std::int32_t Config::*) { r.value = number(); },
                   [&](std::array<std::int32_t, 4> Config::*) {
                       const std::vector<std::uint8_t> bytes = parseHexByteList(stored ? *stored : k.text);
                       if (stored && bytes.size() != 4) r.why = "is not four bytes";
                       const std::uint8_t* use = bytes.size() == 4 ? bytes.data() : kFallbackBarcode;
                       std::array<std::int32_t, 4> list{};
                       for (std::size_t i = 0; i < 4; ++i) list[i] = static_cast<std::int8_t>(use[i]);
                       r.value = list;
                   },
               },
               k.field);
    return r;
}

// A value as save writes it.
std::string valueText(const Value& value) {
    return std::visit(Overloaded{
                          [](const std::string& v) { return v; },
                          [](bool v) { return std::string(v ? "1" : "0"); },
                          [](std::int16_t v) { return std::to_string(v); },
                          [](std::uint32_t v) { return std::to_string(v); },
                          [](std::int32_t v) { return std::to_string(v); },
                          [](const std::array<std::int32_t, 4>& v) { return formatHexByteList(v.data(), v.size()); },
                      },
                      value);
}

Value fieldValue(const Config& c, const Key& k) {
    return std::visit([&](auto f) { return Value(c.*f); }, k.field);
}

void assign(Config& c, const Key& k, const Value& value) {
    std::visit(
        [&](auto f) {
            using T = std::remove_reference_t<decltype(c.*f)>;
            c.*f = std::get<T>(value);
        },
        k.field);
}

void saveKey(const Config& c, MyIni& ini, const Key& k) { ini.set(k.section, k.name, valueText(fieldValue(c, k))); }

// "[GENERAL] devNum".
std::string keyName(const Key& k) { return std::string("[") + k.section + "] " + k.name; }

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
        const std::optional<std::string> stored = ini.find(k.section, k.name);
        const Reading r = readValue(k, stored, false);
        assign(*this, k, r.value);
        if (r.why.empty()) continue;
        if (k.rule) {
            // Kept as it stands; told after the others.
            hostRefusal = filePath() + ": " + keyName(k) + " " + shown(*stored) + " " + r.why;
            continue;
        }
        const bool list = std::holds_alternative<std::array<std::int32_t, 4> Config::*>(k.field);
        loadNotes.push_back("zorvcfg.ini: " + keyName(k) + " " + shown(*stored) + " " + r.why + ": the default " +
                            (list ? kFallbackBarcodeText : std::to_string(k.number)) + " is used");
        // A value that could not be used is replaced in the file at once,
        // so that the interface library, which reads the file too, never
        // sees it either.
        if (k.saved) saveKey(*this, ini, k);
    }
    if (!hostRefusal.empty()) loadNotes.push_back(hostRefusal);
    loaded = true;
    // The store's destruction rewrites the file in normal form.
}

bool Config::write(const std::string& path, const std::function<void(MyIni&)>& edit) {
    MyIni ini(path);
    edit(ini);
    return ini.writeBack();
}

bool Config::save() {
    const bool saved = write(filePath(), [this](MyIni& ini) {
        for (const Key& k : kKeys) {
            if (k.saved) saveKey(*this, ini, k);
        }
    });
    if (!saved && saveFailed) saveFailed(filePath());
    return saved;
}

bool isSecretKeyName(const std::string& name) {
    const std::string lower = lowerAscii(name);
    for (const char* word : {"pass", "key", "secret", "token"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string ConfigReading::withoutSecrets(std::string text) const {
    for (const std::string& secret : secrets_) {
        for (const std::string& form : {secret, Platform::cp1250ToUtf8(secret)}) {
            if (form.size() < kMinSecretBytes) continue;
            for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at)) {
                text.replace(at, form.size(), "(secret)");
            }
        }
    }
    return text;
}

ConfigReading Config::read(const std::string& folder) {
    ConfigReading reading;
    reading.path = Config::filePathIn(folder);
    reading.fileExists = Platform::fileExists(reading.path);
    const MyIni ini = MyIni::readOnly(reading.path);
    const auto entry = [&](const std::string& section, const std::string& key, const std::string& value) {
        ConfigEntry e;
        e.section = section;
        e.key = key;
        e.secret = isSecretKeyName(key);
        e.isSet = !value.empty();
        if (e.secret) {
            if (e.isSet) reading.secrets_.push_back(value);
        } else {
            e.value = value;
        }
        return e;
    };
    for (const Key& k : kKeys) {
        const std::optional<std::string> stored = ini.find(k.section, k.name);
        const Reading r = readValue(k, stored, false);
        ConfigEntry e = entry(k.section, k.name, valueText(r.value));
        e.fromFile = stored && (r.why.empty() || k.rule);
        if (!r.why.empty()) e.refused = (e.secret ? std::string("its value") : shown(*stored)) + " " + r.why;
        reading.entries.push_back(std::move(e));
    }
    for (const auto& [section, keys] : ini.document()) {
        for (const auto& [key, value] : keys) {
            const Key* known = findKey(key);
            if (known && section == known->section) continue;
            ConfigEntry e = entry(section, key, ini.find(section, key).value_or(value));
            e.fromFile = true;
            e.known = false;
            reading.entries.push_back(std::move(e));
        }
    }
    return reading;
}

const std::vector<std::string>& Config::settableKeys() { return kSettableKeys; }

std::string Config::settingProblem(const ConfigSetting& setting) {
    const Key* k = findKey(setting.key);
    if (!k || std::find(kSettableKeys.begin(), kSettableKeys.end(), setting.key) == kSettableKeys.end()) {
        std::string keys;
        for (const std::string& name : kSettableKeys) keys += (keys.empty() ? "" : ", ") + name;
        return shown(setting.key) + " is not a key that may be set; those are " + keys;
    }
    const Reading r = readValue(*k, setting.value, true);
    return r.why.empty() ? std::string() : keyName(*k) + " " + shown(setting.value) + " " + r.why;
}

ConfigSetResult Config::setKeys(const std::string& path, const std::vector<ConfigSetting>& settings,
                                Config* record) {
    ConfigSetResult result;
    std::vector<std::pair<const Key*, Value>> values;
    for (const ConfigSetting& setting : settings) {
        std::string problem = settingProblem(setting);
        const Key* k = findKey(setting.key);
        for (const auto& [earlier, value] : values) {
            if (problem.empty() && earlier == k) problem = keyName(*k) + " is given twice";
        }
        if (!problem.empty()) {
            result.outcome = ConfigSetResult::Outcome::refused;
            result.key = setting.key;
            result.text = std::move(problem);
            return result;
        }
        values.emplace_back(k, readValue(*k, setting.value, true).value);
    }
    if (values.empty()) return result;
    const bool written = write(path, [&](MyIni& ini) {
        for (const auto& [k, value] : values) {
            ConfigEntry before;
            before.section = k->section;
            before.key = k->name;
            const std::optional<std::string> stored = ini.find(k->section, k->name);
            before.fromFile = stored.has_value();
            before.value = stored.value_or("");
            result.before.push_back(std::move(before));
            ini.set(k->section, k->name, valueText(value));
        }
    });
    if (!written) {
        result = ConfigSetResult{ConfigSetResult::Outcome::notWritten, {}, path, {}};
        return result;
    }
    if (record) {
        for (const auto& [k, value] : values) {
            assign(*record, *k, value);
            if (k->rule) record->hostRefusal.clear();
        }
    }
    return result;
}

ConfigSetResult Config::setInFile(const std::string& folder, const std::vector<ConfigSetting>& settings) {
    return setKeys(Config::filePathIn(folder), settings, nullptr);
}

ConfigSetResult Config::set(const std::vector<ConfigSetting>& settings) {
    return setKeys(filePath(), settings, this);
}

}  // namespace Zorv
