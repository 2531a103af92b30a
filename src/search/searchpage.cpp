// The search page's states.

#include "card/cardstate.h"
#include "search/resultmodel.h"
#include "shell/mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

void TForm1::ResetSearchTab(bool fromBaseChange)
{
    const char *const empties[] = {"Edit1", "Edit5", "Edit3", "Edit4", "Edit6", "Edit7", "Edit2", "Edit8"};
    for (const char *name : empties)
        ctl<QLineEdit>(QLatin1String(name))->clear();
    ctl<QLineEdit>(QStringLiteral("Edit9"))->setText(QStringLiteral("0"));
    ctl<QLineEdit>(QStringLiteral("Edit10"))->setText(QStringLiteral("99999999"));
    QStringList more;
    for (int i = 11; i <= 14; ++i)
        more << QStringLiteral("Edit%1").arg(i);
    for (int i = 36; i <= 42; ++i)
        more << QStringLiteral("Edit%1").arg(i);
    for (int i = 44; i <= 52; ++i)
        more << QStringLiteral("Edit%1").arg(i);
    for (const QString &name : more)
        ctl<QLineEdit>(name)->clear();
    card::SortDescendingNext = false;
    if (auto *m = qobject_cast<ResultModel *>(ctl<QTableView>(QStringLiteral("DBGrid2"))->model()))
        m->clear();
    if (fromBaseChange)
        if (auto *m = qobject_cast<ResultModel *>(ctl<QTableView>(QStringLiteral("DBGrid3"))->model()))
            m->clear();
    for (const char *name : {"BitBtn5", "BitBtn16", "BitBtn55"})
        control(QLatin1String(name))->setEnabled(false);
    QStringList labels;
    for (int i = 19; i <= 26; ++i)
        labels << QStringLiteral("Label%1").arg(i);
    for (int i = 44; i <= 47; ++i)
        labels << QStringLiteral("Label%1").arg(i);
    for (int i = 95; i <= 101; ++i)
        labels << QStringLiteral("Label%1").arg(i);
    for (int i = 134; i <= 138; ++i)
        labels << QStringLiteral("Label%1").arg(i);
    for (const QString &name : labels)
        ctl<QLabel>(name)->clear();
    ctl<QLabel>(QStringLiteral("Image4"))->clear();
    ctl<QLabel>(QStringLiteral("Image5"))->clear();
    if (!fromBaseChange)
        ctl<QLabel>(QStringLiteral("Label28"))->setText(QStringLiteral("0"));
}

void TForm1::_RechercheShow()
{
}

void TForm1::_RechercheHide()
{
}

void TForm1::_SQLShow()
{
}
