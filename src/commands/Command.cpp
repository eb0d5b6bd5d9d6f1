/*
 * Passes a command's beginning and end on to its journal entry, and corrections and failures also
 * to the system's log when there is one. The entry is begun by the constructor and given its
 * outcome by one of the other methods, with the journal told before the log.
 */
#include "commands/Command.h"

#include <utility>

#include "journal/SystemEvents.h"

namespace Zorv {

Command::Command(CommandOutlets outlets, std::string line, std::string name, bool corrects)
    : journal_(outlets.journal, std::move(line)), events_(outlets.events), name_(std::move(name)),
      corrects_(corrects) {}

void Command::done(const std::string& shown) { journal_.ok(shown); }

void Command::corrected(const std::string& code, const std::string& host, const std::string& shown) {
    journal_.ok(shown);
    if (events_) events_->correctionDone(code, host);
}

void Command::failed(const ErrorFacts& error, const std::string& host, const std::string& said,
                     const std::string& box) {
    journal_.failed(said, box);
    if (events_) events_->commandFailed(name_, corrects_, host, error);
}

void Command::ended(const std::string& text) { journal_.outcome(text); }

}  // namespace Zorv
