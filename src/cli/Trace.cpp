/*
 * Stamps each line with the time since construction and writes it out.
 */
#include "cli/Trace.h"

#include <ostream>

namespace Zorv {

Trace::Trace(std::ostream& out, Env& env) : out_(out), env_(env), begin_(env.monotonicNs()) {}

void Trace::line(const std::string& text) {
    // Flushed so that no line waits in a buffer if the process is ended abruptly.
    out_ << "+" << (env_.monotonicNs() - begin_) / kNsPerMs << " ms  " << text << "\n" << std::flush;
}

}  // namespace Zorv
