/*
 * Helpers for the editing pages: the record to start from, two messages in the interface language,
 * and file pickers for a picture and an attached file. The picture picker returns the path
 * relative to the pictures folder given by editing::relativePicturePath, and the other returns a
 * cleaned absolute path. Both return an empty string when the dialog gives no file.
 */
#include "card/editinputs.h"

#include "bases/datamodule.h"
#include "card/editrules.h"
#include "platform/language.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>

using language::tr2;

namespace {

// Each filter is a run of '|'-separated description and pattern pairs; patterns inside one pair
// are separated by ';'.
const char *const PictureFilter =
    "JPEG + Bitmaps (*.jpg; *.bmp)|*.jpg;*.bmp|JPEG (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp|*.*|*.*";
const char *const FileFilter = "Photo|*.bmp;*.jpg;*.jpeg;*.gif|Executable|*.exe|Archive|*.zip|Html|*.htm;*.html|Tous|*.*";

} // namespace

namespace card {

CollectionRecord currentOrEmpty(const MainList &list)
{
    // An inactive list, or one with no current row, gives an empty record instead of reading a
    // row.
    if (!list.isActive() || list.currentRow() < 0)
        return CollectionRecord();
    return list.currentRecord();
}

QString invalidQuantityMessage(const QString &text)
{
    return tr2(QStringLiteral("La quantité \"%1\" n'est pas un nombre.\nSeules les valeurs numériques sont acceptées.").arg(text),
               QStringLiteral("The quantity \"%1\" is not a number.\nOnly numerical values are accepted.").arg(text));
}

QString noBaseOpenMessage()
{
    return tr2(QStringLiteral("Aucune base n'est ouverte."), QStringLiteral("No base is open."));
}

QString askPictureFile(const QString &picturesFolder)
{
    prompts::FileDialogRequest r;
    r.title = tr2(QStringLiteral("Choix du fichier image"), QStringLiteral("Choose the picture file"));
    r.folder = picturesFolder;
    r.filter = QLatin1String(PictureFilter);
    const QString file = prompts::current().openFile(r);
    // A cancelled dialog gives an empty string, which is returned as is and never turned into a
    // relative path.
    return file.isEmpty() ? QString() : editing::relativePicturePath(picturesFolder, file);
}

QString askAttachedFile()
{
    prompts::FileDialogRequest r;
    r.title = tr2(QStringLiteral("Choix du fichier"), QStringLiteral("Choose the file"));
    r.filter = QLatin1String(FileFilter);
    const QString file = prompts::current().openFile(r);
    return file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

} // namespace card
