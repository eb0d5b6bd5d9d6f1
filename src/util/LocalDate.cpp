#include "util/LocalDate.h"

#include <ctime>
#include <stdexcept>

namespace Zorv {

std::string localDateText(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    // One thread only, so the C library's shared result is safe here.
    const std::tm* local = std::localtime(&t);
    if (!local) throw std::runtime_error("the local time of this moment is not known");
    char text[32];
    std::size_t n = std::strftime(text, sizeof text, "%d%m%Y%H%M%S", local);
    return std::string(text, n);
}

}  // namespace Zorv
