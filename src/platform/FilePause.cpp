/*
 * Routes file waits through one process-wide function pointer, swapped atomically.
 */
#include <atomic>

#include "platform/Files.h"
#include "platform/Processes.h"

namespace Zorv::Platform {

namespace {

std::atomic<FilePause> filePause{&sleepMilliseconds};

}  // namespace

FilePause setFilePause(FilePause pause) { return filePause.exchange(pause); }

// A swap during the call leaves the already loaded pause running.
void pauseForFile(std::uint32_t ms) { filePause.load()(ms); }

}  // namespace Zorv::Platform
