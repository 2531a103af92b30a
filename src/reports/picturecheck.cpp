/*
 * Finds the records of a table whose Picture1 names no file in the picture folder, and formats
 * that list and the bilingual texts of the window that shows it. missingPictures counts the rows
 * first to get a total for progress. It then steps once through Reference and Picture1 in
 * reference order, reports progress every 256 records and once more at the end, and stops early
 * when the callback asks it to.
 */
#include "reports/picturecheck.h"

#include "bases/basetable.h"
#include "card/pictures.h"
#include "exchange/asciifile.h"
#include "platform/basestore.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace reports {

namespace {

// Records tested between two reports of the progress.
constexpr qint64 ProgressEvery = 256;

} // namespace

QVector<MissingPicture> missingPictures(QSqlDatabase db, const QString &table, const QString &picturesPath,
                                        const CheckProgress &progress)
{
    // The table name is quoted because it is put into the SQL text.
    const QString from = basestore::quoteIdentifier(table);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    qint64 total = 0;
    // The count is used only as the progress total; qMax(total, tested) below keeps it from being
    // smaller than the number already tested.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from)))
        throw baseError(q.lastError());
    if (q.next())
        total = q.value(0).toLongLong();
    // rowid breaks ties between equal references, so the order does not change from one run to the
    // next.
    if (!q.exec(QStringLiteral("SELECT Reference, Picture1 FROM %1 ORDER BY %2, rowid")
                    .arg(from, basestore::orderTerm(QStringLiteral("Reference")))))
        throw baseError(q.lastError());
    QVector<MissingPicture> missing;
    qint64 tested = 0;
    while (q.next()) {
        const QString picture = q.value(1).toString();
        // An empty Picture1 is not listed. A directory with the picture's name does not count as a
        // file, so that record is listed.
        if (!picture.isEmpty() && !QFileInfo(joinPicturePath(picturesPath, picture)).isFile())
            missing << MissingPicture{q.value(0).toString(), picture};
        ++tested;
        // After the 256th record this calls progress(255, total); a true result returns the
        // records found so far.
        if (progress && tested % ProgressEvery == 0 && progress(tested - 1, qMax(total, tested)))
            return missing;
    }
    if (q.lastError().isValid())
        throw baseError(q.lastError());
    // The last record is told too, once.
    if (progress && tested % ProgressEvery != 0)
        progress(tested - 1, qMax(total, tested));
    return missing;
}

QByteArray missingPictureList(const QVector<MissingPicture> &rows)
{
    QByteArray out;
    for (int i = 0; i < rows.size(); ++i) {
        // For example, the third entry with reference R12 and picture a.jpg gives "3|R12|a.jpg|".
        const QString line = QString::number(i + 1) + QLatin1Char('|') + rows[i].reference + QLatin1Char('|')
                             + rows[i].picture1 + QLatin1Char('|');
        out += ascii::toWindows1252(line);
        out += "\r\n";
    }
    return out;
}

QString missingPicturesCaption(bool french)
{
    return french ? QStringLiteral("Photos référencées dans la base de données, mais inexistantes")
                  : QStringLiteral("Pictures indicated in the database, but not existing");
}

QString listSaveTitle(bool french)
{
    return french ? QStringLiteral("Nom du fichier Txt à créer") : QStringLiteral("Txt file to create");
}

QString listOverwriteQuestion(const QString &path, bool french)
{
    if (french)
        return QStringLiteral("Le fichier ") + path
               + QStringLiteral("\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?");
    return QStringLiteral("The file \n\n") + path
           + QStringLiteral("\nalready exist in the same directory.\n\nDo you want to destroy it ?");
}

QString listCreatedMessage(const QString &path, bool french)
{
    if (french)
        return QStringLiteral("Fichier  ") + path + QStringLiteral(" créè");
    return QStringLiteral("File \n\n") + path + QStringLiteral(" \n\nsuccessfully created.");
}

QString listNotWrittenMessage(const QString &path, const QString &reason, bool french)
{
    if (french)
        return QStringLiteral("Le fichier ") + path + QStringLiteral(" n'a pas pu être écrit :\n") + reason
               + QStringLiteral("\n\nUn fichier de ce nom qui existait est resté tel quel.");
    return QStringLiteral("The file ") + path + QStringLiteral(" could not be written:\n") + reason
           + QStringLiteral("\n\nA file of that name that existed was left as it was.");
}

} // namespace reports
