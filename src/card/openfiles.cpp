// Opening a record's files: the rules behind the card's three open buttons.

#include "card/openfiles.h"
#include "platform/desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace card {

namespace {

// Kinds of file that the desktop would run, or that start a program of
// their choosing (a desktop entry names the command it runs). The scripts
// of the usual languages are kinds of application/x-executable.
const char *const RunnableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-bat",
    "application/x-ms-shortcut",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/x-appimage",
};

bool isRunnableType(const QMimeType &type)
{
    for (const char *name : RunnableTypes)
        if (type.inherits(QLatin1String(name)))
            return true;
    return false;
}

// The messages of the failed requests; "%s" marks where the stored value goes.
struct FailureText {
    int result;
    const char *text;
};

const FailureText FailureTexts[] = {
    {0, "Désolé, mais l'ordinateur est à court de mémoire"},
    {2, "Désolé, mais le programme ou l'objet suivant :\n\" %s \"\n ne peut pas être ouvert dans la configuration "
        "actuelle.\n\nVEUILLEZ DÉCLARER DANS WINDOWS \nUNE ASSOCIATION POUR CETTE EXTENSION !"},
    {3, "Chemin introuvable"},
    {5, "Accés refusé au fichier %s"},
    {8, "Mémoire insuffisante pour terminer l'opération"},
    {11, "Le fichier %s est invalide"},
    {26, "Erreur de partage"},
    {27, "Le fichier %s  a une association Windows incorrecte.\n\nVEUILLEZ FAIRE\n \"Poste de travail->Outils->Option "
         "des dossiers->Types de fichiers->Modifier\" !"},
    {28, "Désolé, mais la transaction DDE a échoué (Time-out)"},
    {29, "Désolé, mais la transaction DDE a échoué"},
    {30, "Désolé, mais une autre transaction DDE est en cours"},
    {31, "Le fichier %s  n'a pas d'association Windows.\n\nVEUILLEZ FAIRE\n \"Poste de travail->Outils->Option des "
         "dossiers->Types de fichiers->Nouveau\" !"},
    {32, "Désolé, DLL manquante"},
};

// The template with the value put in place of each "%s", as plain text: a
// "%" or "%1" inside the value stays as it is.
QString fillIn(const QString &text, const QString &value)
{
    return text.split(QStringLiteral("%s")).join(value);
}

} // namespace

QString recordFilePath(const QString &stored, const QString &folder)
{
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (QDir::isAbsolutePath(path) || drive.match(path).hasMatch() || folder.isEmpty())
        return path;
    return QDir(folder).filePath(path);
}

bool isRunnable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(2) == "#!")
        return true;
    QMimeDatabase db;
    const QMimeType byName = db.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    const QMimeType byContent = db.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    if (isRunnableType(byName) || isRunnableType(byContent))
        return true;
    // Marked executable: only a known document (a picture, a PDF...) on a
    // disk that marks every file so is handed over.
    return info.isExecutable()
           && (byContent.isDefault() || byContent.inherits(QStringLiteral("text/plain"))
               || byContent.name() == QLatin1String("application/x-zerosize"));
}

OpenResult openFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? FileNotFound : PathNotFound;
    if (!info.isReadable())
        return AccessDenied;
    if (isRunnable(path))
        return Refused;
    return desktop::current().openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? Opened : NoAssociation;
}

QString openFailureMessage(int result, const QString &stored, bool french)
{
    if (result == Refused)
        return french ? fillIn(QStringLiteral("Le fichier %s est un programme ou un script : Vitrorama ne l'exécute "
                                              "pas.\n\nOuvrez-le vous-même si vous êtes sûr de son origine."),
                               stored)
                      : fillIn(QStringLiteral("The file %s is a program or a script: Vitrorama does not run it.\n\n"
                                              "Open it yourself if you are sure where it comes from."),
                               stored);
    for (const FailureText &f : FailureTexts)
        if (f.result == result)
            return fillIn(QString::fromUtf8(f.text), stored);
    return QStringLiteral("Switch error 789");
}

} // namespace card
