#pragma once
// The wrapper's settings, kept in zorvcfg.ini in the executable's folder.
// load() reads the file once and rewrites it in normal form; save() (also
// run by the destructor) writes the 14 steering and carried keys back.
// Neither throws: an unwritable folder leaves the file as it was, and
// saveFailed hears of it.
//
// Values are checked as typed ones are. A number that does not read, or
// lies outside what its field can hold or mean (a 16-bit field beyond
// -32768..32767, a negative count, a time beyond kMaxWaitMs), and a bool
// other than 0 or 1, give the default: load() says so in loadNotes and
// puts the default in the file at once. The host must pass the address
// rule of --host (util/HostAddress.h); one that does not is kept as it
// stands, so no save loses it, and hostRefusal says why it may not be
// used.
//
// Threads: one thread at a time; the fields are plain and nothing here
// locks. Processes: the window and any number of korekta runs load and
// save the same zorvcfg.ini at once. A save replaces the file whole
// (Platform::replaceFileAtomically), so each load reads one whole record
// and each save lands whole; of two saves at once the later one's record
// stands, and nothing merges them.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ExeFolder.h"

class MyIni;

namespace Zorv {

// One key of zorvcfg.ini as the programs read it, for people (korekta
// config, korekta diagnose). Names and values are Windows-1250, as the
// file's; `refused` is UTF-8, as loadNotes.
struct ConfigEntry {
    std::string section;
    std::string key;
    // The value used, as the file holds it or a save would write it; empty
    // for a secret.
    std::string value;
    // From the file; false: the default (the key is absent, or its value
    // is refused).
    bool fromFile = false;
    // Why the file's value is not used: what it held, as a journal line
    // shows it (cut, control bytes as \xNN), and why ("\"abc\" is not a
    // number"). Empty when it is used. A refused host is the file's value
    // still, and is never asked.
    std::string refused;
    // Its name says pass, key, secret or token (isSecretKeyName): its value
    // is never shown, only whether it has one.
    bool secret = false;
    bool isSet = false;
    // One of the keys the programs read; false: another key the file holds,
    // which every save keeps as it stands.
    bool known = true;
};

// zorvcfg.ini as the programs read it; nothing secret leaves it but through
// withoutSecrets().
class ConfigReading {
public:
    std::string path;
    bool fileExists = false;
    // The keys the programs read, in the order load() reads them, then every
    // other key the file holds, sorted.
    std::vector<ConfigEntry> entries;

    // `text` (UTF-8) with every secret value of at least kMinSecretBytes
    // replaced by "(secret)", for texts that should hold none but might (a
    // journal line of what an operator typed).
    std::string withoutSecrets(std::string text) const;
    static constexpr std::size_t kMinSecretBytes = 4;

private:
    friend class Config;
    std::vector<std::string> secrets_;
};

// A value for one of the keys that korekta config set and the installer
// set (Config::settableKeys()), as typed; Windows-1250.
struct ConfigSetting {
    std::string key;
    std::string value;
};

// What setting came to: nothing to say when the settings are in the file.
struct ConfigSetResult {
    enum class Outcome { set, refused, notWritten };
    Outcome outcome = Outcome::set;
    // refused: the key that was (as given); notWritten: empty.
    std::string key;
    // refused: why, naming the section and the key ("[GENERAL] devNum
    // \"5x\" is not a number"), UTF-8; notWritten: the file's path.
    std::string text;
    // set: each key as it was before, in the order given ("" when the file
    // held none; a secret's is never there).
    std::vector<ConfigEntry> before;
};

// True when a key named so holds a secret: its name holds "pass", "key",
// "secret" or "token", in any case.
bool isSecretKeyName(const std::string& name);

class Config {
public:
    // `folder` is where zorvcfg.ini lives; empty means exeFolder().
    explicit Config(std::string folder = {});
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    void load();
    // True when the file now holds the record; the destructor's save
    // ignores that.
    bool save();
    // The folder of zorvcfg.ini (and of the PPEKK folder): the one given,
    // else exeFolder(), built anew on every call.
    std::string folder() const;
    // Path of zorvcfg.ini, built anew on every call.
    std::string filePath() const;
    // Path of zorvcfg.ini in `folder` (empty: exeFolder()).
    static std::string filePathIn(const std::string& folder);

    std::string host;
    std::string cfgPass;
    std::string port;
    std::array<std::int32_t, 4> barcodeParams{};
    bool configured = false;
    bool localhost = false;
    bool payer = false;
    std::int16_t devNum = 0;
    std::int16_t rowNum = 0;
    std::int16_t graphicHeader = 0;
    std::uint32_t baud = 0;
    std::uint32_t readTimeout = 0;
    std::uint32_t connTimeout = 0;
    std::uint32_t startupDelay = 0;
    std::int32_t printerType = 0;
    // [LOG] journal: 0 turns the support journal off. Read only: written
    // back only where the file already holds it.
    bool journal = true;
    bool loaded = false;

    // The longest wait a time value (startupDelay, connTimeout,
    // readTimeout) may ask for: 2 minutes.
    static constexpr std::int32_t kMaxWaitMs = 120000;
    // One line per value load() found in the file and could not use: the
    // key, what it held (cut, control bytes shown as \xNN) and what was
    // used instead. Never cfgPass's value.
    std::vector<std::string> loadNotes;
    // Set by load() when the file's host fails the address rule: the
    // error's whole text (UTF-8), naming the file and the key. While it is
    // set, `host` must not reach the interface library (Wrapper::open()
    // refuses it); replacing the host clears it.
    std::string hostRefusal;

    // Called with filePath() when a save, the destructor's included, could
    // not write the file. Must not throw.
    std::function<void(const std::string& path)> saveFailed;

    // zorvcfg.ini in `folder` (empty: exeFolder()) as load() would read it;
    // writes nothing.
    static ConfigReading read(const std::string& folder);

    // The keys a setting may name: host, localhost, startupDelay, devNum,
    // rowNum, connTimeout, readTimeout.
    static const std::vector<std::string>& settableKeys();
    // Empty when `setting` may be set: its key is one of settableKeys() and
    // its value passes that key's check, the one load() applies to the
    // file's value, taken whole (nothing before or after a number, 0 or 1
    // for a bool). Else why, naming the key (UTF-8).
    static std::string settingProblem(const ConfigSetting& setting);
    // Sets `settings` in zorvcfg.ini in `folder` (empty: exeFolder()),
    // when every one passes settingProblem and no key is named twice; else
    // nothing is written. Only those keys change: every other key keeps its
    // bytes, the file its encoding (written in normal form, as load leaves
    // it). Writes as save() does, through the same writer.
    static ConfigSetResult setInFile(const std::string& folder, const std::vector<ConfigSetting>& settings);
    // The same in this record's file, and in its fields, so that its save
    // keeps them; a host set replaces a refused one.
    ConfigSetResult set(const std::vector<ConfigSetting>& settings);

private:
    // The one writer of zorvcfg.ini at `path`: the file as it stands,
    // `edit`ed, written whole. True when the file now holds it.
    static bool write(const std::string& path, const std::function<void(MyIni&)>& edit);
    static ConfigSetResult setKeys(const std::string& path, const std::vector<ConfigSetting>& settings,
                                   Config* record);

    std::string folder_;
};

}  // namespace Zorv
