#pragma once
// A file handle (Windows) or descriptor (POSIX) that this process marks
// inheritable, and the check a child makes of whether it got it: the test
// of what a started process inherits.

#include <string>

namespace Zorv::Testing {

// Opens the file at `path` for reading, inheritable by children, and keeps
// it open until the process ends. Its handle value as decimal text; empty
// when it cannot be opened.
std::string openInheritable(const std::string& path);

// In the child: whether the handle value `value` is open in this process
// and names the file at `path` (not merely some other object that got the
// same number).
bool holdsOpen(const std::string& value, const std::string& path);

}  // namespace Zorv::Testing
