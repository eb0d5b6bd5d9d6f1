/*
 * Splits a command line into arguments and quotes one argument so that the split restores it. Both
 * count a run of backslashes first and decide its meaning at the character that ends it: a quote
 * makes them escapes, anything else leaves them literal.
 */
#include "platform/CommandLine.h"

namespace Zorv::Platform {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> args;
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size()) return args;

    // The program name knows no backslash rules.
    std::wstring program;
    if (line[at] == L'"') {
        const std::size_t close = line.find(L'"', at + 1);
        // Without a closing quote the name runs to the end of the line.
        program = line.substr(at + 1, (close == std::wstring_view::npos ? line.size() : close) - at - 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    }
    while (at < line.size() && !isBlank(line[at])) program += line[at++];
    args.push_back(std::move(program));

    for (;;) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size()) return args;
        std::wstring arg;
        bool quoted = false;
        while (at < line.size() && (quoted || !isBlank(line[at]))) {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == L'\\') {
                ++backslashes;
                ++at;
            }
            if (at < line.size() && line[at] == L'"') {
                // Three backslashes and a quote give one backslash and a literal quote; two and a
                // quote give one backslash, and the quote groups.
                arg.append(backslashes / 2, L'\\');
                if (backslashes % 2) {
                    arg += L'"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
                    arg += L'"';
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                arg.append(backslashes, L'\\');
                if (at < line.size() && (quoted || !isBlank(line[at]))) arg += line[at++];
            }
        }
        // Reached for "" too, which yields an empty argument.
        args.push_back(std::move(arg));
    }
}

std::wstring quoteArgument(std::wstring_view arg) {
    // An empty argument needs quotes, or the split would skip it as blank space.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: the split halves them to one and takes the
        // odd one as the quote's escape.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Doubled, since the closing quote follows: a single backslash here would make that quote
    // literal.
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

}  // namespace Zorv::Platform
