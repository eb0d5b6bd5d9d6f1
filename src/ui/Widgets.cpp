/*
 * Helpers that no backend has to repeat: the shared error texts, style name matching, line
 * splitting, and the guard that turns an exception leaving a handler into a dialog.
 */
#include "ui/Widgets.h"

#include <cstdio>

#include "ui/Text.h"
#include "util/Strings.h"

namespace Zorv::Ui {

std::string styleNotFoundText(const std::string& name) { return "Style '" + name + "' not found"; }

bool sameStyleName(const std::string& a, const std::string& b) { return lowerAscii(a) == lowerAscii(b); }

std::string exceptionDialogText(const std::exception_ptr& error) {
    try {
        // Rethrowing a null pointer is undefined, so null falls through to the empty text.
        if (error) std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.what();
    } catch (...) {
    }
    return {};
}

void invokeHandler(Application& app, const std::function<void()>& handler) noexcept {
    if (!handler) return;
    try {
        handler();
    } catch (...) {
        // The function is noexcept: an exception from the dialog, let out here, would end the
        // program.
        try {
            app.showException(exceptionDialogText(std::current_exception()));
        } catch (...) {
            // The dialog itself failed; there is nobody left to tell.
            std::fputs("korekta-bloku: an exception escaped a handler\n", stderr);
        }
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // "a\r\nb" gives "a" and "b"; without the skip the LF would add an empty line between
            // them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

}  // namespace Zorv::Ui
