/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
 * namespace of the types they print.
 */
#pragma once
// Readable places and sizes in failure messages.

#include <ostream>

#include "ui/Layout.h"
#include "ui/Look.h"

namespace Zorv::Ui {

inline void PrintTo(const Bounds& b, std::ostream* os) {
    *os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}
// The casts make the channels print as numbers, even from a character-sized type.
inline void PrintTo(const Colour& c, std::ostream* os) {
    *os << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Placed& p, std::ostream* os) {
    *os << p.name << " ";
    PrintTo(p.bounds, os);
}

}  // namespace Zorv::Ui
