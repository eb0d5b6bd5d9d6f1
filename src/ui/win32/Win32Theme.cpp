/*
 * Turns a style sheet's text into a Theme and paints buttons and frames in its colours. parseTheme
 * takes the name and palette from the opening comment, then has a Sheet cut the rest into rules,
 * which are looked up by exact selector text with nothing inherited between selectors. Each lookup
 * carries its fallback, and later looks fall back on earlier ones, so the order of the steps in
 * parseTheme matters. Painting sets the DC's brush colour, text colour and background mode and
 * does not put them back.
 */
#include "ui/win32/Win32Theme.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorv::Ui::Win32 {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Trimmed, with every run of blanks inside made one space.
std::string collapse(std::string_view s) {
    std::string out;
    for (char c : trim(s)) {
        if (isBlank(c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Empty pieces are kept: "a;;b" split at ';' gives "a", "" and "b".
std::vector<std::string> split(std::string_view s, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = s.find(by, at);
        parts.emplace_back(s.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return parts;
        at = end + 1;
    }
}

std::string withoutComments(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("/*", at);
        if (open == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, open - at);
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string::npos) break;
        at = close + 2;
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every #rrggbb in `value`, in order.
std::vector<COLORREF> coloursIn(std::string_view value) {
    std::vector<COLORREF> found;
    for (std::size_t at = value.find('#'); at != std::string_view::npos; at = value.find('#', at + 1)) {
        // A '#' with fewer than six characters after it ends the search, since any later one would
        // have fewer still.
        if (at + 7 > value.size()) break;
        int v[6] = {};
        bool ok = true;
        for (std::size_t i = 0; i < 6 && ok; ++i) {
            v[i] = hexDigit(value[at + 1 + i]);
            ok = v[i] >= 0;
        }
        // For "#1e90ff" the digits 1 and 14 give red 30, 9 and 0 give green 144, and 15 and 15
        // give blue 255. RGB puts red in the lowest byte, so the result is not the number
        // 0x1e90ff.
        if (ok) found.push_back(RGB(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]));
    }
    return found;
}

// The text after `key` on the first line of `head` that holds it.
std::string lineValue(const std::string& head, const std::string& key) {
    const std::size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    // When no newline follows, find gives npos, and npos - start is still longer than any text, so
    // substr takes all that is left.
    return trim(std::string_view(head).substr(start, head.find('\n', start) - start));
}

// The rules of a sheet, in order; later rules win, as in a style sheet.
class Sheet {
public:
    explicit Sheet(const std::string& text) {
        const std::string plain = withoutComments(text);
        std::size_t at = 0;
        while (true) {
            // Braces do not nest here: a rule runs from a '{' to the next '}', and one left open
            // at the end of the sheet is dropped.
            const std::size_t open = plain.find('{', at);
            if (open == std::string::npos) break;
            const std::size_t close = plain.find('}', open);
            if (close == std::string::npos) break;
            Rule rule;
            for (const std::string& s : split(std::string_view(plain).substr(at, open - at), ',')) {
                // value() compares selectors as whole strings, so blanks and line breaks inside
                // one are evened out first.
                rule.selectors.push_back(collapse(s));
            }
            for (const std::string& d : split(std::string_view(plain).substr(open + 1, close - open - 1), ';')) {
                // The first colon ends the name, so a value may hold colons of its own. Names are
                // lowered to match the lower-case ones asked for; values keep their case.
                const std::size_t colon = d.find(':');
                if (colon == std::string::npos) continue;
                rule.declarations.emplace_back(lowerAscii(trim(std::string_view(d).substr(0, colon))),
                                               trim(std::string_view(d).substr(colon + 1)));
            }
            rules_.push_back(std::move(rule));
            at = close + 1;
        }
    }

    // Goes through all the rules without stopping at a match, so the last declaration wins, within
    // a rule as well as across them. Asking for "QPushButton" does not find "QPushButton:hover".
    std::optional<std::string> value(const std::string& selector, const std::string& property) const {
        std::optional<std::string> found;
        for (const Rule& rule : rules_) {
            if (std::find(rule.selectors.begin(), rule.selectors.end(), selector) == rule.selectors.end()) {
                continue;
            }
            for (const auto& [name, value] : rule.declarations) {
                if (name == property) found = value;
            }
        }
        return found;
    }

    // Every selector, once, in order of appearance.
    std::vector<std::string> selectors() const {
        std::vector<std::string> all;
        for (const Rule& rule : rules_) {
            for (const std::string& s : rule.selectors) {
                if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
            }
        }
        return all;
    }

    std::vector<COLORREF> colours(const std::string& selector, const std::string& property) const {
        auto v = value(selector, property);
        return v ? coloursIn(*v) : std::vector<COLORREF>{};
    }

    // The fallback also stands in for a declaration that is there but holds no #rrggbb, such as a
    // colour given by name.
    COLORREF colour(const std::string& selector, const std::string& property, COLORREF fallback) const {
        auto c = colours(selector, property);
        return c.empty() ? fallback : c.front();
    }

    // A border colour from "border-color", else from the "border" shorthand.
    COLORREF border(const std::string& selector, COLORREF fallback) const {
        // The property decides, not the place in the sheet: "border-color" wins even over a
        // "border" that comes later.
        return colour(selector, "border-color", colour(selector, "border", fallback));
    }

    FieldLook field(const std::string& selector, const FieldLook& fallback) const {
        // Without a ":focus" rule the focus border is the fallback's, not this selector's own
        // border.
        return {colour(selector, "background-color", fallback.base), colour(selector, "color", fallback.text),
                border(selector, fallback.border), border(selector + ":focus", fallback.focusBorder)};
    }

    FrameLook frame(const std::string& selector, const FrameLook& fallback) const {
        FrameLook look;
        look.background = colour(selector, "background-color", fallback.background);
        look.border = border(selector, colour(selector, "border-top", fallback.border));
        look.text = colour(selector + " QLabel", "color", fallback.text);
        // Falls back on look.border, which must be set by now.
        look.separator = colour(selector + " QLabel", "border-right", look.border);
        return look;
    }

    ButtonLook button(const std::string& selector, const ButtonLook& fallback) const {
        ButtonLook look = fallback;
        auto face = colours(selector, "background-color");
        if (!face.empty()) {
            // A gradient's first colour becomes the top and its last the bottom, and those between
            // are left out; a single colour serves as both.
            look.top = face.front();
            look.bottom = face.back();
        }
        look.text = colour(selector, "color", fallback.text);
        look.border = border(selector, fallback.border);
        return look;
    }

private:
    struct Rule {
        std::vector<std::string> selectors;
        std::vector<std::pair<std::string, std::string>> declarations;
    };
    std::vector<Rule> rules_;
};

COLORREF blend(COLORREF a, COLORREF b, int num, int den) {
    // Works in signed ints, so it can go down as well as up: from 200 to 100 at 1/4 gives 200 +
    // -100 * 1 / 4 = 175. A num of 0 gives a, num equal to den gives b, and den must not be 0.
    auto mix = [&](int x, int y) { return x + (y - x) * num / den; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void fill(HDC dc, const RECT& rect, COLORREF colour) {
    // The stock DC_BRUSH takes its colour from the DC, so no brush is made or deleted per call;
    // paintButton calls this for every row of pixels.
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

std::optional<Theme> parseTheme(const std::string& sheet) {
    // Only the opening comment describes the style.
    const std::string head = sheet.substr(0, sheet.find("*/"));
    const std::string name = lineValue(head, "Name:");
    if (name.empty()) return std::nullopt;

    std::map<std::string, COLORREF> palette;
    // Entries are NAME=#rrggbb with spaces between. One without '=' or a colour is passed over,
    // which also covers the empty pieces that double spaces leave; a repeated name keeps its last
    // colour.
    for (const std::string& entry : split(lineValue(head, "Palette:"), ' ')) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        auto c = coloursIn(std::string_view(entry).substr(eq + 1));
        if (!c.empty()) palette[entry.substr(0, eq)] = c.front();
    }
    auto role = [&](const char* r, int system) {
        auto it = palette.find(r);
        // The system's colour is read while parsing, so the Theme keeps it even if the system's
        // colours change later.
        return it != palette.end() ? it->second : GetSysColor(system);
    };

    const Sheet s(sheet);
    // Value-initialised, so buttonRadius is 0, for square corners, unless the sheet gives one.
    Theme t{};
    t.name = name;
    t.window = s.colour("QWidget", "background-color", role("Window", COLOR_BTNFACE));
    t.text = s.colour("QWidget", "color", role("WindowText", COLOR_BTNTEXT));
    t.label = s.colour("QLabel", "color", t.text);
    const COLORREF mid = role("Mid", COLOR_BTNSHADOW);
    t.edit = s.field("QLineEdit", {role("Base", COLOR_WINDOW), role("Text", COLOR_WINDOWTEXT), mid,
                                   role("Highlight", COLOR_HIGHLIGHT)});
    t.memo = s.field("QPlainTextEdit", t.edit);
    const COLORREF face = role("Button", COLOR_BTNFACE);
    t.button = s.button("QPushButton", {face, face, role("ButtonText", COLOR_BTNTEXT), mid});
    // Falls back on the finished normal look, so a sheet that changes only the hover background
    // keeps the normal text and border.
    t.buttonHover = s.button("QPushButton:hover", t.button);
    // A button pressed with the mouse is hovered too.
    t.buttonPressed = s.button("QPushButton:pressed", t.buttonHover);
    t.buttonDisabled = s.button("QPushButton:disabled", t.button);
    t.buttonFocusBorder = s.border("QPushButton:focus", role("Highlight", COLOR_HIGHLIGHT));
    if (auto radius = s.value("QPushButton", "border-radius")) {
        // atoi stops at the unit, so "6px" gives 6; a value that does not start with a number
        // gives 0.
        t.buttonRadius = std::max(0, std::atoi(radius->c_str()));
    }
    t.toolTipBase = s.colour("QToolTip", "background-color", role("ToolTipBase", COLOR_INFOBK));
    t.toolTipText = s.colour("QToolTip", "color", role("ToolTipText", COLOR_INFOTEXT));
    t.plainFrame = {t.window, mid, t.label, mid};
    const std::string frame = "QFrame#";
    for (const std::string& selector : s.selectors()) {
        // rfind from position 0 tests only the start of the selector. One with a space, such as
        // "QFrame#bar QLabel", is read by frame() as part of "QFrame#bar"; a name found only in
        // that form gets no entry and so the plain frame.
        if (selector.rfind(frame, 0) != 0 || selector.find(' ') != std::string::npos) continue;
        t.frames[selector.substr(frame.size())] = s.frame(selector, t.plainFrame);
    }
    return t;
}

void frameRect(HDC dc, const RECT& rect, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void paintButton(HDC dc, const RECT& rect, const Theme& theme, ButtonState state, bool focused,
                 COLORREF backdrop, const std::wstring& caption, int dpi) {
    const ButtonLook& look = state == ButtonState::hover      ? theme.buttonHover
                             : state == ButtonState::pressed  ? theme.buttonPressed
                             : state == ButtonState::disabled ? theme.buttonDisabled
                                                              : theme.button;
    // As in the sheet: the focus border wins over hover and pressed, and
    // a disabled button shows none.
    const COLORREF border =
        focused && state != ButtonState::disabled ? theme.buttonFocusBorder : look.border;
    // The whole rectangle first, so that the backdrop shows in the corners the rounded face leaves
    // free.
    fill(dc, rect, backdrop);

    // GDI wants the corner ellipse's full width, hence twice the radius: a radius of 4 at 144 DPI
    // scales to 6 and gives 12.
    const int diameter = 2 * MulDiv(theme.buttonRadius, dpi, 96);
    HRGN face = CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, diameter + 1,
                                   diameter + 1);
    // The DC clips with a copy of the region, so `face` remains ours to delete.
    SelectClipRgn(dc, face);
    const int height = static_cast<int>(rect.bottom - rect.top);
    for (int y = 0; y < height; ++y) {
        RECT row{rect.left, rect.top + y, rect.right, rect.top + y + 1};
        // At a height of 21 the rows run from 0/20, the top colour, to 20/20, the bottom one. The
        // max keeps a height of 1 from dividing by zero.
        fill(dc, row, blend(look.top, look.bottom, y, std::max(1, height - 1)));
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(face);

    HPEN pen = CreatePen(PS_SOLID, 1, border);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // RoundRect also fills its inside with the current brush; the null brush leaves the gradient
    // as painted.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, diameter, diameter);
    // The old objects go back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    RECT text = rect;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look.text);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace Zorv::Ui::Win32
