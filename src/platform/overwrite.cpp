/*
 * Builds the texts of the overwrite question in the language of the messages and asks it through
 * the installed asker when the target exists. It also gives the steps that write the new file
 * beside the old one and then rename it into place. The cancel flags are shared globals: ask
 * clears the caller's flag, the asker's cancel button sets both through cancel(), and ask reads
 * the flag as soon as the asker's ask returns. The answer is therefore only right if the asker's
 * ask returns after the user has chosen.
 */
#include "platform/overwrite.h"

#include "platform/errors.h"
#include "platform/language.h"
#include "platform/prompts.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace overwrite {

using language::tr2;

Question question(const QString &fileKindFr, const QString &fileKindEn, const QString &path)
{
    Question q;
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
Asker *g_asker = nullptr;
CancelFlags g_cancelFlags;
} // namespace

CancelFlags &cancelFlags()
{
    return g_cancelFlags;
}

void cancel()
{
    g_cancelFlags.sql = true;
    g_cancelFlags.zip = true;
}

void installAsker(Asker *asker)
{
    g_asker = asker;
}

Asker *asker()
{
    return g_asker;
}

bool ask(const Question &q, bool &cancelFlag)
{
    // A missing target needs no question, so no asker is needed either.
    if (!QFileInfo::exists(q.path))
        return true;
    if (!g_asker)
        throw VitroError(QStringLiteral("Form9 absent"));
    // Cleared first so that a cancel left from an earlier question does not count; the flag turns
    // true only if cancel() runs during the asker's ask.
    cancelFlag = false;
    prompts::beep();
    g_asker->ask(q);
    return !cancelFlag;
}

QString newFileBeside(const QString &target)
{
    QString candidate = target + QStringLiteral(".new");
    // For target a.sql this tries a.sql.new, then a.sql.new1, a.sql.new2 and so on, until a name
    // is free.
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = target + QStringLiteral(".new%1").arg(i);
    return candidate;
}

void replaceFile(const QString &written, const QString &target)
{
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
        throw VitroError(tr2(QStringLiteral("Impossible de remplacer le fichier %1"),
                             QStringLiteral("Cannot replace the file %1"))
                             .arg(target));
}

} // namespace overwrite
