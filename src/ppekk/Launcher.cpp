#include "ppekk/Launcher.h"

#include "platform/ExeFolder.h"
#include "errors/Errors.h"
#include "platform/Env.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/Trust.h"

namespace Zorv {

namespace {

constexpr std::uint32_t kPauseAfterStartMs = 1000;
constexpr const char* kStartBatch = "start_PPEKK.bat";

}  // namespace

std::string ppekkFolder(const std::string& base) { return Platform::pathInFolder(base, "PPEKK"); }

StartBatches startBatches(const std::string& folder) {
    return {Platform::pathInFolder(folder, "start_PPEKK.bat"), Platform::pathInFolder(folder, "EKasaPPEKK_2.bat")};
}

void startPpekk(Env& env, const std::string& folder, const BatchExitHook& batchExited) {
    const std::string batch = Platform::pathInFolder(folder, kStartBatch);
    // An elevated run writes nothing, and starts nothing, that a cashier
    // could have changed: the folders are judged before anything is made
    // in them, and the batches are held open, judged, while they run.
    std::unique_ptr<Platform::HeldFolder> ppekk;
    std::unique_ptr<Platform::HeldFile> started, ppekkBatch;
    if (Platform::runsElevated()) {
        const char separator = Platform::pathSeparator();
        const std::string base = Platform::folderOfPath(folder, separator);
        const auto above = requireTrusted(Platform::HeldFolder::open(base.empty() ? "." : base, batch, "run"));
        ppekk = requireTrusted(above->folder(folder.substr(folder.rfind(separator) + 1)));
        if (ppekk) {
            (void)ppekk->createNewFile(kStartBatch, startBatchText());
            started = requireTrusted(ppekk->file(kStartBatch));
            ppekkBatch = requireTrusted(ppekk->file("EKasaPPEKK_2.bat"));
        }
    } else {
        if (!Platform::isDirectory(folder)) Platform::createDirectory(folder);
        // Made only where nothing is: an edited batch stays in force. A
        // failed write shows up as the interpreter's exit code below.
        (void)Platform::createNewFile(batch, startBatchText());
    }

    const auto run = env.runCommandInterpreter(batch, folder);
    requireTrusted(run.refusal);
    const int exitCode = run.exitCode;
    if (batchExited) batchExited(exitCode);
    if (exitCode != 1) {
        throw BatError("Start bat responded with error: " + std::to_string(exitCode));
    }
    env.sleepMs(kPauseAfterStartMs);
}

}  // namespace Zorv
