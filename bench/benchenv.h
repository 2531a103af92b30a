#pragma once
// What the benchmarks that run the real main window share: a prompter that
// writes every box to the terminal, and a temporary installation.

#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/installer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

// Any box the program shows goes to the terminal instead.
class QuietPrompter : public prompts::Prompter
{
public:
    void message(const QString &text, prompts::Icon) override { std::fprintf(stderr, "box: %s\n", qPrintable(text)); }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    prompts::Answer ask(const QString &, prompts::Icon, prompts::Answer, prompts::Answer negative) override
    {
        return negative;
    }
    void beep() override {}
    QString openFile(const prompts::FileDialogRequest &) override { return QString(); }
    QString saveFile(const prompts::FileDialogRequest &) override { return QString(); }
    QString chooseFolder(const QString &, const QString &) override { return QString(); }
    QColor chooseColor(const QColor &) override { return QColor(); }
};

// Installs the program in dir, in French, with the build's program folder
// (where the help pages are); VITRORAMA_SETTINGS points at its settings.
inline installer::Options install(const QTemporaryDir &dir)
{
    const QString settingsFile = dir.filePath(QStringLiteral("Vitrorama.reg"));
    qputenv("VITRORAMA_SETTINGS", settingsFile.toLocal8Bit());
    installer::Options o;
    o.settingsFile = settingsFile;
    o.databaseFolder = dir.filePath(QStringLiteral("bases"));
    o.picturesFolder = dir.filePath(QStringLiteral("pictures"));
    o.executable = QApplication::applicationDirPath() + QStringLiteral("/../bin/vitrorama");
    const installer::Result r = installer::install(o);
    if (!r.errors.isEmpty())
        qFatal("install failed: %s", qPrintable(r.errors.join(QLatin1Char('\n'))));
    settings::AppPathsKey key(settingsFile);
    key.writeString(QStringLiteral("Language"), QStringLiteral("F"));
    return o;
}

} // namespace bench
