#pragma once
// The parts a program stands on: its support journal, the configuration
// from zorvcfg.ini and the wrapper with the interface library. Each
// program's main() makes one where it starts and asks for each part when
// it first needs it; the parts end with it, in the reverse order of the
// members below: closeFM, then the configuration is saved, then the
// journal writes its exit line, having heard that save. An abnormal end of
// the process (a crash, exit()) saves nothing.
//
// Threads: one thread at a time, the program's main thread: a part is made
// by its first request without a lock, and each part is itself one thread
// at a time. Processes: the parts it hands out share their files with other
// programs' (see Config and Journal), never an object.

#include <memory>
#include <string>

namespace Zorv {

class Config;
class Journal;
class Wrapper;

class ProgramParts {
public:
    // `source` names the program in the journal's lines ("window",
    // "korekta").
    explicit ProgramParts(std::string source);
    ~ProgramParts();
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    // The journal in the executable's folder (or in this user's own folder
    // when this user may not write there). The first request reads the
    // configuration and writes the start line, then a line for each value
    // of zorvcfg.ini that could not be used; null when [LOG] journal is
    // 0 or the executable's folder is not known. Later requests return
    // what the first one did.
    Journal* journal();

    // The wrapper, not connected, on the interface library from the
    // executable's folder. The first request that succeeds makes it
    // (reading the configuration when nothing has yet); a missing or
    // incomplete library is a LibraryError, and the next request tries
    // again.
    Wrapper* wrapper();

private:
    // The configuration, made and loaded (zorvcfg.ini rewritten in normal
    // form) on the first request.
    Config& config();

    std::string source_;
    // The executable's folder, where zorvcfg.ini, the journal and the
    // interface library are; empty when it is not known.
    std::string folder_;
    bool journalAsked_ = false;
    // Each outlives those declared after it: the journal hears the
    // configuration's last save, and the connection is closed before the
    // configuration is saved.
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<Config> config_;
    std::unique_ptr<Wrapper> wrapper_;
};

}  // namespace Zorv
