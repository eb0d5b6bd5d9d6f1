#pragma once

namespace Zorv::Testing {

// zorvcfg.ini after a run that started without one and never connected.
inline constexpr const char* kDefaultConfigFile =
    "[COM]\nbaud=115200\nport=\n"
    "[GENERAL]\nbarcodeParams=0x02,0x01,0x28,0x02\nconfigured=0\ndevNum=1\ngraphicHeader=0\n"
    "printerType=0\nrowNum=0\n"
    "[PPEKK]\nstartupDelay=5000\n"
    "[TCP]\nconnTimeout=15000\nhost=127.0.0.1:30000\nlocalhost=1\nreadTimeout=15000\n"
    "[USER]\npayer=1\n";

}  // namespace Zorv::Testing
