// The exchange page's controls, their wiring and its abort commands. The
// commands themselves are in excelcommands.cpp, textaccesscommands.cpp and
// htmlcommand.cpp beside this file.

#include "exchange/ui/exchangepage.h"

#include "bases/basereplace.h"
#include "exchange/progress.h"
#include "shell/ui/controltexts.h"
#include "shell/appstate.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>


ExchangePage::ExchangePage(TForm1 &form)
    : m_form(form)
{
}

void ExchangePage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
    // The imports' hints say where the old base goes as it goes here: where
    // the bases' folder has no trash it stays beside the new one.
    for (QPushButton *button : {BitBtn22, BitBtn53, BitBtn67}) {
        QString text = ui::hint(button);
        text.replace(french ? QStringLiteral("l'ancienne va dans la corbeille.") : QStringLiteral("the old one goes to the trash."),
                     bases::oldBaseGoesClause(app().session().databaseFolder()));
        ui::setHint(button, text);
    }
}

void ExchangePage::build()
{
    TForm1 &f = m_form;
    Label118 = ui::label(this, QStringLiteral("Label118"), QRect(25, 10, 200, 16), QStringLiteral("EXPORT"));
    BitBtn17 = ui::button(this, QStringLiteral("BitBtn17"), QRect(25, 32, 180, 25), QStringLiteral(" Exporter vers Excel"));
    ProgressBar1 = ui::progress(this, QStringLiteral("ProgressBar1"), QRect(215, 36, 250, 17));
    ProgressBar1->setVisible(false);
    Label87 = ui::label(this, QStringLiteral("Label87"), QRect(475, 36, 200, 16), QStringLiteral("Exportation en cours..."));
    Label87->setVisible(false);
    BitBtn18 = ui::button(this, QStringLiteral("BitBtn18"), QRect(25, 32, 180, 25), QStringLiteral("Abandonner"));
    BitBtn18->setVisible(false);
    BitBtn52 = ui::button(this, QStringLiteral("BitBtn52"), QRect(25, 64, 180, 25), QStringLiteral("  Exporter vers Ascii"));
    ProgressBar5 = ui::progress(this, QStringLiteral("ProgressBar5"), QRect(215, 68, 250, 17));
    ProgressBar5->setVisible(false);
    BitBtn64 = ui::button(this, QStringLiteral("BitBtn64"), QRect(25, 64, 180, 25), QStringLiteral("Abandonner"));
    BitBtn64->setVisible(false);
    // Its caption follows the language; this hint is the form's own in both.
    ui::setHint(BitBtn64, QStringLiteral("Abandonner l'exportation vers Excel"));
    BitBtn47 = ui::button(this, QStringLiteral("BitBtn47"), QRect(25, 96, 180, 25), QStringLiteral("  Exporter vers Html"));
    Label111 = ui::label(this, QStringLiteral("Label111"), QRect(25, 100, 260, 16), QStringLiteral("Exportation vers Html en cours..."));
    ui::setBoldTextColor(Label111, Qt::red);
    Label111->setVisible(false);

    Label139 = ui::label(this, QStringLiteral("Label139"), QRect(25, 150, 200, 16), QStringLiteral("IMPORT"));
    BitBtn22 = ui::button(this, QStringLiteral("BitBtn22"), QRect(25, 172, 180, 25), QStringLiteral("Importer depuis Excel"));
    Label141 = ui::label(this, QStringLiteral("Label141"), QRect(25, 176, 180, 16), QStringLiteral("Importation en cours..."));
    Label141->setVisible(false);
    ProgressBar2 = ui::progress(this, QStringLiteral("ProgressBar2"), QRect(215, 176, 250, 17));
    ProgressBar2->setVisible(false);
    BitBtn23 = ui::button(this, QStringLiteral("BitBtn23"), QRect(475, 172, 100, 25), QStringLiteral("Abandonner"));
    BitBtn23->setVisible(false);
    BitBtn53 = ui::button(this, QStringLiteral("BitBtn53"), QRect(25, 204, 180, 25), QStringLiteral("Importer depuis  Ascii"));
    ProgressBar6 = ui::progress(this, QStringLiteral("ProgressBar6"), QRect(215, 208, 250, 17));
    ProgressBar6->setVisible(false);
    BitBtn65 = ui::button(this, QStringLiteral("BitBtn65"), QRect(475, 204, 100, 25), QStringLiteral("Abandonner"));
    BitBtn65->setVisible(false);
    BitBtn67 = ui::button(this, QStringLiteral("BitBtn67"), QRect(25, 236, 180, 25), QStringLiteral("Importer depuis Access"));
    // The listed database's path, above its tables.
    Label116 = ui::label(this, QStringLiteral("Label116"), QRect(25, 268, 500, 16));
    ui::setBoldTextColor(Label116, QColor(0, 0, 0x80));
    Label116->setVisible(false);
    SG5 = ui::stringGrid(this, QStringLiteral("SG5"), QRect(25, 286, 385, 110), 3, 6);
    SG5->setColumnWidth(0, 64);
    SG5->setColumnWidth(1, 253);
    SG5->setColumnWidth(2, 64);
    SG5->setVisible(false);
    ProgressBar7 = ui::progress(this, QStringLiteral("ProgressBar7"), QRect(215, 240, 250, 17));
    ProgressBar7->setVisible(false);
    BitBtn68 = ui::button(this, QStringLiteral("BitBtn68"), QRect(475, 236, 100, 25), QStringLiteral("Abandonner"));
    BitBtn68->setVisible(false);

    // The abort buttons act while their command runs, from inside its
    // progress step: they are not commands of their own, which would be
    // refused while another runs.
    for (QPushButton *abort : {BitBtn18, BitBtn64})
        connect(abort, &QPushButton::clicked, this, &ExchangePage::BitBtn18Click);
    for (QPushButton *abort : {BitBtn23, BitBtn65, BitBtn68})
        connect(abort, &QPushButton::clicked, this, &ExchangePage::BitBtn23Click);
    ui::onClick(f, BitBtn17, this, &ExchangePage::BitBtn17Click);
    ui::onClick(f, BitBtn22, this, &ExchangePage::BitBtn22Click);
    ui::onClick(f, BitBtn52, this, &ExchangePage::BitBtn52Click);
    ui::onClick(f, BitBtn53, this, &ExchangePage::BitBtn53Click);
    ui::onClick(f, BitBtn67, this, &ExchangePage::BitBtn67Click);
    ui::onClick(f, BitBtn47, this, &ExchangePage::BitBtn47Click);
    // A mouse release over the table list, with any button.
    m_sg5Viewport = SG5->viewport();
    SG5->viewport()->installEventFilter(this);
}

bool ExchangePage::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is only compared by address: the filter also sees the
    // events the list gets while it is being taken apart.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_sg5Viewport) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = SG5->indexAt(pos);
        const int row = index.isValid() ? index.row() : -1;
        m_form.runCommand([this, row] { SG5MouseUp(row); });
    }
    return QWidget::eventFilter(watched, event);
}

void ExchangePage::BitBtn18Click()
{
    exchange::abortRequested(exchange::AbortFlag::Export) = true;
}

void ExchangePage::BitBtn23Click()
{
    exchange::abortRequested(exchange::AbortFlag::Import) = true;
}

QList<QWidget *> ExchangePage::baseCommands() const
{
    return {BitBtn17, BitBtn52, BitBtn47, BitBtn22, BitBtn53, BitBtn67, SG5};
}

void ExchangePage::showIdle()
{
    for (QWidget *w : QList<QWidget *>{ProgressBar1, Label87, BitBtn18, ProgressBar2, Label141, BitBtn23, Label111})
        w->setVisible(false);
    for (QWidget *w : QList<QWidget *>{BitBtn17, BitBtn52, BitBtn22, BitBtn53, BitBtn47})
        w->setVisible(true);
}

void ExchangePage::showTableListHeader()
{
    const QStringList header{QString(), QStringLiteral("TABLES"), QStringLiteral("RECORDS")};
    if (SG5->rowCount() < 1)
        SG5->setRowCount(1);
    for (int c = 0; c < header.size() && c < SG5->columnCount(); ++c)
        SG5->setItem(0, c, new QTableWidgetItem(header[c]));
}

void ExchangePage::hideTableList()
{
    SG5->setVisible(false);
    Label116->setVisible(false);
    BitBtn67->setVisible(true);
    m_accessListBase = 0;
}
