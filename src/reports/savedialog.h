#pragma once
// The one save dialog through which every command that writes a file of the
// user's choice asks for its name. The dialog keeps the file name of its
// last use: a caller that gives no name gets that one proposed again. It
// never asks whether to replace an existing file; each command asks that
// itself, in its own words.

#include <QString>

namespace reports {

// What the dialog keeps from one use to the next.
struct SaveDialog {
    QString fileName; // a bare name, without folder
};

// Shows the save dialog (tests answer it through the prompter's file
// answers) and returns the chosen full path, or an empty text when the user
// cancelled.
//   dialog            what it keeps from one use to the next
//   folder            the folder it opens in
//   fileName          the name proposed; empty proposes the name of the
//                     dialog's last use
//   title             the window title, in the caller's language
//   defaultExtension  without the dot, added to a name typed without one
//   filter            "Description|pattern", e.g. "Texte (*.txt)|*.TXT"
QString RunSaveDialog(SaveDialog &dialog, const QString &folder, const QString &fileName, const QString &title,
                      const QString &defaultExtension, const QString &filter);

} // namespace reports
