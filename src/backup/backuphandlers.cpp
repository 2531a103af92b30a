// The backup page's commands and the close handler that ends with the
// automatic backup.

#include "backup/backuparchive.h"
#include "backup/backupcommands.h"
#include "bases/basestate.h"
#include "bases/datamodule.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QCoreApplication>

using shell::tr2;

void TForm1::FormClose()
{
    DM->closeBaseDatasets();
    if (!ctl<QCheckBox>(QStringLiteral("CheckBox2"))->isChecked())
        return;
    setWindowTitle(QString(73, QLatin1Char(' '))
                   + tr2(QStringLiteral("************ ATTENDRE : SAUVEGARDE EN COURS ************"),
                         QStringLiteral("************ WAIT : BACKUP IN PROGRESS ************")));
    // One pass, so that the caption is painted before the work begins.
    QCoreApplication::processEvents();
    backup::backUpAllBases(shell::DatabasePath);
}

void TForm1::BitBtn66Click()
{
    const int n = bases::CurrentBase;
    prompts::FileDialogRequest request;
    if (n >= 1 && n <= 7)
        request.fileName = backup::manualArchiveName(n);
    else
        prompts::message(QStringLiteral("Base inconnue.  Erreur 35b"));
    request.folder = shell::DatabasePath;
    request.defaultExtension = QStringLiteral("zip");
    // Both spellings, since names differ by case here.
    request.filter = QStringLiteral("ZIP (*.zip)|*.zip;*.ZIP");
    request.title = tr2(QStringLiteral("Nom du fichier Zip à créer"), QStringLiteral("Zip file to create"));
    const QString archive = prompts::current().saveFile(request);
    if (archive.isEmpty())
        return;
    backup::backUpBase(shell::DatabasePath, n, archive);
}
