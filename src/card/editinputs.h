#pragma once
// What the Modification and Création pages ask of the record and the user
// alike: the current record, the messages of a refused value, and the
// picture and attached-file choices as they are stored.

#include "bases/record.h"

#include <QString>

class MainList;

namespace card {

// The main list's current record, or an empty one when there is none.
CollectionRecord currentOrEmpty(const MainList &list);

QString invalidQuantityMessage(const QString &text);
// What a record command says when no base could be opened.
QString noBaseOpenMessage();

// Asks for a picture file in the base's picture folder: the path as
// stored, relative to that folder; empty when the user chose none.
QString askPictureFile(const QString &picturesFolder);
// Asks for a file to attach: its full path; empty when the user chose none.
QString askAttachedFile();

} // namespace card
