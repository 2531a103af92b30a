// The two HTML commands: the card HTML file of the print dialog and the
// HTML table of the whole base on the base management page.

#include "bases/basestate.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/cardhtml.h"
#include "reports/htmltable.h"
#include "reports/printdialog.h"
#include "reports/savedialog.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

using shell::tr2;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Asks before a file is replaced; false when the user keeps it.
bool mayReplace(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString text = tr2(QStringLiteral("Le fichier\n%1\nexiste déja dans le même repertoire.\n\nVoulez vous l'écraser ?"),
                             QStringLiteral("The file \n\n%1\nalready exist in the same directory.\n\nDo you want to destroy it ?"))
                             .arg(shown(path));
    return prompts::current().ask(text, prompts::Icon::Warning, prompts::Answer::Ok, prompts::Answer::Abort)
           == prompts::Answer::Ok;
}

void reportNotWritten(const QString &path, const QString &reason)
{
    prompts::error(tr2(QStringLiteral("Le fichier\n%1\nn'a pas pu être écrit : %2\n\nAucun fichier n'a été créé ni modifié."),
                       QStringLiteral("The file\n%1\ncould not be written: %2\n\nNo file has been created or changed."))
                       .arg(shown(path), reason));
}

void reportCreated(const QString &path, qint64 count)
{
    prompts::current().message(tr2(QStringLiteral("Le fichier suivant à été créé :\n%1\n\nIl contient %2 fiches."),
                                   QStringLiteral("The following file has been created :\n%1\n\nIt contains %2 record cards."))
                                   .arg(shown(path))
                                   .arg(count),
                               prompts::Icon::Information);
}

bool ticked(const TForm6 &dialog, const char *box)
{
    return qobject_cast<QCheckBox *>(dialog.control(QLatin1String(box)))->isChecked();
}

// The progress label in the command button's place while the table is
// written; the page comes back to rest however the command ends.
class HtmlTableWork
{
public:
    explicit HtmlTableWork(TForm1 &form)
        : m_label(form.control(QStringLiteral("Label111"))), m_button(form.control(QStringLiteral("BitBtn47")))
    {
        m_label->setVisible(true);
        m_button->setVisible(false);
        // Painted before the long work begins.
        QCoreApplication::processEvents();
    }
    ~HtmlTableWork()
    {
        m_label->setVisible(false);
        m_button->setVisible(true);
    }

private:
    QWidget *m_label;
    QWidget *m_button;
};

} // namespace

void TForm6::BitBtn_3Click()
{
    const int n = bases::CurrentBase;
    if (!bases::BaseNumberSwitch(n, 32))
        return;
    // The template first: without it nothing is asked and nothing written.
    const QString templatePath = shell::InstallDir + reports::cardTemplateName();
    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        prompts::error(tr2(QStringLiteral("Le modèle de fiche\n%1\nest introuvable ou illisible : %2\n\nAucun fichier n'a été créé."),
                           QStringLiteral("The card template\n%1\nis missing or cannot be read: %2\n\nNo file has been created."))
                           .arg(shown(templatePath), templateFile.errorString()));
        return;
    }
    const QByteArray cardTemplate = templateFile.readAll();
    templateFile.close();

    const QString path = shell::PicturesPath + reports::cardHtmlFileName(n);
    if (!mayReplace(path))
        return;
    PrepareCardQuery();

    reports::CardHtmlSetup setup;
    for (int s = 1; s <= fields::SlotCount; ++s)
        setup.captions[size_t(s)] = Form1 ? Form1->masterCaption(s) : QString();
    setup.privateField = bases::PrivateField;
    setup.photo1 = ticked(*this, "CheckBox3");
    setup.photo2 = ticked(*this, "CheckBox4");
    setup.note = ticked(*this, "CheckBox5");
    const reports::CardRange range = DM->Query5;
    int written = 0;
    try {
        written = reports::writeCardHtmlFile(path, cardTemplate, range.size(),
                                             [&range](int i) { return range.record(i); }, setup);
    } catch (const VitroError &e) {
        reportNotWritten(path, e.message());
        return;
    }
    // The table went through the list from its first record to its last:
    // the list and the card are left there, as after a walk of the list.
    if (DM->Query2.recordCount() > 0)
        DM->Query2.setCurrentRow(DM->Query2.recordCount() - 1);
    reportCreated(path, written);
}

void TForm1::BitBtn47Click()
{
    const int n = bases::CurrentBase;
    const QString name = bases::BaseNumberSwitch(n, 32) ? reports::htmlTableFileName(n) : QString();
    const QString path = reports::RunSaveDialog(shell::DatabasePath, name,
                                                tr2(QStringLiteral("Nom du fichier Html à créer"), QStringLiteral("Html file to create")),
                                                QStringLiteral("htm"), QStringLiteral("Html (*.htm)|*.HTM"));
    if (path.isEmpty() || !mayReplace(path))
        return;
    if (!DM->Table1.isOpen())
        RefreshRecordView();
    HtmlTableWork work(*this);
    reports::HtmlTableSetup setup;
    setup.french = shell::french();
    setup.baseName = windowTitle();
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << masterCaption(s);
    setup.titles = reports::htmlTableTitles(captions);
    // The base's own reading, in the main list's order.
    const QString table = DM->Query2.isActive() ? DM->Query2.table() : DM->Table1.sqlName();
    qint64 written = 0;
    try {
        written = reports::writeHtmlTable(path, table, DM->Query2.order(), setup);
    } catch (const VitroError &e) {
        // The base could not be read, or the file not written.
        reportNotWritten(path, e.message());
        return;
    }
    // The table went through the list from its first record to its last:
    // the list and the card are left there, as after a walk of the list.
    if (DM->Query2.recordCount() > 0)
        DM->Query2.setCurrentRow(DM->Query2.recordCount() - 1);
    reportCreated(path, written);
}
