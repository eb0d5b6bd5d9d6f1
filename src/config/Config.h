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

namespace Zorv {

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

private:
    std::string folder_;
};

}  // namespace Zorv
