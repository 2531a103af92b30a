/*
 * Offers two actions on the open base: restoring it from its automatic backup archive, and writing
 * a manual zip backup of it to a file the user picks. build() makes the two buttons and routes
 * their clicks through the frame. BusyControls gets the same buttons from baseCommands() and puts
 * them out of use while a long command walks the base. A restore first checks the base number, any
 * edit in progress, the user's consent and that the base file exists. It then reads the whole
 * archive, and only then hands the unpacked file to the session to replace the base.
 */
#include "backup/ui/backuppage.h"

#include "backup/backuparchive.h"
#include "backup/backupcommands.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basereplace.h"
#include "bases/basecount.h"
#include "bases/captions.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QFileInfo>

using language::tr2;

BackupPage::BackupPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent), m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("_Sauvegarde"));
    // The lambda reads the members only when it is called, so it yields the buttons build() made
    // rather than the null pointers they hold here.
    new BusyControls(m_session, this, [this] { return baseCommands(); });
}

void BackupPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void BackupPage::build()
{
    m_restoreAutomaticBackup = ui::button(this, QStringLiteral("BitBtn19"), QRect(25, 32, 260, 25), QStringLiteral("Recharger la sauvegarde automatique"));
    m_backUpManually = ui::button(this, QStringLiteral("BitBtn66"), QRect(25, 72, 260, 25), QStringLiteral("Sauvegarder manuellement la base active"));
    ui::onClick(m_frame, m_restoreAutomaticBackup, this, &BackupPage::onRestoreAutomaticBackup);
    ui::onClick(m_frame, m_backUpManually, this, &BackupPage::onBackUpManually);
}

QList<QWidget *> BackupPage::baseCommands() const
{
    return {m_restoreAutomaticBackup, m_backUpManually};
}

void BackupPage::onBackUpManually()
{
    // The base number also picks the suggested archive name and the base that backUpBase writes.
    const int n = m_session.number();
    prompts::FileDialogRequest request;
    if (bases::isBaseNumber(n))
        request.fileName = backup::manualArchiveName(n);
    else
        prompts::message(QStringLiteral("Base inconnue.  Erreur 35b"));
    request.folder = m_session.databaseFolder();
    request.defaultExtension = QStringLiteral("zip");
    // Both spellings, since names differ by case here.
    request.filter = QStringLiteral("ZIP (*.zip)|*.zip;*.ZIP");
    request.title = tr2(QStringLiteral("Nom du fichier Zip à créer"), QStringLiteral("Zip file to create"));
    const QString archive = prompts::current().saveFile(request);
    // An empty name, as from a cancelled dialog, writes nothing.
    if (archive.isEmpty())
        return;
    backup::backUpBase(m_session.databaseFolder(), n, archive);
}

void BackupPage::onRestoreAutomaticBackup()
{
    const int n = m_session.number();
    // Valid numbers run from 1 to bases::BaseCount; 0 or 8, for example, stop here before anything
    // is asked.
    if (!bases::isBaseNumber(n)) {
        prompts::message(QStringLiteral("Base inconnue.  Erreur 35"));
        return;
    }
    // An edit in progress is not dropped behind the user's back.
    if (!m_frame.confirmLeaveEditing())
        return;
    // Only the path is computed here; the archive is not opened until the user has agreed and the
    // base file is found.
    const QString archive = backup::autoArchivePath(m_session.databaseFolder(), n);
    prompts::beep();
    const QString warning =
        tr2(QStringLiteral("ATTENTION !!! La base de données \"%1\" va être détruite\npour être remplacée par la "
                           "sauvegarde plus ancienne.\n\nLES DONNÉES ACTUELLES SERONT DÉFINITIVEMENT PERDUES."),
            QStringLiteral("WARNING !!! The database \"%1\" will be destroyed\nto be replaced by the backup which is "
                           "older.\n\nTHE CURRENT DATA WILL DEFINITLY BE LOST."))
            .arg(m_session.name());
    // Only Abort stops the restore; an Ok answer goes on.
    if (prompts::current().ask(warning, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
        == prompts::Answer::Abort)
        return;
    // The restore replaces an existing base file, so a folder without one stops here, after the
    // warning, with nothing changed.
    if (!QFileInfo::exists(basestore::baseFilePath(m_session.databaseFolder(), basestore::tableName(n)))) {
        prompts::message(tr2(QStringLiteral("Base de données non trouvée, erreur 32"),
                             QStringLiteral("Database not found, error 32")));
        return;
    }

    // Everything is checked before the open base is touched: a missing,
    // damaged or foreign archive leaves it open and unchanged.
    backup::RestoreSource source;
    try {
        // Any VitroError from reading the archive ends the restore, and the message names the
        // archive and the reason.
        source = backup::readRestoreArchive(archive, n, m_session.databaseFolder());
    } catch (const VitroError &e) {
        prompts::error(tr2(QStringLiteral("Il y a eu un problème durant la restauration de la sauvegarde\n\n"),
                           QStringLiteral("There has been a problem while trying to restore the backup\n\n"))
                       + QLatin1Char('"') + archive + QStringLiteral(".\n\n") + e.message());
        return;
    }
    bases::BaseIdentity identity;
    // With labels in the archive, its captions and name become the base's. Without them, the
    // current settings are read back, e.g. "NameBase3" for base 3, so the swap rewrites the same
    // values.
    if (source.labels) {
        identity = {source.labels->captions, source.labels->name};
    } else {
        // No whole record for this base: its captions and name stay.
        const settings::AppPathsKey key;
        identity = {bases::readBaseCaptions(key, n), key.readString(QStringLiteral("NameBase%1").arg(n))};
    }
    // The return value tells where the old base file went; oldBaseNote turns it into the closing
    // sentence of the message.
    const QString oldBaseWentTo = m_session.installReplacement(n, source.baseFile, identity);
    prompts::current().message(tr2(QStringLiteral("Restauration de la sauvegarde\n\n"),
                                   QStringLiteral("Restoration from back-up\n\n"))
                                   + QLatin1Char('"') + archive + QLatin1Char('"')
                                   + tr2(QStringLiteral(" \n\ncorrectement effectuée."),
                                         QStringLiteral(" \n\nsuccessfully done."))
                                   + bases::oldBaseNote(m_session.databaseFolder(), n, oldBaseWentTo),
                               prompts::Icon::Information);
    // The base command of the restored base shows it from its first record;
    // the installation has just read its list.
    m_frame.switchToBase(n, true);
}
