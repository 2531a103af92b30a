// The commands of the text and Access exchange: the text export, the text
// import, and the two steps of the Access import (the table list, then the
// import of the table chosen in it). Each reads its controls, calls the
// plain functions of asciiexchange.h and accessimport.h, and shows the
// result. The imports build the new base beside the old one, which stays
// open and untouched until the new one is complete.

#include "bases/basereplace.h"
#include "platform/language.h"
#include "bases/basesession.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "exchange/accessimport.h"
#include "exchange/asciiexchange.h"
#include "exchange/asciifile.h"
#include "exchange/exchangeprompts.h"
#include "exchange/exportend.h"
#include "exchange/importend.h"
#include "exchange/textaccess.h"
#include "exchange/ui/excelcommands.h"
#include "exchange/ui/exchangepage.h"
#include "exchange/ui/exchangerun.h"
#include "platform/accessdb.h"
#include "platform/basestore.h"
#include "platform/childreader.h"
#include "platform/prompts.h"
#include "shell/pagekit/pageframe.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// While the helper opens a database or a table there is no count to show:
// from the start of the work the bar only says that it works, and Abort is
// heard. The call runs open with the stop it takes.
template<typename Open>
void openWhileBusy(exchange::ExchangeRun &run, const Open &open)
{
    run.run([&run, &open] {
        run.working();
        open([&run] { return run.working(); });
    });
}

// An Abort clicked while the opening gave its last answer is still heard:
// the opening is abandoned rather than going on to the copy.
void stopIfAbandoned(const exchange::ExchangeRun &run)
{
    if (run.stopRequested())
        throw childreader::Stopped();
}

// The box after the user abandoned the opening of a database or a table.
void reportOpeningAbandoned(const QString &path)
{
    prompts::current().message(language::tr2(QStringLiteral("La lecture de la base Access %1 a été abandonnée."),
                                          QStringLiteral("The reading of the Access database %1 was abandoned."))
                                       .arg(native(path))
                                   + exchange::baseUnchanged(),
                               prompts::Icon::Information);
}

// Replaces the open base by what produce reads, on the job thread; the run
// puts the window back before the new base is installed.
bases::ReplaceResult replaceOnJobThread(exchange::ExchangeRun &run, BaseSession &session,
                                        const std::function<bool(bases::NewBaseFile &, bases::BaseIdentity &)> &produce)
{
    const QString folder = session.databaseFolder();
    const int n = session.number();
    bases::BaseIdentity identity;
    std::unique_ptr<bases::NewBaseFile> newBase;
    run.run([&] { newBase = bases::fillNewBase(folder, n, produce, identity); });
    run.finish();
    return session.installNewBase(std::move(newBase), identity);
}

// Ends a helper's reader in the thread its process lives in.
struct EndOnJobThread {
    template<typename T>
    void operator()(T *reader) const
    {
        Job::onJobThread([reader] { delete reader; });
    }
};

} // namespace

void ExchangePage::onExportText()
{
    const int n = m_session.number();
    prompts::FileDialogRequest request;
    request.title = language::tr2(QStringLiteral("Nom du fichier Txt à créer"), QStringLiteral("Txt file to create"));
    request.folder = m_session.databaseFolder();
    if (bases::BaseNumberSwitch(n, 31))
        request.fileName = QStringLiteral("Vitrorama_%1.txt").arg(n);
    request.filter = QStringLiteral("Ascii (*.txt)|*.TXT");
    request.defaultExtension = QStringLiteral("txt");
    const QString path = prompts::current().saveFile(request);
    if (path.isEmpty())
        return;
    if (!exchange::mayReplaceFile(path))
        return;

    const QStringList captions = m_session.captions();
    exchange::AsciiExport result;
    {
        exchange::ExchangeRun run(&m_frame, &m_session, {m_textExportBar, m_abortTextExport, nullptr, m_exportText, true, true, m_exportWorkbook});
        try {
            const QString baseFile = m_session.data().table().filePath();
            const QString table = m_session.data().table().sqlName();
            run.run([&] {
                const basestore::ReadingConnection reading(baseFile);
                result = exchange::writeAsciiFile(reading.database(), table, captions, path, [&run](qint64 done, qint64 total) {
                    return run.ProgressAbortLoop(done, total);
                });
            });
        } catch (const VitroError &e) {
            run.finish();
            prompts::error(language::tr2(QStringLiteral("Le fichier n'a pas été écrit.\n%1"),
                                      QStringLiteral("The file was not written.\n%1"))
                               .arg(e.message()));
            m_frame.showPage(PageFrame::Page::Card);
            return;
        }
    }
    // The main list follows the order of the file; after an abort it
    // stands on the record after the last one written, else on the last.
    exchange::listByReference(m_session.data(), result.aborted ? result.records : result.records - 1);
    if (result.aborted)
        return;
    QString text = language::tr2(QStringLiteral("Fichier  %1 créè\n\nIl contient %2 entrées"),
                              QStringLiteral("File \n\n%1 \n\nsuccessfully created."))
                       .arg(native(path))
                       .arg(result.records);
    if (result.changedValues > 0)
        text += language::tr2(QStringLiteral("\n\nValeurs modifiées pour se relire à leur place : %1\n"
                                          "(« | » devient « ¦ », un retour à la ligne hors de la note et un caractère nul deviennent un blanc, "
                                          "un caractère absent de Windows-1252 devient « ? »)"),
                           QStringLiteral("\n\nValues changed so that they read back in place: %1\n"
                                          "(\"|\" becomes \"¦\", a line break outside the note and a NUL character become a blank, "
                                          "a character missing from Windows-1252 becomes \"?\")"))
                    .arg(result.changedValues);
    prompts::current().message(text, prompts::Icon::Information);
    m_frame.showPage(PageFrame::Page::Card);
}

void ExchangePage::onImportText()
{
    if (!exchange::confirmBaseReplace(m_session.name(), QStringLiteral("fichier Ascii"), QStringLiteral("Ascii file")))
        return;
    prompts::FileDialogRequest request;
    request.title = language::tr2(QStringLiteral("Choix du fichier Ascii délimité à importer"),
                               QStringLiteral("Choose the delimited Ascii file to import"));
    request.folder = m_session.databaseFolder();
    request.filter = QStringLiteral("Ascii|*.TXT;*.CSV");
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompts::message(language::tr2(QStringLiteral("Impossible de lire le fichier txt à importer"),
                                    QStringLiteral("Cannot read text file to import")));
        return;
    }
    if (!exchange::activeBaseFileExists(m_session, QStringLiteral("33b")))
        return;

    // Whether the file is text at all, and in which encoding, takes a pass
    // over the whole of it: the job makes it, with the bar and the Abort.
    exchange::AsciiImport read;
    exchange::ExchangeRun run(&m_frame, &m_session, {m_textImportBar, m_abortTextImport, nullptr, m_importText, false, false});
    const bases::ReplaceResult result = replaceOnJobThread(run, m_session, [&](bases::NewBaseFile &out, bases::BaseIdentity &id) {
        read = exchange::readAsciiFile(
            file, [&out](const bases::StoredRecord &r) { out.add(r); },
            [&run](qint64 done, qint64 total) { return run.ProgressAbortLoop(done, total); });
        id.captions = read.captions;
        id.name = exchange::baseNameFromFile(path);
        return !read.aborted && read.kind == ascii::Kind::Text;
    });
    switch (read.kind) {
    case ascii::Kind::Empty:
        prompts::error(language::tr2(QStringLiteral("Le fichier %1 est vide.\nLa base n'a pas été modifiée."),
                                  QStringLiteral("The file %1 is empty.\nThe database was not changed."))
                           .arg(native(path)));
        return;
    case ascii::Kind::Binary:
        prompts::error(language::tr2(QStringLiteral("Le fichier %1 n'est pas un fichier texte.\nLa base n'a pas été modifiée."),
                                  QStringLiteral("The file %1 is not a text file.\nThe database was not changed."))
                           .arg(native(path)));
        return;
    case ascii::Kind::Text:
        break;
    }
    if (result.outcome != bases::ReplaceOutcome::Replaced)
        return;
    QString notes;
    if (read.overlongLines > 0)
        notes = language::tr2(QStringLiteral("\n- %1 lignes de plus de 24 valeurs : les valeurs en trop ont été ignorées"),
                           QStringLiteral("\n- %1 lines of more than 24 values: the values beyond were left out"))
                    .arg(read.overlongLines);
    if (read.cutNotes > 0)
        notes += language::tr2(QStringLiteral("\n- %1 notes de plus de %2 caractères : coupées à cette longueur"),
                            QStringLiteral("\n- %1 notes of more than %2 characters: cut to that length"))
                     .arg(read.cutNotes)
                     .arg(ascii::NoteChars);
    exchange::reportImport(QStringLiteral("Ascii"), path, m_session.databaseFolder(), m_session.number(), result,
                           notes);
}

void ExchangePage::onListAccessTables()
{
    if (!exchange::confirmBaseReplace(m_session.name(), QStringLiteral("fichier Access"), QStringLiteral("Access file")))
        return;
    prompts::FileDialogRequest request;
    request.title = language::tr2(QStringLiteral("Choix du fichier Access à importer"), QStringLiteral("Choose the Access file to import"));
    request.folder = m_session.databaseFolder();
    request.filter = QStringLiteral("Access (*.mdb, *.accdb)|*.MDB;*.ACCDB");
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    m_accessFile = path;
    // The list of a previous database goes first, whatever follows.
    hideTableList();
    m_accessTables->setRowCount(1);

    QList<accessdb::TableEntry> tables;
    const QString openError = language::tr2(QStringLiteral("ERREUR Impossible d'ouvrir la Base de Donnée !!\n\n"),
                                         QStringLiteral("ERROR Cannot open the database !!\n\n"));
    const QString openErrorTitle = language::tr2(QStringLiteral("Avertissement"), QStringLiteral("Warning"));
    try {
        exchange::ExchangeRun run(&m_frame, &m_session, {m_accessImportBar, m_abortAccessImport, nullptr, m_importAccess, false, false});
        openWhileBusy(run, [&](const std::function<bool()> &stop) { tables = accessdb::listTables(path, stop); });
        stopIfAbandoned(run);
    } catch (const childreader::Stopped &) {
        reportOpeningAbandoned(path);
        return;
    } catch (const accessdb::AccessError &e) {
        prompts::current().titledError(openErrorTitle, openError + exchange::accessFailure(e));
        return;
    } catch (const childreader::ChildFailure &e) {
        prompts::current().titledError(openErrorTitle, openError + exchange::accessFailure(e, m_accessFile));
        return;
    }
    if (tables.isEmpty()) {
        prompts::message(language::tr2(QStringLiteral("La base Access %1 ne contient aucune table."),
                                    QStringLiteral("The Access database %1 holds no table."))
                             .arg(native(path)));
        return;
    }
    m_accessTables->setRowCount(int(tables.size()) + 1);
    for (int i = 0; i < tables.size(); ++i) {
        m_accessTables->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_accessTables->setItem(i + 1, 1, new QTableWidgetItem(tables[i].name));
        m_accessTables->setItem(i + 1, 2, new QTableWidgetItem(QString::number(tables[i].records)));
    }
    m_importAccess->setVisible(false);
    m_accessFileName->setText(native(path));
    m_accessFileName->setVisible(true);
    m_accessTables->setVisible(true);
    m_accessListBase = m_session.number();
}

void ExchangePage::onAccessTableClicked(int row)
{
    if (row < 1 || row >= m_accessTables->rowCount() || !m_accessTables->item(row, 1) || m_accessTables->item(row, 1)->text().isEmpty())
        return;
    const QString table = m_accessTables->item(row, 1)->text();
    const int listedFor = m_accessListBase;
    hideTableList();
    // The warning named the base active at the listing: another base is
    // not replaced without one.
    if (listedFor != m_session.number()) {
        prompts::message(language::tr2(QStringLiteral("La base active a changé depuis le choix du fichier Access.\nRecommencez l'importation."),
                                    QStringLiteral("The active database changed since the Access file was chosen.\nStart the import again.")));
        return;
    }
    // The table's reader talks to a helper process that lives in the job
    // thread: it is made, used and ended there.
    std::unique_ptr<accessdb::TableReader, EndOnJobThread> source;
    try {
        exchange::ExchangeRun run(&m_frame, &m_session, {m_accessImportBar, m_abortAccessImport, nullptr, m_importAccess, false, false});
        const QString path = m_accessFile;
        openWhileBusy(run, [&](const std::function<bool()> &stop) {
            source.reset(accessdb::openTable(path, table, fields::SlotCount, stop).release());
        });
        stopIfAbandoned(run);
    } catch (const childreader::Stopped &) {
        reportOpeningAbandoned(m_accessFile);
        return;
    } catch (const accessdb::AccessError &e) {
        prompts::error(exchange::accessFailure(e));
        return;
    } catch (const childreader::ChildFailure &e) {
        prompts::error(exchange::accessFailure(e, m_accessFile));
        return;
    }
    const QString question = language::tr2(QStringLiteral("La table sélectionnée contient les champs suivants :\n\n%1\n\nContinuer ?"),
                                        QStringLiteral("The selected table has the following fields\n\n%1\n\nProceed ?"))
                                 .arg(exchange::columnList(source->columns()));
    if (prompts::current().ask(question, prompts::Icon::Warning, prompts::Answer::Yes, prompts::Answer::Cancel) != prompts::Answer::Yes)
        return;
    if (!exchange::activeBaseFileExists(m_session, QStringLiteral("33c")))
        return;

    exchange::AccessImport read;
    bases::ReplaceResult result;
    try {
        const QString name = exchange::baseNameFromFile(m_accessFile);
        exchange::ExchangeRun run(&m_frame, &m_session, {m_accessImportBar, m_abortAccessImport, nullptr, nullptr, false, false});
        result = replaceOnJobThread(run, m_session, [&](bases::NewBaseFile &out, bases::BaseIdentity &id) {
            read = exchange::readAccessTable(
                *source, [&out](const CollectionRecord &r) { out.add(r); },
                [&run](qint64 done, qint64 total) { return run.ProgressAbortLoop(done, total); });
            id.captions = read.captions;
            id.name = name;
            return !read.aborted;
        });
    } catch (const accessdb::AccessError &e) {
        prompts::error(exchange::accessFailure(e) + exchange::baseUnchanged());
        return;
    } catch (const childreader::ChildFailure &e) {
        prompts::error(exchange::accessFailure(e, m_accessFile) + exchange::baseUnchanged());
        return;
    }
    // The database file is not kept in use once its table is read.
    source.reset();
    if (result.outcome != bases::ReplaceOutcome::Replaced)
        return;
    QString notes;
    if (read.valuesWithoutText > 0)
        notes = language::tr2(QStringLiteral("\n- %1 valeurs sans forme texte (objet OLE, données binaires), laissées vides"),
                           QStringLiteral("\n- %1 values without a text form (OLE object, binary data), left empty"))
                    .arg(read.valuesWithoutText);
    if (read.cutValues > 0)
        notes += language::tr2(QStringLiteral("\n- %1 valeurs plus longues que leur champ : coupées à sa largeur"),
                               QStringLiteral("\n- %1 values longer than their field: cut to its width"))
                     .arg(read.cutValues);
    exchange::reportImport(QStringLiteral("Access"), m_accessFile, m_session.databaseFolder(), m_session.number(),
                           result, notes);
}
