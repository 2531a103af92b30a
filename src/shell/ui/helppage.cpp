/*
 * Builds the help page's six tabbed text sheets, each with its own background colour, and fills
 * them from per-language help files on request. The constructor leaves each sheet holding its own
 * object name as placeholder text, and gives only the first tab a French title; loadHelpFiles
 * later replaces the texts and tab titles together. Unreadable files are collected rather than
 * reported, and onShown brings the first sheet back to the front.
 */
#include "shell/ui/helppage.h"

#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/widgets.h"

#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

HelpPage::HelpPage(BaseSession &, PageFrame &, QWidget *parent)
    : FramePage(parent)
{
    setObjectName(QStringLiteral("_Aide"));
    m_sheets = ui::named(new QTabWidget(this), QStringLiteral("PageControl2"));
    m_sheets->setTabPosition(QTabWidget::South);
    m_sheets->setGeometry(0, 0, 735, 632);
    static const QRgb backgrounds[SheetCount] = {qRgb(250, 251, 183), qRgb(213, 238, 249), qRgb(255, 221, 221),
                                                 qRgb(230, 228, 228), qRgb(239, 240, 178), qRgb(254, 228, 251)};
    for (int k = 0; k < SheetCount; ++k) {
        QWidget *sheet = ui::page(m_sheets, QStringLiteral("TabSheet%1").arg(k + 1),
                                  k == 0 ? QStringLiteral("Base de données") : QStringLiteral("TabSheet%1").arg(k + 1));
        const QString name = QStringLiteral("RichEdit_%1").arg(k);
        QTextEdit *rich = ui::named(new QTextEdit(sheet), name);
        rich->setGeometry(0, 0, 729, 605);
        rich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPalette p = rich->palette();
        p.setColor(QPalette::Base, QColor(backgrounds[k]));
        rich->setPalette(p);
        rich->setPlainText(name);
        m_texts[k] = rich;
    }
    // The first tab's title is drawn in the highlight colour to mark it.
    m_sheets->tabBar()->setTabTextColor(0, palette().color(QPalette::Highlight));
}

QStringList HelpPage::loadHelpFiles(const QString &folder, bool french)
{
    QStringList unreadable;
    for (int k = 0; k < SheetCount; ++k) {
        // The folder is joined without a separator, so it must already end with one.
        const QString path = folder + langtexts::helpFileName(k, french);
        if (!langtexts::loadHelpPage(m_texts[k], path))
            unreadable << QDir::toNativeSeparators(path);
    }
    langtexts::applyWithin(this, langtexts::helpTabRows(), langtexts::Window::Main, french);
    return unreadable;
}

void HelpPage::onShown()
{
    m_sheets->setCurrentIndex(0);
    m_sheets->tabBar()->setTabTextColor(0, palette().color(QPalette::Highlight));
}
