// The settings page's rules: the options, the colours and the folders.

#include "shell/settingspage.h"

#include "bases/basecount.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "shell/appstate.h"

#include <QFileInfo>

namespace shell {

using language::tr2;

// Only an upper-case F counts: "Français" gives "F", while "English" or "français" give "E".
QString languageFromBoxText(const QString &text)
{
    if (text.isEmpty())
        throw VitroError(tr2(QStringLiteral("Choisissez une langue."), QStringLiteral("Choose a language.")));
    return text.at(0) == QLatin1Char('F') ? QStringLiteral("F") : QStringLiteral("E");
}

// Each flag is stored as 1 or 0; the language is written as given.
void writeOptions(settings::AppPathsKey &key, const Options &o)
{
    key.writeInteger(QStringLiteral("Backup"), o.backup ? 1 : 0);
    key.writeInteger(QStringLiteral("Ima1_icone"), o.picture1AsIcon ? 1 : 0);
    key.writeInteger(QStringLiteral("Skin"), o.skin ? 1 : 0);
    key.writeString(QStringLiteral("Language"), o.language);
}

namespace {
QString colorValueName(int slot)
{
    // Slot 3 gives "L03Color", the same name that readColors reads back.
    return QStringLiteral("L%1Color").arg(fields::twoDigits(slot));
}
} // namespace

void writeColors(settings::AppPathsKey &key)
{
    key.writeInteger(QStringLiteral("Color"), qint32(app().shell().WindowColor));
    // Slots start at 1 because LabelColors index 0 is unused; the unsigned cast in readColors
    // restores the stored bits.
    for (int s = 1; s <= fields::SlotCount; ++s)
        key.writeInteger(colorValueName(s), qint32(app().shell().LabelColors[s]));
}

void readColors(settings::AppPathsKey &key)
{
    app().setWindowColor(quint32(key.readInteger(QStringLiteral("Color"))));
    // Each colour is applied as soon as it is read, so a read that throws leaves the earlier slots
    // already changed.
    for (int s = 1; s <= fields::SlotCount; ++s)
        app().setLabelColor(s, quint32(key.readInteger(colorValueName(s))));
}

QString missingBaseFile(const QString &folder)
{
    // Probes the path made from the table name but reports the file name; the first missing base
    // ends the search.
    for (int n = 1; n <= bases::BaseCount; ++n) {
        const QString path = basestore::baseFilePath(folder, basestore::tableName(n));
        if (!QFileInfo(path).isFile())
            return basestore::baseFileName(n);
    }
    return QString();
}

QString withTrailingSeparator(const QString &folder)
{
    // Either separator counts, so "C:\data" becomes "C:\data/" while "C:\data\" stays as it is.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace shell
