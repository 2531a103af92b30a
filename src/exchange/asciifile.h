#pragma once
// The pipe-delimited text file in which a whole base leaves the program and
// comes back: a caption line, then one line per record, the 24 user fields in
// slot order with "|" between two values, each line ended by CR LF, in the
// Windows-1252 code page. Nothing is quoted, so the writer keeps "|" and line
// breaks out of the values and the reader splits on them alone.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QIODevice;

namespace ascii {

constexpr int ValueCount = 24;

// What the writer did to a value so that it reads back in its place.
struct ValueChanges {
    int values = 0;  // values that differ from what the base holds
};

// The broken bar that stands for "|" inside a value.
constexpr char16_t PipeStandIn = u'\u00A6';

// One line of the file, CR LF included: the values joined by "|". The last
// value is the note: its CR bytes are written as blanks and its LF bytes
// kept, the file's own rule for the note, with a blank put before each LF
// that no CR precedes, so that a line break of either kind reads back as one
// blank, never as words glued together. In every value a "|" becomes the
// broken bar and a NUL (which would make the file read as binary) a blank,
// and in the other values a line break (CR LF, CR or LF) becomes one blank; a
// character that Windows-1252 lacks becomes "?". Each value so changed is
// counted.
QByteArray encodeLine(const QStringList &values, ValueChanges *changes = nullptr);
// The same line appended to out.
void appendLine(QByteArray &out, const QStringList &values, ValueChanges *changes = nullptr);

// One value of a line, appended as appendLine writes it (note: with the
// note's rule); true when it had to change.
bool appendValue(QByteArray &out, const QString &value, bool note);

// The same from a value's UTF-8 bytes, as a base stores them, without
// decoding them into a string first. Bytes that are not valid UTF-8 are
// left to the caller (nothing is appended): how they read as text depends
// on who decodes them.
enum class Encoded { AsStored, Changed, NotUtf8 };
Encoded appendUtf8Value(QByteArray &out, const char *utf8, qsizetype size, bool note);

// Text to bytes of the code page, and back. Characters outside the code page
// become "?" and set *lossy.
QByteArray toWindows1252(const QString &text, bool *lossy = nullptr);
QString fromWindows1252(const char *bytes, qsizetype size);

// What the imports keep of a value (0-based, slot order), in characters:
// a text field its width, the note up to NoteChars, the quantity's text
// QuantityChars (far more than any number takes). A value is read in
// memory bounded by these, however long its line.
constexpr qsizetype NoteChars = qsizetype(4) << 20;
constexpr qsizetype QuantityChars = 150;
qsizetype keptChars(int value);

// Called with the bytes of the file gone through so far; true stops.
using StopAt = std::function<bool(qint64 done)>;

// What one pass over the whole file tells before it is read. Whether it can
// be read as such a file at all: an empty file has no caption line, and a
// NUL byte anywhere marks a file that is not text. And how its text is
// encoded: a file that starts with the UTF-8 byte-order mark is UTF-8, and
// so is one that is valid UTF-8 throughout and holds multi-byte sequences
// (as spreadsheets and editors save text); any other is in the code page.
// In UTF-8 a byte of a code page accent stands only in a run of such bytes,
// so the program's own files, whose accents stand among plain letters, are
// not taken for UTF-8; only a text of accents and signs side by side alone
// ("é€œ") may be. The device is back at its start afterwards; stop is
// asked after each read and ends the pass (stopped).
enum class Kind { Text, Empty, Binary };
struct FileKind {
    Kind kind = Kind::Empty;
    bool utf8 = false;
    bool stopped = false;
};
FileKind classify(QIODevice *device, const StopAt &stop = {});

// Reads the file line by line from a device. A line ends at CR (with the LF
// that follows it) or at the end of the file, and LF bytes elsewhere are
// dropped, as in the files the writer makes, whose notes keep their LF
// bytes; a file whose first line ends in LF alone has its lines ended by LF
// as well. A last line that is empty is no line. The values of a line go to
// the slots in order; the last value of a line of fewer than 24 values goes
// to the note, and the values after a 24th "|" are dropped. Of each value
// the reader keeps only what keptChars keeps and one character more (so
// that a cut is seen), the rest of a line of any length passing through a
// buffer of one read. The text is UTF-8 when utf8 is set or the file starts
// with the UTF-8 byte-order mark, else in the code page.
class Reader
{
public:
    explicit Reader(QIODevice *device, bool utf8 = false);

    // Asked after each read of the file, in the middle of a line too: true
    // ends the reading as the end of the file would, and stopped() is set.
    void setStop(const StopAt &stop) { m_stop = stop; }
    bool stopped() const { return m_stopped; }

    // The next line's 24 values (empty ones for the slots it does not
    // reach). False at the end of the file.
    bool readLine(QStringList &values);
    // The same as the bytes of the file, each view valid until the next
    // read: what an import stores is made from them without a string.
    using RawValues = std::array<QByteArrayView, ValueCount>;
    bool readLine(RawValues &values);
    // A value of the line read last as readLine(QStringList &) gives it.
    QString decode(QByteArrayView raw) const;
    // The UTF-8 a value of the line read last is stored as: its text cut
    // to width characters (0: whole), encoded; *cut tells whether it was.
    // The bytes themselves when they are that already, else made in room.
    // The result is valid while raw and room are.
    QByteArrayView storedUtf8(QByteArrayView raw, qsizetype width, QByteArray &room, bool *cut = nullptr) const;
    qint64 bytesRead() const { return m_consumed; }
    bool isUtf8() const { return m_utf8; }
    // Lines whose values beyond the 24th were dropped.
    int overlongLines() const { return m_overlong; }

private:
    bool fill();
    bool dropsLf() const { return m_ends == Ends::Cr; }
    void keep(int value, const char *from, const char *to);

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    bool m_eof = false;
    bool m_started = false;
    bool m_utf8 = false;
    enum class Ends { Unknown, Cr, Lf } m_ends = Ends::Unknown;
    int m_overlong = 0;
    StopAt m_stop;
    bool m_stopped = false;
    // What is kept of each value of the line in hand, and the most bytes
    // each may keep.
    std::array<QByteArray, ValueCount> m_kept;
    std::array<qsizetype, ValueCount> m_keptBytes{};
};

// A whole file read at once: the caption line and the record lines.
struct ParsedFile {
    QStringList captions;
    QList<QStringList> records;
    int overlongLines = 0;
};
ParsedFile parse(const QByteArray &bytes);

// A quantity as the imports store it: the number the text holds, read as
// the card reads a typed quantity (a comma stands for the decimal point);
// 0 for a text that is no number (empty, a word).
double importedQuantity(const QString &text);

} // namespace ascii
