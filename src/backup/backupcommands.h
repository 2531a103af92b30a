#pragma once
// The backup commands without their window: the automatic backup of every
// base at exit and the manual backup of one base. Their questions and
// messages go through the prompter.

#include <QByteArray>
#include <QString>

namespace backup {

// The labels file as the settings hold it now.
QByteArray currentLabelsFile();

// Saves each of the seven bases of databasePath (ending with a separator)
// into its own automatic archive. A base whose file, name and captions are
// those its archive was noted with (archivestamp.h) keeps that archive; the
// others are written at once, each on a thread, when the disk has room for
// all their files together, else one after the other. A new archive takes
// the place of the previous one only once it is written and checked, and
// only after a question when it is smaller; the questions and messages come
// in base order once the writing is over. A base that fails is reported
// and keeps its previous archive (one that failed beside the others is
// first tried again alone); the others go on.
void backUpAllBases(const QString &databasePath);

// What an exit backup stopped by a kill left in databasePath: the zip
// writer's unfinished files ("Vitrorama_AutoSave<n>_tmp.zip.XXXXXX") go;
// a finished "Vitrorama_AutoSave<n>_tmp.zip" goes when the base's archive
// is there, and takes its name when it is missing, so that a stop never
// leaves a base with no archive at all. Only for the copy that holds the
// folder (bases/baseslock.h): another copy's backup at exit writes the
// same names.
void removeStoppedBackups(const QString &databasePath);

// Saves base n of databasePath into the archive at path, asking first when
// that file exists (through the shared question form). The previous file
// stays whole until the new archive is written and checked. Reports the
// outcome.
void backUpBase(const QString &databasePath, int n, const QString &archive);

} // namespace backup
