// The shell's handlers on the main window's frame: colours, hints, the
// management page's show handler, and closing.

#include "backup/backupcommands.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "bases/ui/captioneditor.h"
#include "card/ui/cardpage.h"
#include "card/ui/creationpage.h"
#include "card/ui/modificationpage.h"
#include "exchange/ui/exchangepage.h"
#include "platform/language.h"
#include "platform/ui/windowevents.h"
#include "shell/closingpicture.h"
#include "search/ui/searchpage.h"
#include "shell/ui/mainwindow.h"
#include "shell/appstate.h"
#include "reports/ui/toolspage.h"
#include "shell/ui/settingspage.h"
#include "shell/pagekit/widgets.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <utility>

void TForm1::ApplyColors()
{
    ui::setBackground(this, ui::fromBgr(app().shell().WindowColor));
    for (const fields::Slot &s : fields::SlotOrder) {
        const QColor c = ui::fromBgr(app().shell().LabelColors[s.number]);
        // The Note's caption stands on the search page, the others on the card.
        if (s.number < fields::SlotCount)
            ui::setTextColor(cardPage()->captionLabel(s.number), c);
        searchPage()->setCaptionColor(s.number, c);
        modificationPage()->setFieldColor(s.number, c);
        creationPage()->setFieldColor(s.number, c);
    }
}

void TForm1::ShowApplicationHint(const QString &hint)
{
    // The hint is the application's current one, already its long part.
    // The line above the base buttons is as wide as its design: a longer
    // hint is cut visibly and stays whole in its tooltip.
    ui::setLineText(m_hintLine, app().shell().HintOverBaseButton ? hint : QString());
    m_statusBar->showMessage(hint);
}

void TForm1::onPointerOverBaseButton()
{
    app().setHintOverBaseButton(true);
}

void TForm1::onPointerOverWindow()
{
    app().setHintOverBaseButton(false);
}

void TForm1::FormCloseQuery()
{
    pageControl1()->setVisible(false);
    // A missing or unreadable picture is skipped: closing, and the backups
    // that follow it, must go on.
    const QImage picture = shell::loadClosingPicture(app().shell().InstallDir);
    if (picture.isNull())
        return;
    auto *square = findChild<QLabel *>(QStringLiteral("ClosingSquare"), Qt::FindDirectChildrenOnly);
    if (!square) {
        square = new QLabel(this);
        square->setObjectName(QStringLiteral("ClosingSquare"));
    }
    square->setGeometry(shell::ClosingSquareRect);
    square->setPixmap(QPixmap::fromImage(shell::closingSquare(picture)));
    square->show();
    repaint();
    QThread::msleep(200);
}

void TForm1::FormClose()
{
    app().base().closeBaseDatasets();
    if (!settingsPage()->backupOnClose())
        return;
    setWindowTitle(QString(73, QLatin1Char(' '))
                   + language::tr2(QStringLiteral("************ ATTENDRE : SAUVEGARDE EN COURS ************"),
                                QStringLiteral("************ WAIT : BACKUP IN PROGRESS ************")));
    // One pass, so that the caption is shown before the work begins. The
    // backup itself stays in the window's thread: when the disk has no room
    // for every archive at once it asks its questions (an archive smaller
    // than the last) between the bases' writes, and the window is closing,
    // perhaps with the application quitting, when no nested event loop runs
    // to answer a job.
    windowevents::repaintOnly();
    backup::backUpAllBases(app().session().databaseFolder());
}
