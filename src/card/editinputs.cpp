#include "card/editinputs.h"

#include "bases/datamodule.h"
#include "card/editrules.h"
#include "platform/prompts.h"
#include "shell/mainwindow.h"
#include "shell/noteedit.h"
#include "shell/shellstate.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using shell::tr2;

namespace {

const char *const PictureFilter =
    "JPEG + Bitmaps (*.jpg; *.bmp)|*.jpg;*.bmp|JPEG (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp|*.*|*.*";
const char *const FileFilter = "Photo|*.bmp;*.jpg;*.jpeg;*.gif|Executable|*.exe|Archive|*.zip|Html|*.htm;*.html|Tous|*.*";

} // namespace

namespace card {

QString inputText(TForm1 &form, const QString &name)
{
    QWidget *w = form.control(name);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *memo = qobject_cast<ui::NoteEdit *>(w))
        return memo->toPlainText();
    return QString();
}

void setInputText(TForm1 &form, const QString &name, const QString &text)
{
    QWidget *w = form.control(name);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *memo = qobject_cast<ui::NoteEdit *>(w))
        memo->setPlainText(text);
}

void setBrowseButtons(TForm1 &form, bool editing)
{
    form.control(QStringLiteral("BitBtn8"))->setEnabled(editing);
    form.control(QStringLiteral("BitBtn9"))->setEnabled(editing);
    form.control(QStringLiteral("BitBtn10"))->setEnabled(!editing);
}

CollectionRecord currentOrEmpty()
{
    if (!DM->Query2.isActive() || DM->Query2.currentRow() < 0)
        return CollectionRecord();
    return DM->Query2.currentRecord();
}

QString invalidQuantityMessage(const QString &text)
{
    return tr2(QStringLiteral("La quantité \"%1\" n'est pas un nombre.\nSeules les valeurs numériques sont acceptées.").arg(text),
               QStringLiteral("The quantity \"%1\" is not a number.\nOnly numerical values are accepted.").arg(text));
}

namespace {
LoadedRecord g_loaded;
}

void rememberLoaded(TForm1 &form, const CollectionRecord &record)
{
    g_loaded.rowid = DM->Query2.isActive() ? DM->Query2.rowIdAt(DM->Query2.currentRow()) : -1;
    g_loaded.record = record;
    g_loaded.texts.clear();
    for (const fields::Slot &s : fields::SlotOrder)
        g_loaded.texts.insert(QLatin1String(s.modifInput), inputText(form, QLatin1String(s.modifInput)));
}

const LoadedRecord &loadedRecord()
{
    return g_loaded;
}

bool editorChanged(TForm1 &form, const char *editor)
{
    const QString name = QLatin1String(editor);
    return inputText(form, name) != g_loaded.texts.value(name);
}

QString noBaseOpenMessage()
{
    return tr2(QStringLiteral("Aucune base n'est ouverte."), QStringLiteral("No base is open."));
}

void choosePicture(TForm1 &form, const QString &input)
{
    prompts::FileDialogRequest r;
    r.title = tr2(QStringLiteral("Choix du fichier image"), QStringLiteral("Choose the picture file"));
    r.folder = shell::PicturesPath;
    r.filter = QLatin1String(PictureFilter);
    const QString file = prompts::current().openFile(r);
    if (!file.isEmpty())
        form.ctl<QLineEdit>(input)->setText(editing::relativePicturePath(shell::PicturesPath, file));
}

void chooseAttachedFile(TForm1 &form, const QString &input)
{
    prompts::FileDialogRequest r;
    r.title = tr2(QStringLiteral("Choix du fichier"), QStringLiteral("Choose the file"));
    r.filter = QLatin1String(FileFilter);
    const QString file = prompts::current().openFile(r);
    if (!file.isEmpty())
        form.ctl<QLineEdit>(input)->setText(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
}

void showCaptionedInputs(TForm1 &form, const char *fields::Slot::*input, const char *const (&choosers)[3])
{
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == 1)
            continue;
        const bool shown = !form.masterCaption(s.number).isEmpty();
        form.control(QLatin1String(s.*input))->setVisible(shown);
        if (s.number >= 21 && s.number <= 23)
            form.control(QLatin1String(choosers[s.number - 21]))->setVisible(shown);
    }
}

void markSpecialInputs(TForm1 &form, const QString &quantity, std::initializer_list<const char *> fileInputs)
{
    QPalette yellow = form.control(quantity)->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    form.control(quantity)->setPalette(yellow);
    for (const char *name : fileInputs) {
        QPalette p = form.control(QLatin1String(name))->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        form.control(QLatin1String(name))->setPalette(p);
    }
}

} // namespace card
