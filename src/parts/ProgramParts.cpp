/*
 * Makes the journal, the configuration and the wrapper on request and keeps owning what it hands
 * out. The journal and the wrapper both need the configuration, so either request may be the one
 * that loads it.
 */
#include "parts/ProgramParts.h"

#include "config/Config.h"
#include "platform/ExeFolder.h"
#include "fm/FmLoader.h"
#include "journal/Journal.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

ProgramParts::ProgramParts(std::string source)
    : source_(std::move(source)), folder_(Platform::exeFolder()) {}

// Defined here, where Config, Journal and Wrapper are complete types, as unique_ptr needs to
// delete them.
ProgramParts::~ProgramParts() = default;

Config& ProgramParts::config() {
    if (!config_) {
        config_ = std::make_unique<Config>(folder_);
        config_->load();
    }
    return *config_;
}

Journal* ProgramParts::journal() {
    if (journalAsked_) return journal_.get();
    // Set before the work, so that neither a null answer nor an exception below leads to a second
    // try.
    journalAsked_ = true;
    if (folder_.empty() || !config().journal) return nullptr;
    journal_ = std::make_unique<Journal>(folder_, source_);
    journal_->startProcess();
    for (const std::string& note : config().loadNotes) journal_->note(note);
    config_->saveFailed = [journal = journal_.get()](const std::string& path) {
        journal->note("the configuration could not be saved: " + path);
    };
    return journal_.get();
}

Wrapper* ProgramParts::wrapper() {
    if (!wrapper_) wrapper_ = std::make_unique<Wrapper>(&config(), FmLibrary::load(folder_));
    return wrapper_.get();
}

}  // namespace Zorv
