#include "ppekk/Launcher.h"

// kStartBatch: the bytes of start_PPEKK.bat, generated from its one source,
// src/ppekk/start_PPEKK.bat, which the Windows Installer package ships too.
#include "StartBatchText.inc"

namespace Zorv {

const std::string& startBatchText() {
    static const std::string text(kStartBatch, sizeof kStartBatch);
    return text;
}

}  // namespace Zorv
