// A Windows command line as korekta's children get it: the program and
// each argument quoted, joined by blanks; split, the arguments come back.

#include <string>
#include <vector>

#include "Properties.h"
#include "platform/CommandLine.h"

namespace Zorv::Fuzz {

void commandLineRoundTrip(std::string_view input) {
    // Two bytes to a UTF-16 code unit; a zero unit ends an argument (a
    // command line holds none). The program's name holds no quote and
    // does not end in a backslash, as no file name does.
    std::vector<std::wstring> args(1);
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(input[i]) |
                                               (static_cast<unsigned char>(input[i + 1]) << 8));
        if (unit == 0) {
            args.emplace_back();
        } else {
            args.back() += unit;
        }
    }
    const std::wstring program = L"C:\\Program Files\\Korekta Bloku\\korekta.exe";
    std::wstring line = Platform::quoteArgument(program);
    for (const std::wstring& a : args) line += L" " + Platform::quoteArgument(a);

    std::vector<std::wstring> expected{program};
    expected.insert(expected.end(), args.begin(), args.end());
    if (Platform::splitCommandLine(line) != expected) fail("command line: split(join(args)) differs from args");
}

}  // namespace Zorv::Fuzz
