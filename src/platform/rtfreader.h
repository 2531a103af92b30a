#pragma once
// A reader for the small part of rich text that the help pages use: groups,
// paragraphs and line breaks, bold, italic, underline, font size, paragraph
// alignment, "\'hh" bytes in the Windows-1252 code page and "\uN" characters.
// Font, colour and style tables and other destinations are skipped.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace rtf {

// True when the bytes open as a rich-text document ("{\rtf").
bool isRtf(const QByteArray &bytes);

// Replaces the document's content by the rich text. Returns false, leaving
// the document untouched, when the bytes are not rich text.
bool read(const QByteArray &bytes, QTextDocument &doc);

// The text of bytes in the Windows-1252 code page.
QString fromWindows1252(const QByteArray &bytes);
QChar windows1252Char(uchar byte);

} // namespace rtf
