// The card HTML file of the print dialog.

#include "shell/appstate.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "bases/ui/basewindow.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "reports/cardhtml.h"
#include "reports/htmlfiles.h"
#include "reports/printdialog.h"
#include "reports/savedialog.h"
#include "shell/ui/mainwindow.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

namespace {

using shell::tr2;

// Paths in the messages are shown with the platform's separators.
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

bool ticked(const TForm6 &dialog, const char *box)
{
    // The cast is not checked, so each name passed must be a check box among the dialog's
    // controls.
    return qobject_cast<QCheckBox *>(dialog.control(QLatin1String(box)))->isChecked();
}

} // namespace

void TForm6::BitBtn_3Click()
{
    const int n = app().bases.CurrentBase;
    // The command stops at once when BaseNumberSwitch refuses the current base.
    if (!bases::BaseNumberSwitch(n, 32))
        return;
    // The template first: without it nothing is asked and nothing written.
    const QString templatePath = app().shell.InstallDir + reports::cardTemplateName();
    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        prompts::error(tr2(QStringLiteral("Le modèle de fiche\n%1\nest introuvable ou illisible : %2\n\nAucun fichier n'a été créé."),
                           QStringLiteral("The card template\n%1\nis missing or cannot be read: %2\n\nNo file has been created."))
                           .arg(shown(templatePath), templateFile.errorString()));
        return;
    }
    const QByteArray cardTemplate = templateFile.readAll();
    // The template is read whole and closed before the user is asked about replacing the output
    // file.
    templateFile.close();

    const QString path = app().shell.PicturesPath + reports::cardHtmlFileName(n);
    // Keeping the old file ends the command before the card query is prepared.
    if (!reports::mayReplaceHtmlFile(path))
        return;
    PrepareCardQuery();

    reports::CardHtmlSetup setup;
    for (int s = 1; s <= fields::SlotCount; ++s)
        setup.captions[size_t(s)] = Form1 ? basewindow::masterCaption(*Form1, s) : QString();
    setup.privateField = app().bases.PrivateField;
    setup.photo1 = ticked(*this, "CheckBox3");
    setup.photo2 = ticked(*this, "CheckBox4");
    setup.note = ticked(*this, "CheckBox5");
    const reports::CardRange range = app().base().Query5;
    int written = 0;
    try {
        // The writer asks for the range's records one by one, by index, through the lambda. An
        // error it throws is reported and the command returns before finishHtmlFile, which only
        // sees the count of a finished write.
        written = reports::writeCardHtmlFile(path, cardTemplate, range.size(),
                                             [&range](int i) { return range.record(i); }, setup);
    } catch (const VitroError &e) {
        reports::reportHtmlNotWritten(path, e.message());
        return;
    }
    reports::finishHtmlFile(path, written);
}
