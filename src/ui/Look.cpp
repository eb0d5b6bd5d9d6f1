/*
 * Reads a style sheet into a Look and judges how well colours contrast. parseLook takes the name
 * and palette from the opening comment, then has Sheet split the rest into rules and asks it for
 * each part's colours. Each question carries a fallback, often a part read just before, so the
 * order of the assignments in parseLook matters. The contrast functions at the end work on colours
 * alone and need no sheet.
 */
#include "ui/Look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "util/Strings.h"

namespace Zorv::Ui {

namespace {

// Trimmed, with every run of blanks inside made one space.
std::string collapse(std::string_view s) {
    std::string out;
    for (char c : trim(s)) {
        if (isBlank(c)) {
            // A blank is added only after a non-blank, so "QFrame#bar   QLabel" becomes
            // "QFrame#bar QLabel", the spelling that Sheet::frame builds for its lookup.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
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

// Every #rrggbb in `value`, in order.
std::vector<Colour> coloursIn(std::string_view value) {
    std::vector<Colour> found;
    for (std::size_t at = value.find('#'); at != std::string_view::npos; at = value.find('#', at + 1)) {
        // A colour takes seven characters with its "#". When they no longer fit here, no later "#"
        // has room either, so the search can end.
        if (at + 7 > value.size()) break;
        int v[6] = {};
        bool ok = true;
        for (std::size_t i = 0; i < 6 && ok; ++i) {
            v[i] = hexDigit(value[at + 1 + i]);
            // A negative digit marks a character that is not hexadecimal and rejects this "#"
            // alone; the search goes on behind it. Short forms such as "#fff;" are therefore
            // passed over.
            ok = v[i] >= 0;
        }
        if (ok) {
            // Each pair of digits makes one channel: "#1b2738" gives 1 * 16 + 11 = 27, then 39 and
            // 56.
            found.push_back({static_cast<std::uint8_t>(v[0] * 16 + v[1]), static_cast<std::uint8_t>(v[2] * 16 + v[3]),
                             static_cast<std::uint8_t>(v[4] * 16 + v[5])});
        }
    }
    return found;
}

// The text after `key` on the first line of `head` that holds it.
std::string lineValue(const std::string& head, const std::string& key) {
    const std::size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    // On a last line without a line break the count becomes huge, and substr cuts it to what is
    // there.
    return trim(std::string_view(head).substr(start, head.find('\n', start) - start));
}

// The rules of a sheet, in order; later rules win, as in a style sheet.
class Sheet {
public:
    explicit Sheet(const std::string& text) {
        // Comments go first, since a brace, comma or semicolon inside one would be taken for part
        // of a rule.
        const std::string plain = withoutComments(text);
        std::size_t at = 0;
        while (true) {
            const std::size_t open = plain.find('{', at);
            if (open == std::string::npos) break;
            // A rule runs to the first closing brace, so nested blocks are not understood. An
            // opening brace without a closing one ends the reading, and the rules found so far
            // stay.
            const std::size_t close = plain.find('}', open);
            if (close == std::string::npos) break;
            Rule rule;
            for (const std::string& s : split(std::string_view(plain).substr(at, open - at), ',')) {
                rule.selectors.push_back(collapse(s));
            }
            for (const std::string& d : split(std::string_view(plain).substr(open + 1, close - open - 1), ';')) {
                // Only the first colon separates, so a value may hold colons of its own, as
                // "stop:0" in a gradient does. Names are stored in lower case, and lookups must
                // ask for them that way; values keep their case.
                const std::size_t colon = d.find(':');
                if (colon == std::string::npos) continue;
                rule.declarations.emplace_back(lowerAscii(trim(std::string_view(d).substr(0, colon))),
                                               trim(std::string_view(d).substr(colon + 1)));
            }
            rules_.push_back(std::move(rule));
            at = close + 1;
        }
    }

    // The selector must equal a stored one in full: "QPushButton" does not find
    // "QPushButton:hover". The scan runs through to the end, so the last match wins, with no
    // weighing of how specific a selector is.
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

    std::vector<Colour> colours(const std::string& selector, const std::string& property) const {
        auto v = value(selector, property);
        return v ? coloursIn(*v) : std::vector<Colour>{};
    }

    Colour colour(const std::string& selector, const std::string& property, Colour fallback) const {
        auto c = colours(selector, property);
        // A value that names several colours counts by its first. One that names none, such as
        // "transparent", gives the fallback.
        return c.empty() ? fallback : c.front();
    }

    // A border colour from "border-color", else from the "border" shorthand.
    Colour border(const std::string& selector, Colour fallback) const {
        return colour(selector, "border-color", colour(selector, "border", fallback));
    }

    FieldLook field(const std::string& selector, const FieldLook& fallback) const {
        // Without a focus rule the focus border comes from the fallback's focus border, not from
        // the border just read.
        return {colour(selector, "background-color", fallback.base), colour(selector, "color", fallback.text),
                border(selector, fallback.border), border(selector + ":focus", fallback.focusBorder)};
    }

    FrameLook frame(const std::string& selector, const FrameLook& fallback) const {
        FrameLook look;
        look.background = colour(selector, "background-color", fallback.background);
        look.border = border(selector, colour(selector, "border-top", fallback.border));
        look.text = colour(selector + " QLabel", "color", fallback.text);
        // Falls back to look.border, which must therefore be set before this line.
        look.separator = colour(selector + " QLabel", "border-right", look.border);
        return look;
    }

    ButtonLook button(const std::string& selector, const ButtonLook& fallback) const {
        ButtonLook look = fallback;
        // A gradient gives its first colour to the top and its last to the bottom. A single colour
        // is both first and last, so the face is plain. With no colour at all, both ends of the
        // fallback stay.
        auto face = colours(selector, "background-color");
        if (!face.empty()) {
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
        // A list rather than a map, so that a property given twice in one rule keeps both entries
        // in order and the later one wins.
        std::vector<std::pair<std::string, std::string>> declarations;
    };
    std::vector<Rule> rules_;
};

}  // namespace

// The reference points into this Look and is good only as long as the Look lives and its frames
// entry stays.
const FrameLook& Look::frame(const std::string& controlName) const {
    auto it = frames.find(controlName);
    return it != frames.end() ? it->second : plainFrame;
}

std::optional<Look> parseLook(const std::string& sheet, const Palette& fallback) {
    // Only the opening comment describes the style.
    const std::string head = sheet.substr(0, sheet.find("*/"));
    const std::string name = lineValue(head, "Name:");
    if (name.empty()) return std::nullopt;

    Look t;
    t.name = name;
    t.sheet = sheet;
    // Entries are parted by spaces and must hold none around "=": "Window=#1b2738" stores that
    // colour under "Window". The whole list has to stand on one line, because lineValue stops at
    // the line break.
    for (const std::string& entry : split(lineValue(head, "Palette:"), ' ')) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        auto c = coloursIn(std::string_view(entry).substr(eq + 1));
        if (!c.empty()) t.palette[entry.substr(0, eq)] = c.front();
    }
    auto role = [&](const char* r) {
        // The palette line is asked before the caller's colours, so t.palette must be filled
        // before the first call. The cast gives both list elements the same type, which the braced
        // list needs.
        for (const Palette* p : {static_cast<const Palette*>(&t.palette), &fallback}) {
            auto it = p->find(r);
            if (it != p->end()) return it->second;
        }
        return Colour{};
    };

    const Sheet s(sheet);
    t.window = s.colour("QWidget", "background-color", role("Window"));
    t.text = s.colour("QWidget", "color", role("WindowText"));
    t.label = s.colour("QLabel", "color", t.text);
    const Colour mid = role("Mid");
    t.edit = s.field("QLineEdit", {role("Base"), role("Text"), mid, role("Highlight")});
    t.memo = s.field("QPlainTextEdit", t.edit);
    const Colour face = role("Button");
    t.button = s.button("QPushButton", {face, face, role("ButtonText"), mid});
    t.buttonHover = s.button("QPushButton:hover", t.button);
    // A button pressed with the mouse is hovered too.
    t.buttonPressed = s.button("QPushButton:pressed", t.buttonHover);
    // Starts from the normal button, not the hovered one, so a hover colour never shows on a
    // disabled button through the fallback.
    t.buttonDisabled = s.button("QPushButton:disabled", t.button);
    t.buttonFocusBorder = s.border("QPushButton:focus", role("Highlight"));
    if (auto radius = s.value("QPushButton", "border-radius")) {
        // atoi reads the leading number and ignores the unit, so "6px" gives 6. Text without a
        // number gives 0, and a negative radius is raised to 0.
        t.buttonRadius = std::max(0, std::atoi(radius->c_str()));
    }
    t.toolTipBase = s.colour("QToolTip", "background-color", role("ToolTipBase"));
    t.toolTipText = s.colour("QToolTip", "color", role("ToolTipText"));
    // Set before the loop, where it is the fallback for each named frame.
    t.plainFrame = {t.window, mid, t.label, mid};
    const std::string frame = "QFrame#";
    for (const std::string& selector : s.selectors()) {
        // "QFrame#bar QLabel" styles the texts on a frame and is read by Sheet::frame; here it
        // would make a frame called "bar QLabel". A name that has only such a rule gets no entry
        // and is shown as the plain frame.
        if (selector.rfind(frame, 0) != 0 || selector.find(' ') != std::string::npos) continue;
        t.frames[selector.substr(frame.size())] = s.frame(selector, t.plainFrame);
    }
    return t;
}

namespace {

// Relative luminance, as WCAG 2 defines it: 0 for black, 1 for white.
double luminance(Colour c) {
    auto linear = [](std::uint8_t channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, which keeps the result between 0 and 1.
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

}  // namespace

double contrastRatio(Colour a, Colour b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The added
    // 0.05 keeps the divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isHighContrast(const Palette& palette) {
    auto role = [&](const char* name) {
        auto it = palette.find(name);
        return it == palette.end() ? Colour{} : it->second;
    };
    constexpr double kEnhanced = 7.0;
    // A pure window: #050505 and below, or #f9f9f9 and above.
    const double window = luminance(role("Window"));
    // An empty palette passes the window test as black, yet fails here, since black on black has a
    // contrast of 1.
    return (window <= 0.0016 || window >= 0.94) && contrastRatio(role("Window"), role("WindowText")) >= kEnhanced &&
           contrastRatio(role("Base"), role("Text")) >= kEnhanced &&
           contrastRatio(role("Button"), role("ButtonText")) >= kEnhanced;
}

}  // namespace Zorv::Ui
