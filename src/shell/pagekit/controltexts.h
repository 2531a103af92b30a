#pragma once
// The language texts written into the controls: captions and hints by the
// table's rows, and the help pages from their files.

#include "shell/languagetexts.h"

#include <QList>

#include <functional>

class QTextEdit;
class QWidget;

namespace langtexts {

// Finds a control of a window by its name, nullptr when there is none.
using Finder = std::function<QWidget *(Window, const QString &)>;

// Writes one set: the caption or text, or the hint, of every row.
void applyRows(const std::vector<Row> &rows, bool french, const Finder &find);
// Writes the rows of one window that name root or a control inside it. The
// controls inside the widgets of `others` are left to them, and so are the
// windows of their own that root holds.
void applyWithin(QWidget *root, const std::vector<Row> &rows, Window window, bool french,
                 const QList<QWidget *> &others = {});

// The caption of a control as the sets mean it: a tab sheet's tab text, a
// label's, button's or edit box's text.
void setCaption(QWidget *w, const QString &text);
QString caption(const QWidget *w);

// Replaces a help page's content by a file: rich text, or plain text in the
// Windows code page when the file is not rich text. False, leaving the page
// as it was, when the file cannot be read.
bool loadHelpPage(QTextEdit *page, const QString &path);

} // namespace langtexts
