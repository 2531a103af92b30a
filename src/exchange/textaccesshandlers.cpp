// The commands of the text and Access exchange: the text export, the text
// import, and the two steps of the Access import (the table list, then the
// import of the table chosen in it). Each reads its controls, calls the
// plain functions of asciiexchange.h and accessimport.h, and shows the
// result. The imports build the new base beside the old one, which stays
// open and untouched until the new one is complete.

#include "bases/ui/baseinstall.h"
#include "bases/basestate.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "exchange/accessimport.h"
#include "exchange/asciiexchange.h"
#include "exchange/asciifile.h"
#include "exchange/exportend.h"
#include "exchange/importend.h"
#include "exchange/progress.h"
#include "exchange/readerfailure.h"
#include "exchange/textaccess.h"
#include "platform/accessdb.h"
#include "platform/basestore.h"
#include "platform/childreader.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

using shell::tr2;

namespace exchange {

// The Access file chosen in BitBtn67Click. SG5MouseUp opens its table from here, and the
// ChildFailure message names it, so it must be set before the first read of the file.
QString AccessFileName;
// The base that was active when the table list was filled. It is 0 while no list is shown, since
// hideTableList sets it back to 0.
int AccessListBase = 0;

// Returns both shared values to their starting state: no Access file, no listed base.
void resetTextAccessState()
{
    AccessFileName.clear();
    AccessListBase = 0;
}

// Drops six characters for a name ending in .accdb, in any case, and four for any other name,
// whatever its ending. "Stock.accdb" gives "Stock" and "notes.csv" gives "notes", while "base"
// (four characters) gives an empty name.
QString baseNameFromFile(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    const int cut = name.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive) ? 6 : 4;
    return name.size() <= cut ? QString() : name.left(name.size() - cut);
}

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The warning before an import replaces the active base, as the base-name
// box shows its name; true when the user goes on.
bool confirmReplace(TForm1 &form, const QString &fileKindFr, const QString &fileKindEn)
{
    prompts::beep();
    const QString name = form.ctl<QLineEdit>(QStringLiteral("Edit54"))->text();
    // The 28 spaces indent the second line of the warning below the first.
    const QString pad(28, QLatin1Char(' '));
    const QString text = tr2(
        QStringLiteral("ATTENTION !!!     La base de données \"%1\" va être définitivement\n%2détruite pour être remplacée par celle créée à partir du %3.\n\nLES DONNÉES ACTUELLES SERONT DÉFINITIVEMENT PERDUES.")
            .arg(name, pad, fileKindFr),
        QStringLiteral("WARNING !!!     The database \"%1\" Will be definitly\n%2destroyed to be replaced by a new one created with the %3.\n\nWARNING : THE CURRENT DATA WILL DEFINITLY BE LOST.")
            .arg(name, pad, fileKindEn));
    // Any answer other than Abort counts as going on.
    return prompts::current().ask(text, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
           != prompts::Answer::Abort;
}

// The data file of the active base must exist before it is replaced.
bool activeBaseFileExists(const QString &code)
{
    const int n = bases::CurrentBase;
    // Fails when BaseNumberSwitch rejects the current base number, or when the data file of its
    // table is missing from shell::DatabasePath. The code ("33b" for the text import, "33c" for
    // Access) is shown in the message, so the two checks can be told apart.
    if (!bases::BaseNumberSwitch(n, 28)
        || !QFileInfo::exists(basestore::baseFilePath(shell::DatabasePath, basestore::tableName(n)))) {
        prompts::message(tr2(QStringLiteral("Base de données non trouvée, erreur %1"), QStringLiteral("Database not found, error %1")).arg(code));
        return false;
    }
    return true;
}

QString accessFailure(const accessdb::AccessError &e)
{
    // Each reason gets its own sentence. Damaged, and any reason not listed in the switch, reaches
    // the damaged-database text after it. A table name is shown as it is, and paths use native
    // separators.
    switch (e.reason()) {
    case accessdb::AccessError::Missing:
        return tr2(QStringLiteral("Le fichier %1 n'existe pas."), QStringLiteral("The file %1 does not exist.")).arg(native(e.subject()));
    case accessdb::AccessError::NotAccess:
        return tr2(QStringLiteral("%1 n'est pas une base Access."), QStringLiteral("%1 is not an Access database.")).arg(native(e.subject()));
    case accessdb::AccessError::NoTable:
        return tr2(QStringLiteral("La table %1 n'existe pas."), QStringLiteral("The table %1 does not exist.")).arg(e.subject());
    case accessdb::AccessError::Damaged:
        break;
    }
    return tr2(QStringLiteral("La base Access %1 est endommagée."), QStringLiteral("The Access database %1 is damaged.")).arg(native(e.subject()));
}

// The database gave no answer: a damaged file that the reading could not
// get through.
QString accessFailure(const childreader::ChildFailure &e)
{
    // The path comes from AccessFileName, not from the failure, so this text names the right file
    // only after BitBtn67Click has stored it.
    return tr2(QStringLiteral("La base Access %1 ne peut pas être lue : %2."), QStringLiteral("The Access database %1 cannot be read: %2."))
        .arg(native(AccessFileName), readerFailureText(e));
}

QString baseUnchanged()
{
    // Starts with a line break so it can be appended to a failure text.
    return tr2(QStringLiteral("\nLa base n'a pas été modifiée."), QStringLiteral("\nThe database was not changed."));
}

void hideTableList(TForm1 &form)
{
    // Hides the list and its label and shows again the button that starts a listing. It also
    // forgets which base the list was for, so a later row click cannot match a stale listing.
    form.control(QStringLiteral("SG5"))->setVisible(false);
    form.control(QStringLiteral("Label116"))->setVisible(false);
    form.control(QStringLiteral("BitBtn67"))->setVisible(true);
    AccessListBase = 0;
}

// A mouse release over the table list, with any button. The viewport is
// only compared by address: the filter also sees the events the list gets
// while it is being taken apart, when its members must not be called.
class TableListWatcher : public QObject
{
public:
    // The grid is its parent, so the watcher is deleted with the grid. It filters the viewport,
    // which is where Qt delivers the mouse events of the cells.
    TableListWatcher(TForm1 &form, QTableWidget *grid)
        : QObject(grid), m_form(form), m_grid(grid), m_viewport(grid->viewport())
    {
        setObjectName(QLatin1String(ui::PageEventsName));
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched == m_viewport) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = m_grid->indexAt(pos);
            // The row under the release point, or -1 when no cell is there. SG5MouseUp turns away
            // -1 and the header row 0.
            const int row = index.isValid() ? index.row() : -1;
            // The click becomes a form command that carries the row number by value.
            m_form.runCommand([this, row] { m_form.SG5MouseUp(row); });
        }
        // Returning false passes the release on to the list, so it still handles the click itself.
        return false;
    }

private:
    TForm1 &m_form;
    QTableWidget *const m_grid;
    // The address is taken once, at construction, while the viewport is whole.
    const QObject *const m_viewport;
};

} // namespace

void wireTextAccessCommands(TForm1 &form)
{
    // Clicks on the table list do not go through this table; they reach SG5MouseUp through the
    // watcher below.
    ui::onClicks(form, {{"BitBtn52", &TForm1::BitBtn52Click},
                        {"BitBtn53", &TForm1::BitBtn53Click},
                        {"BitBtn67", &TForm1::BitBtn67Click}});
    // The grid owns the watcher as its parent, so the pointer is not kept.
    new TableListWatcher(form, form.ctl<QTableWidget>(QStringLiteral("SG5")));
}

} // namespace exchange

void TForm1::BitBtn52Click()
{
    const int n = bases::CurrentBase;
    prompts::FileDialogRequest request;
    request.title = shell::tr2(QStringLiteral("Nom du fichier Txt à créer"), QStringLiteral("Txt file to create"));
    request.folder = shell::DatabasePath;
    // A file name with the base number is suggested only when BaseNumberSwitch(n, 31) holds;
    // otherwise the dialog opens without a name.
    if (bases::BaseNumberSwitch(n, 31))
        request.fileName = QStringLiteral("Vitrorama_%1.txt").arg(n);
    request.filter = QStringLiteral("Ascii (*.txt)|*.TXT");
    request.defaultExtension = QStringLiteral("txt");
    const QString path = prompts::current().saveFile(request);
    // Nothing is written when the dialog returns no path.
    if (path.isEmpty())
        return;
    // This handler asks the overwrite question itself; Abort leaves before anything is written.
    if (QFileInfo::exists(path)) {
        const QString text = shell::tr2(
            QStringLiteral("Le fichier %1\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?"),
            QStringLiteral("The file \n\n%1\nalready exist in the same directory.\n\nDo you want to destroy it ?"))
                                 .arg(exchange::native(path));
        if (prompts::current().ask(text, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort) == prompts::Answer::Abort)
            return;
    }

    QStringList captions;
    // One caption per slot, from 1 to fields::SlotCount, in slot order.
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << masterCaption(s);
    exchange::AsciiExport result;
    {
        // The run ends with this block, before the main list is moved and the result is shown.
        exchange::ExchangeRun run(this, exchange::AbortFlag::Export,
                                  {QStringLiteral("ProgressBar5"), QStringLiteral("BitBtn64"), QString(),
                                   QStringLiteral("BitBtn52"), true, true});
        try {
            // Each progress step goes to ProgressAbortLoop, and its answer is returned to the
            // writer.
            result = exchange::writeAsciiFile(basestore::Connection::instance().database(), DM->Table1.sqlName(),
                                              captions, path,
                                              [&run](qint64 done, qint64 total) { return run.ProgressAbortLoop(done, total); });
        } catch (const VitroError &e) {
            // Inside the catch the run is still in scope, so it is finished explicitly before the
            // error box opens.
            run.finish();
            prompts::error(shell::tr2(QStringLiteral("Le fichier n'a pas été écrit.\n%1"),
                                      QStringLiteral("The file was not written.\n%1"))
                               .arg(e.message()));
            setActivePage(QStringLiteral("_Fiche"));
            return;
        }
    }
    // The main list follows the order of the file; after an abort it
    // stands on the record after the last one written, else on the last.
    exchange::listByReference(result.aborted ? result.records : result.records - 1);
    // An aborted export ends here with no message. With 10 records, listByReference got 10 after
    // an abort and 9 after a complete export.
    if (result.aborted)
        return;
    QString text = shell::tr2(QStringLiteral("Fichier  %1 créè\n\nIl contient %2 entrées"),
                              QStringLiteral("File \n\n%1 \n\nsuccessfully created."))
                       .arg(exchange::native(path))
                       .arg(result.records);
    // The count of values altered so they read back in place is added only when there is at least
    // one.
    if (result.changedValues > 0)
        text += shell::tr2(QStringLiteral("\n\nValeurs modifiées pour se relire à leur place : %1\n"
                                          "(« | » devient « ¦ », un retour à la ligne hors de la note devient un blanc, "
                                          "un caractère absent de Windows-1252 devient « ? »)"),
                           QStringLiteral("\n\nValues changed so that they read back in place: %1\n"
                                          "(\"|\" becomes \"¦\", a line break outside the note becomes a blank, "
                                          "a character missing from Windows-1252 becomes \"?\")"))
                    .arg(result.changedValues);
    prompts::current().message(text, prompts::Icon::Information);
    setActivePage(QStringLiteral("_Fiche"));
}

void TForm1::BitBtn53Click()
{
    // The warning comes before any file is chosen; refusing it leaves everything as it is.
    if (!exchange::confirmReplace(*this, QStringLiteral("fichier Ascii"), QStringLiteral("Ascii file")))
        return;
    prompts::FileDialogRequest request;
    request.title = shell::tr2(QStringLiteral("Choix du fichier Ascii délimité à importer"),
                               QStringLiteral("Choose the delimited Ascii file to import"));
    request.folder = shell::DatabasePath;
    request.filter = QStringLiteral("Ascii|*.TXT;*.CSV");
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    QFile file(path);
    // The file stays open from here through the import, which reads from this same QFile.
    if (!file.open(QIODevice::ReadOnly)) {
        prompts::message(shell::tr2(QStringLiteral("Impossible de lire le fichier txt à importer"),
                                    QStringLiteral("Cannot read text file to import")));
        return;
    }
    // classify sorts the file before anything is replaced: empty and binary files are turned away
    // with a message.
    switch (ascii::classify(&file)) {
    case ascii::Kind::Empty:
        prompts::error(shell::tr2(QStringLiteral("Le fichier %1 est vide.\nLa base n'a pas été modifiée."),
                                  QStringLiteral("The file %1 is empty.\nThe database was not changed."))
                           .arg(exchange::native(path)));
        return;
    case ascii::Kind::Binary:
        prompts::error(shell::tr2(QStringLiteral("Le fichier %1 n'est pas un fichier texte.\nLa base n'a pas été modifiée."),
                                  QStringLiteral("The file %1 is not a text file.\nThe database was not changed."))
                           .arg(exchange::native(path)));
        return;
    case ascii::Kind::Text:
        break;
    }
    // The base file is checked only after the text file has been accepted.
    if (!exchange::activeBaseFileExists(QStringLiteral("33b")))
        return;

    // Declared outside the replacement so its counts are still available for the report
    // afterwards.
    exchange::AsciiImport read;
    // The lambda feeds each record read to out and sets the new base's captions and name. It
    // returns false when the reading was aborted.
    const bases::ReplaceResult result = bases::replaceActiveBase(*this, [&](bases::NewBaseFile &out, bases::BaseIdentity &identity) {
        exchange::ExchangeRun run(this, exchange::AbortFlag::Import,
                                  {QStringLiteral("ProgressBar6"), QStringLiteral("BitBtn65"), QString(),
                                   QStringLiteral("BitBtn53"), false, false});
        read = exchange::readAsciiFile(
            file, [&out](const CollectionRecord &r) { out.add(r); },
            [&run](qint64 done, qint64 total) { return run.ProgressAbortLoop(done, total); });
        identity.captions = read.captions;
        identity.name = exchange::baseNameFromFile(path);
        return !read.aborted;
    });
    // Nothing is reported unless the outcome is Replaced.
    if (result.outcome != bases::ReplaceOutcome::Replaced)
        return;
    QString notes;
    // Lines holding more than 24 values are counted in the notes only when there are some.
    if (read.overlongLines > 0)
        notes = shell::tr2(QStringLiteral("\n- %1 lignes de plus de 24 valeurs : les valeurs en trop ont été ignorées"),
                           QStringLiteral("\n- %1 lines of more than 24 values: the values beyond were left out"))
                    .arg(read.overlongLines);
    exchange::reportImport(QStringLiteral("Ascii"), path, bases::CurrentBase, result, notes);
}

void TForm1::BitBtn67Click()
{
    if (!exchange::confirmReplace(*this, QStringLiteral("fichier Access"), QStringLiteral("Access file")))
        return;
    prompts::FileDialogRequest request;
    request.title = shell::tr2(QStringLiteral("Choix du fichier Access à importer"), QStringLiteral("Choose the Access file to import"));
    request.folder = shell::DatabasePath;
    request.filter = QStringLiteral("Access (*.mdb, *.accdb)|*.MDB;*.ACCDB");
    const QString path = prompts::current().openFile(request);
    if (path.isEmpty())
        return;
    // Stored before the listing so that a ChildFailure thrown by listTables can name the file.
    exchange::AccessFileName = path;
    // The list of a previous database goes first, whatever follows.
    exchange::hideTableList(*this);
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG5"));
    // Only row 0 remains, above the tables; SG5MouseUp never accepts it as a choice.
    grid->setRowCount(1);

    QList<accessdb::TableEntry> tables;
    const QString openError = QStringLiteral("ERREUR Impossible d'ouvrir la Base de Donnée !!\n\n");
    const QString openErrorTitle = QStringLiteral("Avertissement");
    try {
        // An AccessError names what is wrong with the file, while a ChildFailure means the helper
        // process gave no answer. Either way the list stays hidden and its button stays shown.
        tables = accessdb::listTables(path);
    } catch (const accessdb::AccessError &e) {
        prompts::current().titledError(openErrorTitle, openError + exchange::accessFailure(e));
        return;
    } catch (const childreader::ChildFailure &e) {
        prompts::current().titledError(openErrorTitle, openError + exchange::accessFailure(e));
        return;
    }
    // A database without tables shows a message and no list.
    if (tables.isEmpty()) {
        prompts::message(shell::tr2(QStringLiteral("La base Access %1 ne contient aucune table."),
                                    QStringLiteral("The Access database %1 holds no table."))
                             .arg(exchange::native(path)));
        return;
    }
    // Table i goes on row i + 1 with its number, name and record count, so the first table sits on
    // row 1.
    grid->setRowCount(int(tables.size()) + 1);
    for (int i = 0; i < tables.size(); ++i) {
        grid->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        grid->setItem(i + 1, 1, new QTableWidgetItem(tables[i].name));
        grid->setItem(i + 1, 2, new QTableWidgetItem(QString::number(tables[i].records)));
    }
    // The button is hidden while the list is shown, so a new listing can start only after
    // hideTableList.
    control(QStringLiteral("BitBtn67"))->setVisible(false);
    ctl<QLabel>(QStringLiteral("Label116"))->setText(exchange::native(path));
    control(QStringLiteral("Label116"))->setVisible(true);
    grid->setVisible(true);
    // The base this list belongs to; it is checked again when a row is clicked.
    exchange::AccessListBase = bases::CurrentBase;
}

void TForm1::SG5MouseUp(int row)
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG5"));
    // Ignores -1 (a release off any cell), the header row 0, rows past the end and rows with no
    // table name.
    if (row < 1 || row >= grid->rowCount() || !grid->item(row, 1) || grid->item(row, 1)->text().isEmpty())
        return;
    const QString table = grid->item(row, 1)->text();
    // Read before hideTableList, which sets AccessListBase back to 0.
    const int listedFor = exchange::AccessListBase;
    // The list is hidden whatever follows, so each listing serves one choice at most.
    exchange::hideTableList(*this);
    // The warning named the base active at the listing: another base is
    // not replaced without one.
    if (listedFor != bases::CurrentBase) {
        prompts::message(shell::tr2(QStringLiteral("La base active a changé depuis le choix du fichier Access.\nRecommencez l'importation."),
                                    QStringLiteral("The active database changed since the Access file was chosen.\nStart the import again.")));
        return;
    }
    std::unique_ptr<accessdb::TableReader> source;
    try {
        // The table is opened before the question so its columns can be listed in it;
        // fields::SlotCount is passed on to openTable.
        source = accessdb::openTable(exchange::AccessFileName, table, fields::SlotCount);
    } catch (const accessdb::AccessError &e) {
        prompts::error(exchange::accessFailure(e));
        return;
    } catch (const childreader::ChildFailure &e) {
        prompts::error(exchange::accessFailure(e));
        return;
    }
    const QString question = shell::tr2(QStringLiteral("La table sélectionnée contient les champs suivants :\n\n%1\n\nContinuer ?"),
                                        QStringLiteral("The selected table has the following fields\n\n%1\n\nProceed ?"))
                                 .arg(exchange::columnList(source->columns()));
    // Any answer other than Yes leaves the base as it is, and source is freed on return.
    if (prompts::current().ask(question, prompts::Icon::Warning, prompts::Answer::Yes, prompts::Answer::Cancel) != prompts::Answer::Yes)
        return;
    // The base file is checked only after the user has agreed to the columns.
    if (!exchange::activeBaseFileExists(QStringLiteral("33c")))
        return;

    exchange::AccessImport read;
    bases::ReplaceResult result;
    // Errors thrown while reading inside the replacement come out of replaceActiveBase. They are
    // shown together with the line saying the base was not changed.
    try {
        result = bases::replaceActiveBase(*this, [&](bases::NewBaseFile &out, bases::BaseIdentity &identity) {
            exchange::ExchangeRun run(this, exchange::AbortFlag::Import,
                                      {QStringLiteral("ProgressBar7"), QStringLiteral("BitBtn68"), QString(), QString(), false, false});
            read = exchange::readAccessTable(
                *source, [&out](const CollectionRecord &r) { out.add(r); },
                [&run](qint64 done, qint64 total) { return run.ProgressAbortLoop(done, total); });
            identity.captions = read.captions;
            // The base takes its name from the Access file, not from the table.
            identity.name = exchange::baseNameFromFile(exchange::AccessFileName);
            return !read.aborted;
        });
    } catch (const accessdb::AccessError &e) {
        prompts::error(exchange::accessFailure(e) + exchange::baseUnchanged());
        return;
    } catch (const childreader::ChildFailure &e) {
        prompts::error(exchange::accessFailure(e) + exchange::baseUnchanged());
        return;
    }
    // The database file is not kept in use once its table is read.
    source.reset();
    // Only a replaced base is reported, and only then are the notes built.
    if (result.outcome != bases::ReplaceOutcome::Replaced)
        return;
    QString notes;
    // Values without a text form are counted in the notes only when there are some.
    if (read.valuesWithoutText > 0)
        notes = shell::tr2(QStringLiteral("\n- %1 valeurs sans forme texte (objet OLE, données binaires), laissées vides"),
                           QStringLiteral("\n- %1 values without a text form (OLE object, binary data), left empty"))
                    .arg(read.valuesWithoutText);
    exchange::reportImport(QStringLiteral("Access"), exchange::AccessFileName, bases::CurrentBase, result, notes);
}
