// The HTML table of the whole base, written by the reports' table writer.

#include "platform/language.h"
#include "bases/basesession.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "exchange/ui/excelcommands.h"
#include "exchange/ui/exchangepage.h"
#include "exchange/ui/exchangerun.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "reports/htmlfiles.h"
#include "reports/htmltable.h"
#include "reports/savedialog.h"
#include "shell/appstate.h"
#include "shell/pagekit/pageframe.h"

#include <QLabel>
#include <QPushButton>

void ExchangePage::onExportHtml()
{
    const int n = m_session.number();
    const QString name = bases::BaseNumberSwitch(n, 32) ? reports::htmlTableFileName(n) : QString();
    const QString path = reports::RunSaveDialog(m_frame.state().saveDialog(), m_session.databaseFolder(), name,
                                                language::tr2(QStringLiteral("Nom du fichier Html à créer"), QStringLiteral("Html file to create")),
                                                QStringLiteral("htm"), QStringLiteral("Html (*.htm)|*.HTM"));
    if (path.isEmpty() || !reports::mayReplaceHtmlFile(path))
        return;
    if (!m_session.data().table().isOpen())
        m_frame.refreshRecordView();
    reports::HtmlTableSetup setup;
    setup.french = language::french();
    setup.baseName = m_session.shownName();
    setup.titles = reports::htmlTableTitles(m_session.captions());
    // The base's own reading, in the main list's order.
    DataModule &data = m_session.data();
    const QString table = data.mainList().isActive() ? data.mainList().table() : data.table().sqlName();
    const QList<MainList::SortKey> order = data.mainList().order();
    const QString baseFile = data.table().filePath();
    qint64 written = 0;
    // The progress label in the command button's place meanwhile, until the
    // user has closed the box that ends the command; the page comes back to
    // rest however the command ends.
    exchange::RunControls controls;
    controls.label = m_htmlExportRunning;
    controls.ownButton = m_exportHtml;
    controls.wholeBase = true;
    exchange::ExchangeRun run(&m_frame, &m_session, controls);
    try {
        run.run([&] {
            const basestore::ReadingConnection reading(baseFile);
            written = reports::writeHtmlTable(reading.database(), path, table, order, setup);
        });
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
