#include "bases/ui/baseinstall.h"

#include "shell/appstate.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "bases/ui/basewindow.h"
#include "bases/ui/captioneditor.h"
#include "card/ui/cardpage.h"
#include "platform/errors.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/settingspage.h"

namespace bases {

namespace {

// Opens base n again and shows it: the window's caption, the captions, the
// name box and the button's hint, the count; the search page is emptied,
// since its results came from the old content.
void reopenBase(TForm1 &form, int base, const BaseIdentity *identity)
{
    app().base().table.databaseName = app().shell().DatabasePath;
    OpenBaseTable(base);
    app().base().buildUpdateStatements();
    if (identity) {
        basewindow::applyFieldLabels(form, identity->captions, false);
        basewindow::updatePrivateFields(form);
        form.setWindowTitle(identity->name);
        form.settingsPage()->captionEditor()->setBaseName(identity->name);
        app().bases.BaseName[base] = identity->name;
        form.setBaseButtonHint(base, identity->name);
        app().base().searchResults.close();
        form.resetSearchPages();
    }
    form.UpdateRecordCountLine();
    form.cardPage()->ChooseShownPicture();
}

} // namespace

QString installBaseFile(TForm1 &form, int base, const QString &newFile, const BaseIdentity &identity)
{
    Installation done = installBase(base, newFile, identity);
    if (!done.failure) {
        try {
            reopenBase(form, base, &done.identity);
            return done.oldBaseWentTo;
        } catch (...) {
            done.failure = std::current_exception();
        }
    }
    // Before the rename the old base is still in place and comes back as it
    // was; after it the new content is in place and is shown.
    try {
        reopenBase(form, base, done.newBaseInPlace ? &done.identity : nullptr);
    } catch (const VitroError &) {
    }
    std::rethrow_exception(done.failure);
}

ReplaceResult replaceActiveBase(TForm1 &form, const std::function<bool(NewBaseFile &, BaseIdentity &)> &produce)
{
    const int n = app().bases.CurrentBase;
    if (n < 1 || n > 7)
        throw VitroError(QStringLiteral("Base inconnue."));
    BaseIdentity identity;
    ReplaceResult result;
    const std::unique_ptr<NewBaseFile> file = fillNewBase(n, produce, identity);
    if (!file)
        return result;
    result.records = file->count();
    result.oldBaseWentTo = installBaseFile(form, n, file->path(), identity);
    result.outcome = ReplaceOutcome::Replaced;
    return result;
}

} // namespace bases
