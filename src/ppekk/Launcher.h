#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Zorv {

// exeFolder() + "/PPEKK".
std::string ppekkFolder();
// The fixed text of start_PPEKK.bat, CR LF between lines, none after the last.
const std::string& startBatchText();
// Makes sure the PPEKK folder and its start batch exist (an existing batch
// is never rewritten), runs the batch through the command interpreter and
// waits for it. Exit code 1 means started: pauses 1000 ms and returns.
// Any other code throws BatError.
void startPpekk();
// The same in `folder`, pausing through `sleepMs`; startPpekk() passes
// ppekkFolder() and a real sleep.
void startPpekkIn(const std::string& folder, const std::function<void(std::uint32_t)>& sleepMs);

}  // namespace Zorv
