#pragma once
// Keeps the module (shared library or program) that holds this code loaded
// until the process ends, so threads it started may still run its code
// after the host has unloaded it. Best effort; harmless when repeated.
// One half per platform: posix/ and windows/, chosen by CMake.

namespace Standin {

void pinThisModule();

}  // namespace Standin
