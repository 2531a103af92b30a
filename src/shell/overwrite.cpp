/*
 * Builds bilingual overwrite prompts and asks, through one process-wide asker, before an existing
 * file is replaced. newFileBeside and replaceFile support writing a file beside its target and
 * then renaming it over the target.
 */
#include "shell/overwrite.h"

#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/shellstate.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace shell {

OverwriteQuestion overwriteQuestion(const QString &fileKindFr, const QString &fileKindEn, const QString &path)
{
    OverwriteQuestion q;
    q.fileKind = tr2(fileKindFr, fileKindEn);
    q.path = path;
    q.existsLine = tr2(QStringLiteral("existe déja."), QStringLiteral("already exists."));
    q.question = tr2(QStringLiteral("Voulez vous continuer ?"), QStringLiteral("Do you want to carry-on ?"));
    q.overwriteText = tr2(QStringLiteral("Ecraser ce fichier"), QStringLiteral("Overwrite this file"));
    q.cancelText = tr2(QStringLiteral("Annuler"), QStringLiteral("Cancel"));
    q.title = QStringLiteral("Vitrorama");
    return q;
}

namespace {
// Not owned; it stays null until installOverwriteAsker, and askOverwrite throws if a prompt is
// needed while it is null.
OverwriteAsker *g_asker = nullptr;
} // namespace

void installOverwriteAsker(OverwriteAsker *asker)
{
    g_asker = asker;
}

OverwriteAsker *overwriteAsker()
{
    return g_asker;
}

bool askOverwrite(const OverwriteQuestion &q, bool &cancelFlag)
{
    // A missing target needs no question, so the result is true without prompting.
    if (!QFileInfo::exists(q.path))
        return true;
    if (!g_asker)
        throw VitroError(QStringLiteral("Form9 absent"));
    // Reset before asking, so a true left by an earlier prompt cannot cancel this one; a cancel
    // must set it during ask, since it is read right after.
    cancelFlag = false;
    prompts::beep();
    g_asker->ask(q);
    return !cancelFlag;
}

QString newFileBeside(const QString &target)
{
    QString candidate = target + QStringLiteral(".new");
    // For target "a.xlsx" with "a.xlsx.new" present, tries "a.xlsx.new1", then "a.xlsx.new2", and
    // so on until a name is free.
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = target + QStringLiteral(".new%1").arg(i);
    return candidate;
}

// On failure it throws, leaving the written file in place.
void replaceFile(const QString &written, const QString &target)
{
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
        throw VitroError(tr2(QStringLiteral("Impossible de remplacer le fichier %1"),
                             QStringLiteral("Cannot replace the file %1"))
                             .arg(target));
}

} // namespace shell
