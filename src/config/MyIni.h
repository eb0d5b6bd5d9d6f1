#pragma once
// A small INI document bound to one file. The constructor reads and parses
// the file; the destructor writes the whole document back, as one atomic
// replacement. Nothing here reports an error: a missing file gives an empty
// document; an unwritable one is silently left as it was; malformed lines
// are dropped and values that do not convert give the caller's default.
// Something at the path that cannot be read whole as a regular file is
// never written, since writing would lose what it holds: a FIFO, a device
// or a folder gives an empty document, never waited on; an unreadable file
// gives an empty one; a read error part-way, or a file larger than
// kMaxFileBytes, gives what was read before it. Nor is a document written
// that would come to more than kMaxFileBytes, since the next read would
// cut it: the file then stays as it was.
// Text is bytes in Windows-1250. A file saved as UTF-16 with a byte-order
// mark is decoded: into Windows-1250 when it holds every character, and is
// then written back in the normal form; otherwise it is kept in UTF-16
// (callers still see Windows-1250 text) and written back as UTF-16 in its
// byte order, with its byte-order mark, so no letter turns into "?".
// Threads: one thread at a time per object. Processes: several may read
// and write the same file at once; a write replaces it whole
// (Platform::replaceFileAtomically), so a reader sees one whole document.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class MyIni {
public:
    using Section = std::map<std::string, std::string>;
    using Document = std::map<std::string, Section>;

    explicit MyIni(std::string fileName);
    ~MyIni();
    MyIni(const MyIni&) = delete;
    MyIni& operator=(const MyIni&) = delete;

    // Reads `fileName` like the constructor but never writes it back.
    static MyIni readOnly(const std::string& fileName);

    // Files larger than this are not read, and so not rewritten; nor is a
    // document that would be larger written.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // Parses the bytes of an INI file: lines end at LF, CR LF or a lone CR;
    // a leading UTF-8 byte-order mark is skipped; UTF-16 (either byte order,
    // with its byte-order mark) is decoded into Windows-1250; the first
    // occurrence of a key wins.
    static Document parse(const std::string& bytes);
    // Parses text already decoded: lines, sections and keys as above.
    static Document parseText(const std::string& text);
    // Sorted sections and keys, LF line ends, unnamed section left out.
    static std::string serialise(const Document& doc);

    std::string get(const std::string& section, const std::string& key,
                    const std::string& def) const;
    std::string get(const std::string& section, const std::string& key, const char* def) const {
        return get(section, key, std::string(def));
    }
    std::int32_t get(const std::string& section, const std::string& key, std::int32_t def) const;
    bool get(const std::string& section, const std::string& key, bool def) const;
    // The key's text as it stands; nothing when the file lacks it.
    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    // A value as the 32-bit lookup reads it: nothing when no number reads.
    static std::optional<std::int32_t> toInt32(const std::string& value);

    // Every set keeps the section, key and value on one line: each ends at
    // its first CR or LF.
    void set(const std::string& section, const std::string& key, const std::string& value);
    void set(const std::string& section, const std::string& key, const char* value) {
        set(section, key, std::string(value));
    }
    void set(const std::string& section, const std::string& key, std::int16_t value);
    void set(const std::string& section, const std::string& key, std::uint32_t value);
    void set(const std::string& section, const std::string& key, std::int32_t value);
    void set(const std::string& section, const std::string& key, bool value);

    // Writes the document now, as the destructor would, which then writes
    // nothing more. True when the file holds the document.
    bool writeBack();

    // The document as parsed; in UTF-8 when the file is kept in UTF-16.
    const Document& document() const { return sections_; }

private:
    enum class Encoding { cp1250, utf16le, utf16be };
    struct NoWrite {};
    MyIni(const std::string& fileName, NoWrite);
    void load(const std::string& fileName);
    const std::string* findInner(const std::string& section, const std::string& key) const;
    // A caller's Windows-1250 text in the document's own form, and back.
    std::string inner(const std::string& text) const;
    std::string outer(const std::string& text) const;

    Document sections_;
    std::string fileName_;
    // False when the file could not be read whole, or once written: it is
    // then not written again.
    bool writeBack_ = true;
    Encoding encoding_ = Encoding::cp1250;
};
