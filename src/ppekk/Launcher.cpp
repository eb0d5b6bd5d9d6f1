#include "ppekk/Launcher.h"

#include "platform/ExeFolder.h"
#include "errors/Errors.h"
#include "platform/Env.h"
#include "platform/Platform.h"

namespace Zorv {

namespace {

constexpr std::uint32_t kPauseAfterStartMs = 1000;

}  // namespace

std::string ppekkFolder(const std::string& base) { return Platform::pathInFolder(base, "PPEKK"); }

void startPpekk(Env& env, const std::string& folder, const BatchExitHook& batchExited) {
    if (!Platform::isDirectory(folder)) Platform::createDirectory(folder);

    const std::string batch = Platform::pathInFolder(folder, "start_PPEKK.bat");
    // Made only where nothing is: an edited batch stays in force. A failed
    // write shows up as the interpreter's exit code below.
    (void)Platform::createNewFile(batch, startBatchText());

    // An elevated run starts nothing that a cashier could have changed:
    // neither batch, nor what the PPEKK folder holds (the interpreter's
    // current folder).
    requireTrusted(batch, "run");
    requireTrusted(Platform::pathInFolder(folder, "EKasaPPEKK_2.bat"), "run");

    const int exitCode = env.runCommandInterpreter(batch, folder);
    if (batchExited) batchExited(exitCode);
    if (exitCode != 1) {
        throw BatError("Start bat responded with error: " + std::to_string(exitCode));
    }
    env.sleepMs(kPauseAfterStartMs);
}

}  // namespace Zorv
