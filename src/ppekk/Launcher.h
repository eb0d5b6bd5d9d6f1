#pragma once
#include <functional>
#include <string>

namespace Zorv {

class Env;

// The PPEKK folder inside `base`, the folder of zorvcfg.ini (in the
// programs, the executable's).
std::string ppekkFolder(const std::string& base);
// The batches that start the PPEKK, in the PPEKK folder `folder`: ours,
// start_PPEKK.bat, which runs the PPEKK's own, EKasaPPEKK_2.bat.
struct StartBatches {
    std::string start;
    std::string ppekk;
};
StartBatches startBatches(const std::string& folder);
// The fixed text of start_PPEKK.bat, CR LF between lines, none after the last.
const std::string& startBatchText();
// Told the start batch's exit code as soon as the batch has ended.
using BatchExitHook = std::function<void(int exitCode)>;
// Makes sure the PPEKK folder `folder` and its start batch exist (an
// existing batch is never rewritten), runs the batch through `env`'s
// command interpreter and waits for it. Exit code 1 means started: pauses
// 1000 ms and returns. Any other code throws BatError. An elevated run
// (platform/Trust.h) judges the folder that holds `folder` before it makes
// anything there, and `folder`, the batch and EKasaPPEKK_2.bat before it
// runs anything; it throws UntrustedFileError, having made nothing in a
// folder that fails, when an untrusted account can change any of them.
// `batchExited`, when set, hears the code first, whatever it is.
void startPpekk(Env& env, const std::string& folder, const BatchExitHook& batchExited = {});

}  // namespace Zorv
