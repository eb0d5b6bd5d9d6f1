#include "parts/ProgramParts.h"

#include "config/Config.h"
#include "errors/Errors.h"
#include "fm/FmLoader.h"
#include "journal/Journal.h"
#include "platform/ExeFolder.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

ProgramParts::ProgramParts(std::string source)
    : source_(std::move(source)), folder_(Platform::exeFolder()) {}

ProgramParts::~ProgramParts() = default;

Config& ProgramParts::config() {
    if (!config_) {
        // An elevated run reads zorvcfg.ini, and writes into its folder
        // (the configuration, the journal, the PPEKK folder), only where no
        // other account can change them; nothing is read or written before.
        requireTrusted(Config::filePathIn(folder_), "read");
        config_ = std::make_unique<Config>(folder_);
        config_->load();
    }
    return *config_;
}

Journal* ProgramParts::journal() {
    if (journalAsked_) return journal_.get();
    journalAsked_ = true;
    try {
        if (folder_.empty() || !config().journal) return nullptr;
    } catch (const UntrustedFileError&) {
        // Nothing is written into a folder the rule refuses; the wrapper's
        // request says why.
        return nullptr;
    }
    journal_ = std::make_unique<Journal>(folder_, source_);
    journal_->startProcess();
    for (const std::string& note : config().loadNotes) journal_->note(note);
    config_->saveFailed = [journal = journal_.get()](const std::string& path) {
        journal->note("the configuration could not be saved: " + path);
    };
    return journal_.get();
}

Wrapper* ProgramParts::wrapper() {
    if (!wrapper_) {
        // The library first: its refusal, in an elevated run, names the
        // library even where its folder is what fails.
        auto library = FmLibrary::load(folder_);
        wrapper_ = std::make_unique<Wrapper>(&config(), std::move(library));
    }
    return wrapper_.get();
}

}  // namespace Zorv
