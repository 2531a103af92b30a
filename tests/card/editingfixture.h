#pragma once
// What the editing-page tests share: a started program over a temporary
// installation with some records.

#include "testenv.h"

#include "bases/datamodule.h"
#include "shell/appstate.h"
#include "shell/controls/noteedit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace editingfixture {

// The main window over base 1 holding the given records, French texts.
struct Program : testenv::Session {
    explicit Program(const QList<testenv::Record> &records, const QString &language = QStringLiteral("F"))
    {
        setLanguage(language);
        setDword(QStringLiteral("LastUsed"), 1);
        if (!records.isEmpty())
            insert(1, records);
        start();
    }
    QList<testenv::Record> stored() { return testenv::readRecords(install.baseFile(1), 1); }

    QLineEdit *edit(const char *name) { return form().ctl<QLineEdit>(QLatin1String(name)); }
    QComboBox *combo(const char *name) { return form().ctl<QComboBox>(QLatin1String(name)); }
    ui::NoteEdit *memo(const char *name) { return form().ctl<ui::NoteEdit>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return form().ctl<QPushButton>(QLatin1String(name)); }
    void click(const char *name) { testenv::click(form(), name); }

    // The tabs of the main pages that can be reached.
    QStringList visibleTabs()
    {
        QTabWidget *tabs = form().pageControl1();
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                names << tabs->widget(i)->objectName();
        return names;
    }
    static QStringList allTabs()
    {
        return {QStringLiteral("_Fiche"), QStringLiteral("_Modification"), QStringLiteral("_Creation"),
                QStringLiteral("_Recherche"), QStringLiteral("_SQL"), QStringLiteral("_Gestion"), QStringLiteral("_Aide")};
    }
    void show(const char *page) { form().setActivePage(QLatin1String(page)); }
    // Keys typed at the end of a box's value, as the user types after a
    // click there: a value the program put in shows its start, the cursor
    // with it.
    static void typeAtEnd(QLineEdit *box, const QString &keys)
    {
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, keys);
    }
    static void keyAtEnd(QLineEdit *box, Qt::Key key)
    {
        box->setFocus();
        box->end(false);
        QTest::keyClick(box, key);
    }
    // Selects a row of the main list as the list itself does.
    void selectRow(int row)
    {
        ::app().base().mainList().setCurrentRow(row);
        form().RefreshRecordView();
    }
};

} // namespace editingfixture
