#pragma once
// zorvcfg.ini for korekta's config and diagnose: what the programs read,
// key by key, and setting chosen keys. Texts are UTF-8; the file's code page
// and its checks stay below (config/Config.h). Nothing secret leaves here:
// cfgPass and every key whose name says pass, key, secret or token show only
// whether they are set.
//
// One thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zorv {

class Config;
class ConfigReading;

// One key as the programs read it.
struct SettingView {
    std::string section;
    std::string key;
    // The value used; nothing for a secret. Control characters as \xNN.
    std::optional<std::string> value;
    // From the file; false: the default.
    bool fromFile = false;
    // The file's value is refused: what it held and why; empty when not.
    std::string refused;
    bool secret = false;
    // Whether it has a value (for a secret, all that is shown).
    bool isSet = false;
    // One the programs read; false: another key of the file, kept as it is.
    bool known = true;
};

// zorvcfg.ini as the programs read it, read once; writes nothing.
class SettingsReading {
public:
    // zorvcfg.ini in `folder`.
    explicit SettingsReading(const std::string& folder);
    ~SettingsReading();

    const std::string& file() const { return file_; }
    bool fileExists() const { return fileExists_; }
    const std::vector<SettingView>& keys() const { return keys_; }
    // `text` with any secret value of the file replaced by "(secret)".
    std::string withoutSecrets(const std::string& text) const;

    // The text korekta config prints: the file's path and one line a key,
    // "[TCP] host=10.0.0.5:30000 (file)".
    std::vector<std::string> lines() const;

private:
    std::string file_;
    bool fileExists_ = false;
    std::vector<SettingView> keys_;
    std::unique_ptr<const ConfigReading> reading_;
};

// What korekta config set came to.
struct SettingsChange {
    enum class Outcome { set, refused, notWritten };
    Outcome outcome = Outcome::set;
    // refused: why, naming the key; notWritten: that the file could not be
    // written. Nothing was changed then.
    std::string text;
    std::string file;
    struct Changed {
        std::string section;
        std::string key;
        std::string value;
        // What the file held before; nothing when it held no such key.
        std::optional<std::string> was;
    };
    std::vector<Changed> changed;

    // One line a key set: "[GENERAL] devNum=5 (was 3)".
    std::vector<std::string> lines() const;
};

// Empty when every one of `assignments` ("KEY=VALUE" as typed, UTF-8) may
// be set (Config::settingProblem) and no key is named twice; else why, for
// the first that may not (UTF-8), ending "; nothing was changed".
std::string assignmentsProblem(const std::vector<std::string>& assignments);

// Sets `assignments` in `config`'s file and record (Config::set): all, or
// none when one is refused.
SettingsChange setSettings(Config& config, const std::vector<std::string>& assignments);

}  // namespace Zorv
