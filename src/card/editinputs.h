#pragma once
// What the Modification and Création pages do alike: their inputs read and
// written by control name, the picture and attached-file choosers, the slot
// inputs shown for the captioned fields. The main list's moves reset the
// Modification page's commands as well.

#include "bases/fields.h"
#include "bases/record.h"

#include <QHash>
#include <QString>

#include <initializer_list>

class TForm1;

namespace card {

// The text of a line edit, an editable combo box or a memo.
QString inputText(TForm1 &form, const QString &name);
void setInputText(TForm1 &form, const QString &name, const QString &text);

// The Modification page's store and cancel commands serve an edit; its
// delete command serves browsing.
void setBrowseButtons(TForm1 &form, bool editing);

// The main list's current record, or an empty one when there is none.
CollectionRecord currentOrEmpty();

QString invalidQuantityMessage(const QString &text);
// What a record command says when no base could be opened.
QString noBaseOpenMessage();

// What the Modification page's editors were last loaded with: the row, the
// record as shown, and the text each editor took. An editor may hold less
// than the value (its width, its own line breaks), so a save compares an
// editor with what it took, never with the stored value.
struct LoadedRecord {
    qint64 rowid = -1;
    CollectionRecord record;
    QHash<QString, QString> texts; // by editor name
};
void rememberLoaded(TForm1 &form, const CollectionRecord &record);
const LoadedRecord &loadedRecord();
// Whether the user changed an editor of the Modification page since it was
// loaded.
bool editorChanged(TForm1 &form, const char *editor);

// A chosen picture goes into the input relative to the base's picture
// folder; an attached file with its full path.
void choosePicture(TForm1 &form, const QString &input);
void chooseAttachedFile(TForm1 &form, const QString &input);

// Shows a slot's input, and the chooser beside the three file slots, only
// where the slot has a caption. The name slot is always shown.
void showCaptionedInputs(TForm1 &form, const char *fields::Slot::*input, const char *const (&choosers)[3]);

// The quantity input in yellow and the file inputs in grey, so the inputs
// that want care stand out.
void markSpecialInputs(TForm1 &form, const QString &quantity, std::initializer_list<const char *> fileInputs);

} // namespace card
