// The HTML table of the whole base, written by the reports' table writer.

#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basesession.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "exchange/ui/excelcommands.h"
#include "exchange/ui/exchangepage.h"
#include "platform/errors.h"
#include "reports/htmlfiles.h"
#include "reports/htmltable.h"
#include "reports/savedialog.h"
#include "shell/pagekit/pageframe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// The progress label in the command button's place while the table is
// written; the page comes back to rest however the command ends.
class HtmlTableWork
{
public:
    HtmlTableWork(QWidget *label, QWidget *button)
        : m_label(label), m_button(button)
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

void ExchangePage::onExportHtml()
{
    const int n = app().session().number();
    const QString name = bases::BaseNumberSwitch(n, 32) ? reports::htmlTableFileName(n) : QString();
    const QString path = reports::RunSaveDialog(app().saveDialog(), app().session().databaseFolder(), name,
                                                language::tr2(QStringLiteral("Nom du fichier Html à créer"), QStringLiteral("Html file to create")),
                                                QStringLiteral("htm"), QStringLiteral("Html (*.htm)|*.HTM"));
    if (path.isEmpty() || !reports::mayReplaceHtmlFile(path))
        return;
    if (!m_session.data().table().isOpen())
        m_frame.refreshRecordView();
    HtmlTableWork work(m_htmlExportRunning, m_exportHtml);
    reports::HtmlTableSetup setup;
    setup.french = language::french();
    setup.baseName = m_session.shownName();
    setup.titles = reports::htmlTableTitles(m_session.captions());
    // The base's own reading, in the main list's order.
    DataModule &data = m_session.data();
    const QString table = data.mainList().isActive() ? data.mainList().table() : data.table().sqlName();
    qint64 written = 0;
    try {
        written = reports::writeHtmlTable(path, table, data.mainList().order(), setup);
    } catch (const VitroError &e) {
        // The base could not be read, or the file not written.
        reports::reportHtmlNotWritten(path, e.message());
        return;
    }
    // The writing went through the main list from its first record to its
    // last: the list is left there, as after a walk of the list, and the
    // card shows that record whole, its picture too, before the user is
    // told. (The card file, which reads its own range, leaves the list
    // alone.)
    if (data.mainList().recordCount() > 0)
        data.mainList().setCurrentRow(data.mainList().recordCount() - 1);
    m_frame.refreshRecordView();
    reports::reportHtmlFileWritten(path, written);
}
