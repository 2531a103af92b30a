// The query results: shown in the grid with their count, titled, dropped,
// exported, and followed by the record pop-up and the main list as the
// user walks them. Apart from the form that fills them.

#include "search/ui/querypage.h"

#include "shell/appstate.h"
#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "exchange/ui/excelcommands.h"
#include "search/recordjump.h"
#include "search/resultmodel.h"
#include "search/ui/resultgrid.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

namespace {

const QColor Yellow(0xFF, 0xFF, 0x00);

} // namespace

// Shows the query results in the grid and their number on the count.
void QueryPage::attachQueryResults()
{
    m_results->show(m_frame.state().queryResults().results());
    m_foundCount->setText(QString::number(m_frame.state().queryResults().recordCount()));
}

void QueryPage::setResultTitle(int slot, const QString &title)
{
    m_results->setHeaderData(slot - 1, Qt::Horizontal, title);
}

QString QueryPage::resultTitle(int slot) const
{
    return m_results->headerData(slot - 1, Qt::Horizontal, Qt::DisplayRole).toString();
}

void QueryPage::detachResults()
{
    m_results->clear();
}

void QueryPage::onExportResults()
{
    exchange::exportResults(m_frame, m_frame.resultExportBar(), m_frame.state().queryResults(),
                            QStringLiteral("Vitror_SQL_"), QStringLiteral("30c"));
}

void QueryPage::onResultColumnEntered()
{
    const ResultQuery &results = m_frame.state().queryResults();
    const int row = results.currentRow();
    if (!m_results->isAttached() || row < 0)
        return;
    // A result without some field (a free statement's own columns) shows it
    // empty; without IndexUn nothing is located.
    const ResultRow current = results.tipRow(row);
    emit queryPopupRequested(search::popupRowsOf(captions(), current, m_results->index(row, 0)), Yellow);
    if (current.indexUn.isEmpty())
        return;
    search::locateResultRecord(m_session.data().mainList(), current.indexUn);
    m_frame.refreshRecordView();
}

void QueryPage::onResultMouseUp(Qt::MouseButton)
{
    emit popupHideRequested();
}

void QueryPage::clearQueryResults()
{
    m_frame.state().queryResults().close();
    m_results->clear();
    m_foundCount->setText(QStringLiteral("0"));
}
