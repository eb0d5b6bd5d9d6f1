#include "config/Config.h"

#include "config/HexBytes.h"
#include "config/MyIni.h"

#ifndef ZORV_DEFAULT_CFG_PASS
#define ZORV_DEFAULT_CFG_PASS ""
#endif

namespace Zorv {

namespace {

constexpr std::uint8_t kFallbackBarcode[4] = {0x02, 0x00, 0x32, 0x03};

}  // namespace

Config::Config(std::string folder) : folder_(std::move(folder)) {}

Config::~Config() { save(); }

std::string Config::filePath() const {
    std::string folder = folder_.empty() ? exeFolder() : folder_;
    return pathInFolder(folder, "zorvcfg.ini");
}

void Config::load() {
    if (loaded) return;
    MyIni ini(filePath());
    devNum = static_cast<std::int16_t>(ini.get("GENERAL", "devNum", std::int32_t{1}));
    rowNum = static_cast<std::int16_t>(ini.get("GENERAL", "rowNum", std::int32_t{0}));
    host = ini.get("TCP", "host", "127.0.0.1:30000");
    connTimeout = static_cast<std::uint32_t>(ini.get("TCP", "connTimeout", std::int32_t{15000}));
    readTimeout = static_cast<std::uint32_t>(ini.get("TCP", "readTimeout", std::int32_t{15000}));
    localhost = ini.get("TCP", "localhost", true);
    cfgPass = ini.get("GENERAL", "cfgPass", ZORV_DEFAULT_CFG_PASS);
    port = ini.get("COM", "port", "");
    baud = static_cast<std::uint32_t>(ini.get("COM", "baud", std::int32_t{115200}));
    printerType = ini.get("GENERAL", "printerType", std::int32_t{0});
    payer = ini.get("USER", "payer", true);
    configured = ini.get("GENERAL", "configured", false);
    startupDelay = static_cast<std::uint32_t>(ini.get("PPEKK", "startupDelay", std::int32_t{5000}));
    graphicHeader = static_cast<std::int16_t>(ini.get("GENERAL", "graphicHeader", std::int32_t{0}));

    std::vector<std::uint8_t> bytes =
        parseHexByteList(ini.get("GENERAL", "barcodeParams", "0x02,0x01,0x28,0x02"));
    const std::uint8_t* use = bytes.size() == 4 ? bytes.data() : kFallbackBarcode;
    for (std::size_t i = 0; i < 4; ++i) {
        barcodeParams[i] = static_cast<std::int8_t>(use[i]);
    }
    loaded = true;
    // The store's destruction rewrites the file in normal form.
}

void Config::save() {
    MyIni ini(filePath());
    ini.set("GENERAL", "devNum", devNum);
    ini.set("GENERAL", "rowNum", rowNum);
    ini.set("TCP", "host", host);
    ini.set("TCP", "connTimeout", connTimeout);
    ini.set("TCP", "readTimeout", readTimeout);
    ini.set("TCP", "localhost", localhost);
    ini.set("COM", "port", port);
    ini.set("COM", "baud", baud);
    ini.set("GENERAL", "printerType", printerType);
    ini.set("USER", "payer", payer);
    ini.set("GENERAL", "configured", configured);
    ini.set("PPEKK", "startupDelay", startupDelay);
    ini.set("GENERAL", "graphicHeader", graphicHeader);
    ini.set("GENERAL", "barcodeParams", formatHexByteList(barcodeParams.data(), barcodeParams.size()));
}

}  // namespace Zorv
