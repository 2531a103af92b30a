#include "platform/prompts.h"

#include <cstdio>

namespace prompts {

namespace {

// Until the program puts the desktop's boxes in, and in the programs that
// have no windows, every box goes to the terminal and every question gets
// its negative answer, as if the user had closed it.
class TerminalPrompter : public Prompter
{
public:
    void message(const QString &text, Icon) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    Answer ask(const QString &text, Icon, Answer, Answer negative) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return negative;
    }
    void beep() override {}
    QString openFile(const FileDialogRequest &) override { return QString(); }
    QString saveFile(const FileDialogRequest &) override { return QString(); }
    QString chooseFolder(const QString &, const QString &) override { return QString(); }
    QColor chooseColor(const QColor &) override { return QColor(); }
};

TerminalPrompter g_terminal;
Prompter *g_desktop = nullptr;
Prompter *g_current = nullptr;

} // namespace

int Prompter::showModal(QDialog &dialog)
{
    // The program's own windows are run by the desktop's prompter, whichever
    // prompter answers the boxes. Without one no window can be shown, and
    // the window counts as closed: 0 is QDialog::Rejected.
    if (g_desktop && g_desktop != this)
        return g_desktop->showModal(dialog);
    return 0;
}

Prompter &current() { return g_current ? *g_current : g_desktop ? *g_desktop : g_terminal; }
void install(Prompter *prompter) { g_current = prompter; }
void installDesktop(Prompter *prompter) { g_desktop = prompter; }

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
