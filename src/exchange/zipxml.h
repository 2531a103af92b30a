#pragma once
// The parts of an .xlsx package read as XML, straight out of the zip: what
// the .xlsx reader of the workbook layer stands on.

#include "exchange/workbook.h"

#include <QString>
#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>

#include <expat.h>
#include <zip.h>

namespace workbook {

// An element's or attribute's name without its prefix: "x:c" is "c".
inline std::string_view localName(const char *name)
{
    // Every element and attribute of a sheet comes through here: one pass
    // finds both the end and the prefix.
    const char *local = name;
    const char *end = name;
    for (; *end; ++end)
        if (*end == ':')
            local = end + 1;
    return std::string_view(local, std::size_t(end - local));
}

// Whether an element's or attribute's name is the one given. The names of
// every cell are compared several times: this compares them in place.
template <std::size_t N>
inline bool named(std::string_view name, const char (&wanted)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), wanted, N - 1) == 0;
}

// The value of an attribute of the element just started, by its local
// name; null when it has none.
inline const char *attributeOf(const char **attributes, std::string_view name)
{
    for (; *attributes; attributes += 2)
        if (localName(attributes[0]) == name)
            return attributes[1];
    return nullptr;
}

inline QString attributeText(const char **attributes, std::string_view name)
{
    const char *value = attributeOf(attributes, name);
    return value ? QString::fromUtf8(value) : QString();
}

// What one part of the package is read for.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char **attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

class EntryUnpacker;

// An entry of the zip read as XML, a block at a time, by expat. Element and
// attribute names reach the handler without their prefix, so workbooks
// that write "x:c" read as those that write "c". The handler may pause the
// reading (after a row, say); parse() then returns and goes on from there
// when called again.
class ZipXml
{
public:
    // The entry is refused before it is read when it claims more than
    // largest bytes unpacked; the unpacked size is counted as it comes too,
    // whatever the entry claims, and the reading stops as soon as it goes
    // past largest or the limits (the ratio, one tag's size), or when *stop
    // becomes true (ReadingStopped).
    ZipXml(zip_t *zip, zip_int64_t index, const QString &path, XmlHandler &handler, const ReadLimits &limits,
           qint64 largest, const std::atomic<bool> *stop);
    ~ZipXml();
    ZipXml(const ZipXml &) = delete;
    ZipXml &operator=(const ZipXml &) = delete;

    // Reads on until the handler pauses (true) or the entry ends (false).
    // A damaged or cut entry throws WorkbookError.
    bool parse();
    // From a handler: stop after the element in hand.
    void pause() { XML_StopParser(m_parser, XML_TRUE); }

    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

private:
    void checkSize() const;
    [[noreturn]] void tooLarge() const;
    // False when paused.
    bool check(XML_Status status);
    [[noreturn]] void failed();
    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes);
    static void XMLCALL onEnd(void *self, const XML_Char *name);
    static void XMLCALL onText(void *self, const XML_Char *text, int length);

    QString m_path;
    XmlHandler &m_handler;
    ReadLimits m_limits;
    qint64 m_largest;
    const std::atomic<bool> *m_stop;
    QString m_entry;
    zip_file_t *m_file = nullptr;
    XML_Parser m_parser = nullptr;
    std::unique_ptr<EntryUnpacker> m_unpacker; // reads m_file: made after it, gone before it
    bool m_final = false;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_packed = 0;
};

} // namespace workbook
