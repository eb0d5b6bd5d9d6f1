/*
 * Holds an INI file as nested sorted maps, answers typed lookups from them and writes the whole
 * document back. Loading settles two things for the rest of the object's life: the form the maps'
 * text is in (Windows-1250, or UTF-8 for a file kept in UTF-16) and whether the file may be
 * written at all. Lookups and sets then cross between the caller's text and the maps' form through
 * inner() and outer(), so callers need not know which one is in use.
 */
#include "config/MyIni.h"

#include <sstream>
#include <string_view>

#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "util/Strings.h"

namespace {

// Decimal extraction as a stream does it: leading blanks, optional sign,
// digits; trailing text ignored; no number or overflow fails.
bool readInt32(const std::string& text, std::int32_t& out) {
    std::istringstream in(text);
    std::int32_t v = 0;
    in >> v;
    if (in.fail()) return false;
    out = v;
    return true;
}

// A UTF-16 file's text as UTF-8, and its byte order; nothing for any
// other file.
bool decodeUtf16(const std::string& bytes, std::string& utf8, bool& bigEndian) {
    const std::string_view text(bytes);
    if (!text.starts_with("\xFF\xFE") && !text.starts_with("\xFE\xFF")) return false;
    bigEndian = text[0] == '\xFE';
    utf8 = Zorv::Platform::utf16ToUtf8(text.substr(2), bigEndian);
    return true;
}

// `text` up to its first CR or LF.
std::string firstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

template <typename T>
std::string format(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

MyIni::MyIni(std::string fileName) : fileName_(std::move(fileName)) { load(fileName_); }

// Leaves fileName_ empty, which writeBack() takes as a document that has no file to write.
MyIni::MyIni(const std::string& fileName, NoWrite) { load(fileName); }

MyIni MyIni::readOnly(const std::string& fileName) { return MyIni(fileName, NoWrite{}); }

MyIni::~MyIni() { (void)writeBack(); }

bool MyIni::writeBack() {
    if (fileName_.empty() || !writeBack_) return false;
    // Cleared before the attempt, so a failed write is not tried again by the destructor, and a
    // set() made after this call no longer reaches the file.
    writeBack_ = false;
    std::string bytes = serialise(sections_);
    // The maps hold UTF-8 in this case; the byte-order mark has to go back in front, since
    // decodeUtf16() knows such a file by it alone.
    if (encoding_ != Encoding::cp1250) {
        const bool bigEndian = encoding_ == Encoding::utf16be;
        bytes = (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Zorv::Platform::utf8ToUtf16(bytes, bigEndian);
    }
    // Measured after encoding, as load() limits the file's bytes: 600 KB of plain ASCII text
    // passes in Windows-1250 but doubles in UTF-16 and is refused.
    if (bytes.size() > kMaxFileBytes) return false;
    return Zorv::Platform::replaceFileAtomically(fileName_, bytes);
}

void MyIni::load(const std::string& fileName) {
    std::string bytes;
    // A read error part-way keeps what was read before it.
    const auto status = Zorv::Platform::readRegularFile(fileName, bytes, kMaxFileBytes);
    writeBack_ = status != Zorv::Platform::ReadStatus::Unusable;
    std::string utf8;
    bool bigEndian = false;
    // A UTF-16 file whose characters all fit Windows-1250 falls through to parse(), which converts
    // it; encoding_ then stays cp1250 and the next write changes the file's form.
    if (decodeUtf16(bytes, utf8, bigEndian) && Zorv::Platform::firstUnencodable(utf8)) {
        encoding_ = bigEndian ? Encoding::utf16be : Encoding::utf16le;
        sections_ = parseText(utf8);
        return;
    }
    sections_ = parse(bytes);
}

std::string MyIni::inner(const std::string& text) const {
    return encoding_ == Encoding::cp1250 ? text : Zorv::Platform::cp1250ToUtf8(text);
}

// Only the returned copy is converted. The map keeps its UTF-8, so reading a value cannot change
// what is written back.
std::string MyIni::outer(const std::string& text) const {
    return encoding_ == Encoding::cp1250 ? text : Zorv::Platform::utf8ToCp1250(text);
}

MyIni::Document MyIni::parse(const std::string& bytes) {
    std::string utf8;
    bool bigEndian = false;
    if (decodeUtf16(bytes, utf8, bigEndian)) return parseText(Zorv::Platform::utf8ToCp1250(utf8));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return parseText(bytes.substr(3));
    return parseText(bytes);
}

MyIni::Document MyIni::parseText(const std::string& text) {
    Document doc;
    std::string current;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The empty line between CR and LF is skipped like any other.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Zorv::trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        if (line[0] == '[') {
            current.clear();
            // Brackets are dropped wherever they stand, so "[A]B" names section AB. "[]" leaves no
            // name, and the keys below it are skipped until the next header.
            for (char c : line)
                if (c != '[' && c != ']') current.push_back(c);
            continue;
        }
        if (current.empty()) continue;
        std::size_t eq = line.find('=');
        // A line without '=' is not kept in the document, so the next write drops it from the
        // file.
        if (eq == std::string::npos) continue;
        // The first '=' splits the line, so a value may hold more of them. Blanks beside it stay:
        // "a = 1" gives the key "a " and the value " 1". The section is created here, with its
        // first key, so a header with no keys under it leaves nothing.
        doc[current].emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return doc;
}

std::string MyIni::serialise(const Document& doc) {
    std::string out;
    for (const auto& [name, keys] : doc) {
        // set() can create an unnamed section; written out as "[]", its keys would be skipped by
        // parseText() anyway.
        if (name.empty()) continue;
        out += '[';
        out += name;
        out += "]\n";
        for (const auto& [key, value] : keys) {
            out += key;
            out += '=';
            out += value;
            out += '\n';
        }
    }
    return out;
}

// Returns a pointer into sections_, still in the maps' form, so text meant for a caller must go
// through outer().
const std::string* MyIni::findInner(const std::string& section, const std::string& key) const {
    auto s = sections_.find(inner(section));
    if (s == sections_.end()) return nullptr;
    auto k = s->second.find(inner(key));
    if (k == s->second.end()) return nullptr;
    return &k->second;
}

std::string MyIni::get(const std::string& section, const std::string& key,
                       const std::string& def) const {
    const std::string* v = findInner(section, key);
    return v ? outer(*v) : def;
}

std::int32_t MyIni::get(const std::string& section, const std::string& key,
                        std::int32_t def) const {
    const std::string* v = findInner(section, key);
    std::int32_t n = 0;
    // The number is read without outer(), since digits and signs are the same bytes in
    // Windows-1250 and UTF-8.
    return v && readInt32(*v, n) ? n : def;
}

bool MyIni::get(const std::string& section, const std::string& key, bool def) const {
    const std::string* v = findInner(section, key);
    std::int32_t n = 0;
    if (!v || !readInt32(*v, n)) return def;
    if (n == 0) return false;
    if (n == 1) return true;
    // A number other than 0 or 1 counts as unusable: "2" gives the default, not true.
    return def;
}

std::optional<std::string> MyIni::find(const std::string& section, const std::string& key) const {
    const std::string* v = findInner(section, key);
    return v ? std::optional<std::string>(outer(*v)) : std::nullopt;
}

std::optional<std::int32_t> MyIni::toInt32(const std::string& value) {
    std::int32_t n = 0;
    return readInt32(value, n) ? std::optional<std::int32_t>(n) : std::nullopt;
}

void MyIni::set(const std::string& section, const std::string& key, const std::string& value) {
    // Without the cut at the line end, a value such as "1\nb=2" would come back from the next load
    // as a second key. Unlike parsing, where the first occurrence wins, this replaces the value
    // already there.
    sections_[inner(firstLine(section))][inner(firstLine(key))] = inner(firstLine(value));
}
void MyIni::set(const std::string& section, const std::string& key, std::int16_t value) {
    set(section, key, format(static_cast<int>(value)));
}
void MyIni::set(const std::string& section, const std::string& key, std::uint32_t value) {
    set(section, key, format(value));
}
void MyIni::set(const std::string& section, const std::string& key, std::int32_t value) {
    set(section, key, format(value));
}
void MyIni::set(const std::string& section, const std::string& key, bool value) {
    set(section, key, std::string(value ? "1" : "0"));
}
