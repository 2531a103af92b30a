#pragma once
// Text written into the program's HTML files: single-byte Windows-1252
// pages, in which every value the user typed is escaped so that it shows
// as typed and never turns into markup.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace reports {

// Appends text as HTML text: "&", "<", ">", '"' and "'" become entity
// references, a line break (CR LF, CR or LF) becomes "<BR>", and a
// character that Windows-1252 cannot hold becomes a numeric character
// reference.
void appendHtmlText(QByteArray &out, QStringView text);
QByteArray htmlText(QStringView text);
// The same for text in UTF-8.
void appendHtmlUtf8(QByteArray &out, const char *utf8, qsizetype size);

// Text of the program's own (no user value in it) in Windows-1252; a
// character the code page lacks becomes a numeric character reference.
QByteArray htmlBytes(QStringView text);

} // namespace reports
