#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Zorv {

// exeFolder() + "/PPEKK".
std::string ppekkFolder();
// The fixed text of start_PPEKK.bat, CR LF between lines, none after the last.
const std::string& startBatchText();
// Told the start batch's exit code as soon as the batch has ended.
using BatchExitHook = std::function<void(int exitCode)>;
// Makes sure the PPEKK folder and its start batch exist (an existing batch
// is never rewritten), runs the batch through the command interpreter and
// waits for it. Exit code 1 means started: pauses 1000 ms and returns.
// Any other code throws BatError. `batchExited`, when set, hears the code
// first, whatever it is.
void startPpekk(const BatchExitHook& batchExited = {});
// The same in `folder`, pausing through `sleepMs`; startPpekk() passes
// ppekkFolder() and a real sleep.
void startPpekkIn(const std::string& folder, const std::function<void(std::uint32_t)>& sleepMs,
                  const BatchExitHook& batchExited = {});

}  // namespace Zorv
