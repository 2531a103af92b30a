#pragma once
// The record commands of the editing pages as operations on the open base:
// each says what became of it, and the page only shows that. The store and
// the deletion of the current record are the data module's own
// (DataModule::storeEdit, deleteCurrent); the creation and the look-ups
// that read the base's table whole are here.

#include "bases/datamodule.h"

#include <QString>
#include <QStringList>

struct CollectionRecord;

namespace card {

struct Creation {
    enum Outcome { Stored, NoIndexLeft, Failed } outcome = Failed;
    // The index the new record got (Stored).
    qint64 indexUn = 0;
    // Why no index was left (NoIndexLeft), or the engine's error (Failed).
    QString message;
};

// Stores a new record with the next free index. Nothing is stored unless
// the outcome is Stored; the main list is not read again here.
Creation createRecord(DataModule &data, const CollectionRecord &record);

// True when some record of the open base holds exactly this reference.
bool referenceExists(DataModule &data, const QString &reference);

// The values a field already holds in the open base, for its pick list
// (editing::distinctValues). Throws DatabaseError.
QStringList fieldValues(DataModule &data, const QString &field);

} // namespace card
