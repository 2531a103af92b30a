#pragma once
// The check for missing pictures: the records of a base whose first picture
// names a file that is not in the base's picture folder, and the text list
// of them that the user may save.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

namespace reports {

struct MissingPicture {
    QString reference;
    QString picture1;   // as stored
};

// Called now and then during the check, and for the last record, with the
// number of the record just tested, counted from 0, and the number of
// records: a bar at last * 100 / total shows how much came before it. True
// stops the check, which then returns what it found so far.
using CheckProgress = std::function<bool(qint64 last, qint64 total)>;

// The records of a table, in the order of their reference, whose Picture1
// is not empty and names no file under the picture folder (a stored full
// path is looked for under the folder too, and so is listed). The second
// picture and the attached file are not looked at. Reads the base through
// a statement of its own. Throws DatabaseError with the engine's message.
QVector<MissingPicture> missingPictures(QSqlDatabase db, const QString &table, const QString &picturesPath,
                                        const CheckProgress &progress = {});

// The saved list: one line per record, "number|reference|picture|" then
// CR LF, numbered from 1, in the Windows-1252 code page (a character it
// lacks becomes "?"). No header, nothing escaped.
QByteArray missingPictureList(const QVector<MissingPicture> &rows);

// The window's caption and the boxes of its save command.
QString missingPicturesCaption(bool french);
QString listSaveTitle(bool french);
QString listOverwriteQuestion(const QString &path, bool french);
QString listCreatedMessage(const QString &path, bool french);
QString listNotWrittenMessage(const QString &path, const QString &reason, bool french);

} // namespace reports
