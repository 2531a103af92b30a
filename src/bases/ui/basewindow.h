#pragma once
// The open base's captions on the window: each field's caption stands on the
// card (the Note's on the search page), and the other pages, the result
// grids and the main list's titles follow them.

#include <QString>
#include <QStringList>

class TForm1;

namespace basewindow {

// The caption of a field slot (1..24) as the window shows it now.
QString masterCaption(const TForm1 &form, int slot);
// The 24 captions in slot order.
QStringList masterCaptions(const TForm1 &form);
// Puts the 24 captions (slot order) on every page; byFieldName is the base
// switch's form, which also gives the result columns their default widths.
void applyFieldLabels(TForm1 &form, const QStringList &captions, bool byFieldName);
// A field whose caption starts with "_" is private; a field without a
// caption keeps what it was.
void updatePrivateFields(const TForm1 &form);

} // namespace basewindow
