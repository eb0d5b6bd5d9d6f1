#pragma once
// The wrapper's settings, kept in zorvcfg.ini in the executable's folder.
// load() reads the file once and rewrites it in normal form; save() (also
// run by the destructor) writes the 14 steering and carried keys back.
// Neither reports an error: unreadable values fall back to defaults and an
// unwritable folder leaves the file as it was; saveFailed hears of it.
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

    // Called with filePath() when a save, the destructor's included, could
    // not write the file. Must not throw.
    std::function<void(const std::string& path)> saveFailed;

private:
    std::string folder_;
};

}  // namespace Zorv
