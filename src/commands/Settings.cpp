/*
 * Shows the configuration and changes it from KEY=VALUE texts. SettingsReading copies what
 * Config::read found into printable views, and lines() makes text of them. assignmentsProblem
 * checks assignments without writing, while setSettings hands them to Config::set in one call and
 * then reads the file again to tell what changed. Values are kept in Windows-1250 on the
 * configuration's side and become escaped UTF-8 only for display.
 */
#include "commands/Settings.h"

#include <algorithm>

#include "config/Config.h"
#include "platform/TextCodec.h"

namespace Zorv {

namespace {

// Windows-1250 text as UTF-8, its control characters as \xNN, so that no
// value of the file acts on a terminal.
std::string printable(const std::string& cp1250) {
    std::string out;
    // Converted first and escaped after: bytes of multi-byte UTF-8 letters are 0x80 or more and
    // pass through whole. Byte 0x1B comes out as \x1B, its high half giving 1 and its low half B.
    for (unsigned char c : Platform::cp1250ToUtf8(cp1250)) {
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string keyLabel(const std::string& section, const std::string& key) {
    return "[" + section + "] " + key;
}

// KEY=VALUE as a setting, or why not.
std::optional<ConfigSetting> settingOf(const std::string& assignment, std::string& problem) {
    // The first equals sign divides, so a value may hold more of them: "A=b=c" is key A with value
    // "b=c", and "A=" gives an empty value.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        // Taken through Windows-1250 because that is what printable expects.
        problem = "\"" + printable(Platform::utf8ToCp1250(assignment)) + "\" is not KEY=VALUE";
        return std::nullopt;
    }
    // A character without a Windows-1250 byte becomes "?", which no key's
    // check takes.
    return ConfigSetting{Platform::utf8ToCp1250(assignment.substr(0, equals)),
                         Platform::utf8ToCp1250(assignment.substr(equals + 1))};
}

}  // namespace

SettingsReading::SettingsReading(const std::string& folder)
    : reading_(std::make_unique<const ConfigReading>(Config::read(folder))) {
    file_ = reading_->path;
    fileExists_ = reading_->fileExists;
    for (const ConfigEntry& e : reading_->entries) {
        SettingView view;
        view.section = printable(e.section);
        view.key = printable(e.key);
        // A secret's view carries no value at all, so lines() must test secret before it
        // dereferences value.
        if (!e.secret) view.value = printable(e.value);
        view.fromFile = e.fromFile;
        view.refused = e.refused;
        view.secret = e.secret;
        view.isSet = e.isSet;
        view.known = e.known;
        keys_.push_back(std::move(view));
    }
}

// Defined here, where ConfigReading is a complete type, as the unique_ptr needs in order to delete
// it.
SettingsReading::~SettingsReading() = default;

std::string SettingsReading::withoutSecrets(const std::string& text) const { return reading_->withoutSecrets(text); }

std::vector<std::string> SettingsReading::lines() const {
    std::vector<std::string> lines{"zorvcfg.ini: " + file_ +
                                   (fileExists_ ? std::string() : " (missing: every key has its default)")};
    for (const SettingView& k : keys_) {
        std::string line = keyLabel(k.section, k.key);
        line += k.secret ? std::string(k.isSet ? ": set, not shown" : ": not set") : "=" + *k.value;
        line += k.fromFile ? " (file" : " (default";
        // A refused value that is not in force means that the default stands in its place, so the
        // reason is told as the file's: "[S] K=v (default; the file's ...)".
        if (!k.refused.empty()) line += k.fromFile ? "; " + k.refused : "; the file's " + k.refused;
        if (!k.known) line += ", not read by the programs";
        lines.push_back(line + ")");
    }
    return lines;
}

std::vector<std::string> SettingsChange::lines() const {
    std::vector<std::string> lines;
    for (const Changed& c : changed) {
        lines.push_back(keyLabel(c.section, c.key) + "=" + c.value +
                        (c.was ? " (was " + *c.was + ")" : std::string(" (not in the file before)")));
    }
    return lines;
}

// Returns the first problem found, or empty text when each assignment could be set.
std::string assignmentsProblem(const std::vector<std::string>& assignments) {
    std::vector<std::string> keys;
    for (const std::string& assignment : assignments) {
        std::string problem;
        const std::optional<ConfigSetting> setting = settingOf(assignment, problem);
        if (setting) problem = Config::settingProblem(*setting);
        // An assignment that did not parse has already filled problem, so setting is dereferenced
        // only when it holds a value. Keys are compared as converted, before any escaping for
        // display.
        if (problem.empty() && std::find(keys.begin(), keys.end(), setting->key) != keys.end()) {
            problem = printable(setting->key) + " is given twice";
        }
        if (!problem.empty()) return problem + "; nothing was changed";
        keys.push_back(setting->key);
    }
    return {};
}

SettingsChange setSettings(Config& config, const std::vector<std::string>& assignments) {
    SettingsChange change;
    change.file = config.filePath();
    std::vector<ConfigSetting> settings;
    for (const std::string& assignment : assignments) {
        // The reason for a refusal is written straight into change.text, which the branch below
        // completes.
        std::optional<ConfigSetting> setting = settingOf(assignment, change.text);
        if (!setting) {
            change.outcome = SettingsChange::Outcome::refused;
            change.text += "; nothing was changed";
            return change;
        }
        settings.push_back(std::move(*setting));
    }
    // Reached only when all the assignments parsed, so one malformed text keeps the others from
    // being set too.
    const ConfigSetResult result = config.set(settings);
    switch (result.outcome) {
        case ConfigSetResult::Outcome::refused:
            change.outcome = SettingsChange::Outcome::refused;
            change.text = result.text + "; nothing was changed";
            return change;
        case ConfigSetResult::Outcome::notWritten:
            change.outcome = SettingsChange::Outcome::notWritten;
            change.text = result.text +
                          " could not be written (a read-only file or folder?); nothing was changed";
            return change;
        case ConfigSetResult::Outcome::set:
            break;
    }
    // Read anew so that the values told are those now in force and not merely those asked for.
    const ConfigReading now = Config::read(config.folder());
    for (const ConfigEntry& before : result.before) {
        SettingsChange::Changed changed{printable(before.section), printable(before.key), {}, {}};
        for (const ConfigEntry& e : now.entries) {
            // Entries the programs do not know are passed over, so one with the same key cannot
            // supply the value shown.
            if (e.known && e.key == before.key) changed.value = printable(e.value);
        }
        // Left empty when the earlier value was only a default, which lines() tells as "not in the
        // file before".
        if (before.fromFile) changed.was = printable(before.value);
        change.changed.push_back(std::move(changed));
    }
    return change;
}

}  // namespace Zorv
