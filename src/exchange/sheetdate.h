#pragma once
// Dates and times in workbooks. A workbook keeps a date as a serial number
// of days (1 is 1 January 1900, or 2 January 1904 in a workbook of the 1904
// system; the fraction is the time of day) and shows it through the
// cell's number format. A date read from a sheet is kept as the text the
// sheet shows, never as its serial number.

#include <QString>

namespace workbook {

// The format a date takes when the workbook does not say how it shows it
// (an .xls cell, a built-in short date): day/month/year.
extern const char *const DefaultDateFormat;     // "dd/mm/yyyy"
extern const char *const DefaultDateTimeFormat; // "dd/mm/yyyy hh:mm:ss"
extern const char *const DefaultTimeFormat;     // "hh:mm:ss"

// True when a number format code shows a date or a time ("dd/mm/yyyy",
// "h:mm", "[$-40C]d mmmm yyyy"); false for "General", "0.00", "@",
// "#,##0 \"m\"".
bool isDateFormat(const QString &code);

// The code of a built-in number format that shows a date or a time, by
// its id (14 is the short date); empty for any other id.
QString builtinDateFormat(int id);

// The text a sheet shows for a serial number under a date or time format
// code: "dd/mm/yyyy" gives "05/05/1934" for 12544, "15/03/1850" for
// -18187 (LibreOffice's dates before 1900). Month and day names follow the
// interface language. Empty when the number is no date a workbook can
// show (before year 1, after 31 December 9999, not finite, below 0 under a
// code that shows only a time).
QString serialDateText(double serial, const QString &code, bool from1904 = false);

// The code of a number format by which a sheet shows a number otherwise
// than as a plain number: a date, a time, a duration or a percentage. id
// is the format's number, custom the workbook's own code for that number
// when it has one. Empty for any other format (General, decimals,
// currencies), whose numbers are read in their shortest form.
QString shownFormat(int id, const QString &custom);

// The text a sheet shows for a number under such a code: "14:30" for
// 0.6041666 under "hh:mm", "25:30" for 1.0625 under "[h]:mm", "12.50%"
// for 0.125 under "0.00%". The number as generalNumberText shows it under
// an empty code, or when it is no date a workbook can show.
QString shownNumberText(double value, const QString &code, bool from1904 = false);

// The serial number of a date written "yyyy-mm-dd", "yyyy-mm-ddThh:mm:ss"
// or "yyyy-mm-dd hh:mm:ss", or of a time "hh:mm:ss" (a fraction of a day),
// in the 1900 system; -1 when the text is none of these.
double serialOfIsoText(const QString &text);

} // namespace workbook
