#include "platform/prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace prompts {

namespace {

const QString Title = QStringLiteral("Vitrorama");

QMessageBox::StandardButton toButton(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(Icon i)
{
    switch (i) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QPointer<QWidget> g_parent;

class DesktopPrompter : public Prompter
{
public:
    void message(const QString &text, Icon icon) override
    {
        QMessageBox box(toIcon(icon), Title, text, QMessageBox::Ok, g_parent);
        box.exec();
    }
    void error(const QString &text) override { titledError(Title, text); }
    void titledError(const QString &title, const QString &text) override
    {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, g_parent);
        box.exec();
    }
    Answer ask(const QString &text, Icon icon, Answer affirmative, Answer negative) override
    {
        QMessageBox box(toIcon(icon), Title, text, toButton(affirmative) | toButton(negative), g_parent);
        box.setEscapeButton(toButton(negative));
        return box.exec() == toButton(affirmative) ? affirmative : negative;
    }
    void beep() override { QApplication::beep(); }
    QString openFile(const FileDialogRequest &r) override
    {
        QString start = r.folder;
        if (!r.fileName.isEmpty())
            start = r.folder.isEmpty() ? r.fileName : QDir(r.folder).filePath(r.fileName);
        return QFileDialog::getOpenFileName(g_parent, r.title, start, qtFilter(r.filter));
    }
    QString saveFile(const FileDialogRequest &r) override
    {
        QFileDialog dialog(g_parent, r.title, r.folder, qtFilter(r.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(r.defaultExtension);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.fileName.isEmpty())
            dialog.selectFile(r.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }
    QString chooseFolder(const QString &title, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(g_parent, title, folder);
    }
    QColor chooseColor(const QColor &initial) override
    {
        return QColorDialog::getColor(initial, g_parent);
    }
};

DesktopPrompter g_desktop;
Prompter *g_current = nullptr;

} // namespace

int Prompter::showModal(QDialog &dialog)
{
    return dialog.exec();
}

Prompter &current() { return g_current ? *g_current : g_desktop; }
void install(Prompter *prompter) { g_current = prompter; }
void setParentWindow(QWidget *window) { g_parent = window; }

QString qtFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.simplified());
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace prompts
