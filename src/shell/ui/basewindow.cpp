// What the window itself shows of the open base: the base buttons, the
// title and the count line, and the switch its buttons start. The pages
// follow the session on their own.

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "card/ui/cardpage.h"
#include "platform/errors.h"
#include "shell/appstate.h"
#include "shell/ui/mainwindow.h"

#include <QPushButton>
#include <QScopedValueRollback>

void TForm1::followSession()
{
    BaseSession &session = app().session();
    // The open base's button is the one that cannot be pressed.
    connect(&session, &BaseSession::numberChanged, this, [this](int current) {
        for (int n = 1; n <= bases::BaseCount; ++n)
            baseButton(n)->setEnabled(n != current);
    });
    connect(&session, &BaseSession::baseNameChanged, this, &TForm1::setBaseButtonHint);
    connect(&session, &BaseSession::nameChanged, this, &QWidget::setWindowTitle);
    connect(&session, &BaseSession::opened, this, &TForm1::UpdateRecordCountLine);
    connect(&session, &BaseSession::replaced, this, &TForm1::UpdateRecordCountLine);
    connect(&session, &BaseSession::emptied, this, [] { app().setRecordCountText(QString()); });
}

void TForm1::setBaseButtonHint(int n, const QString &name)
{
    baseButton(n)->setProperty("hint", name);
}

void TForm1::switchToBase(int n, bool listJustRead)
{
    if (!bases::isBaseNumber(n))
        throw VitroError(QStringLiteral("Base inconnue."));
    // An edit or a creation in progress is not dropped behind the user's back.
    if (!confirmLeaveEditing())
        return;
    // The card page comes to the front first, but shows nothing of the base
    // being left: the opening shows the new base on it.
    CardPage *card = cardPage();
    const bool cardWasShown = isPageShown(card);
    {
        QScopedValueRollback<QWidget *> quiet(m_quietlyShown, card);
        setActivePage(QStringLiteral("_Fiche"));
    }
    const int previous = app().session().number();
    try {
        app().session().open(n, listJustRead);
    } catch (...) {
        // The chosen base cannot be opened: the previous base comes back as
        // it was (its button still disabled, its captions, name and
        // settings untouched), so that the user can go on with it or choose
        // another base.
        if (bases::isBaseNumber(previous)) {
            try {
                if (cardWasShown)
                    card->RefreshRecordView();
                else
                    card->onShown();
            } catch (const VitroError &) {
                app().base().closeBaseDatasets();
            }
        }
        throw;
    }
}
