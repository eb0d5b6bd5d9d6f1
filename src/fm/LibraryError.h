#pragma once
#include <stdexcept>
#include <string>

namespace Zorv {

// The vendor interface library is missing, of another architecture than
// the program, or lacks an entry point. Thrown once, at start, before any
// action runs. Unlike the wrapper layer's texts (Windows-1250) this one is
// UTF-8: it names a folder, and a folder's name may hold any letter.
class LibraryError : public std::runtime_error {
public:
    explicit LibraryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Zorv
