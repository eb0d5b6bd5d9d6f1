#pragma once
#include <stdexcept>
#include <string>

namespace Zorv {

// A value of zorvcfg.ini that may not be used, such as a host that fails
// the address rule; thrown before anything is done with it. Its text names
// the file and the key, and like LibraryError's it is UTF-8, since it
// names a folder.
class ConfigValueError : public std::runtime_error {
public:
    explicit ConfigValueError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Zorv
