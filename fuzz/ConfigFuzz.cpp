// zorvcfg.ini as the programs load it, from any bytes.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Properties.h"
#include "config/Config.h"
#include "platform/Processes.h"
#include "util/HostAddress.h"

namespace Zorv::Fuzz {

namespace {

// A folder of this process's own for the file, made at the first input
// and removed when the process ends.
class Folder {
public:
    Folder() {
        // In memory where the system has such a folder: every save waits
        // for the disk, which would make each input cost milliseconds.
        std::error_code ec;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path(ec);
        path_ = base / ("zorv-fuzz-config-" + std::to_string(Platform::currentProcessId()));
        std::filesystem::create_directories(path_, ec);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& folder() {
    static const Folder f;
    return f.path();
}

bool sameRecord(const Config& a, const Config& b) {
    return a.host == b.host && a.cfgPass == b.cfgPass && a.port == b.port && a.barcodeParams == b.barcodeParams &&
           a.configured == b.configured && a.localhost == b.localhost && a.payer == b.payer &&
           a.devNum == b.devNum && a.rowNum == b.rowNum && a.graphicHeader == b.graphicHeader && a.baud == b.baud &&
           a.readTimeout == b.readTimeout && a.connTimeout == b.connTimeout && a.startupDelay == b.startupDelay &&
           a.printerType == b.printerType && a.journal == b.journal && a.hostRefusal.empty() == b.hostRefusal.empty();
}

}  // namespace

void configLoad(std::string_view input) {
    const std::string dir = folder().string();
    std::ofstream(folder() / "zorvcfg.ini", std::ios::binary | std::ios::trunc)
        .write(input.data(), static_cast<std::streamsize>(input.size()));

    Config first(dir);
    first.load();
    if (first.hostRefusal.empty() && !hostAddressProblem(first.host).empty()) {
        fail("config: a host that --host refuses was taken");
    }
    const auto inRange = [](std::uint32_t v, std::uint32_t least) { return v >= least && v <= Config::kMaxWaitMs; };
    if (!inRange(first.startupDelay, 0) || !inRange(first.connTimeout, 1) || !inRange(first.readTimeout, 1)) {
        fail("config: a time outside its bound was taken");
    }
    if (first.baud > 0x7FFFFFFFu) fail("config: a negative baud rate was taken");

    // What a save writes, a load reads back.
    if (!first.save()) return;
    Config again(dir);
    again.load();
    if (!sameRecord(first, again)) fail("config: load, save, load gave another record");
}

}  // namespace Zorv::Fuzz
