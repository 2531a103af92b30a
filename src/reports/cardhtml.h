#pragma once
// The card HTML file: the card template filled once for each card of the
// print dialog's range, the filled copies one after the other.
//
// The template is a page of Windows-1252 text holding tags of the form
// "<#Name param=value ...>". Two kinds have a meaning here:
//   <#IMAGE ImageID=1>, <#IMAGE ImageID=2>  the card's photo 1 or 2, when
//       it is to be printed and its stored name has an extension;
//   <#Label1>, <#Label2>, ...  one table row (caption, value) for the field
//       whose card caption label has that name, exact case.
// A tag without parameters named like a field of the table ("Reference",
// any case) gives that field's value. Every other tag gives nothing; text
// outside tags is copied byte for byte.

#include "bases/fields.h"
#include "bases/record.h"
#include "reports/cardrange.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>

namespace reports {

// The template's name in the program folder, and the file's name (by base
// number) in the base's picture folder.
QString cardTemplateName();
QString cardHtmlFileName(int base);

struct CardHtmlSetup {
    std::array<QString, fields::SlotCount + 1> captions;      // by slot, 1..24
    std::array<bool, fields::SlotCount + 1> privateField{};   // by card order, 1..24
    bool photo1 = false;
    bool photo2 = false;
    bool note = false;
};

// The template filled for one card.
QByteArray fillCardTemplate(const QByteArray &cardTemplate, const CollectionRecord &record,
                            const CardHtmlSetup &setup);

// Told as the file is written: done of total (any unit). Returning false
// stops the writing.
using CardHtmlStep = std::function<bool(qint64 done, qint64 total)>;

struct CardHtmlWritten {
    int cards = 0;
    bool stopped = false; // no file was put in place
};

// Writes the filled template of each card of range, each read whole through
// base, into path: the values go to the file as they are read from the
// engine, piece by piece, never held whole as text. The file is written
// beside and put in place once complete, so a failure or a stop leaves any
// older file as it was. Throws DatabaseError when a card cannot be read and
// VitroError with the reason when the file cannot be written.
CardHtmlWritten writeCardHtmlFile(const QString &path, const QByteArray &cardTemplate, const QSqlDatabase &base,
                                  const CardRange &range, const CardHtmlSetup &setup, const CardHtmlStep &step = {});

} // namespace reports
