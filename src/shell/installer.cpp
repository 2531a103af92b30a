/*
 * Creates, in order, the database folder, one base file and one picture folder per base, a
 * placeholder image in each picture folder, and finally a default settings file. Anything that
 * already exists is left as it is. Every step reports into the returned Result: a log line for
 * each file made or kept, and an errors line for each failure. Only a database folder that cannot
 * be made ends the run early. The settings file records the absolute folders computed at the
 * start, so the paths it stores match those just created.
 */
#include "shell/installer.h"
#include "bases/basecount.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/settingsstore.h"
#include "shell/defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace installer {

namespace {

const QString PlaceholderName = QStringLiteral("Pas_Image2.bmp");

// Resolves the folder against the current directory and makes sure it ends in '/', so names can be
// appended by concatenation. For example, "data" run from /home/u gives "/home/u/data/", and the
// root "/" keeps its single slash.
QString folderWithSeparator(const QString &folder)
{
    const QString abs = QDir(folder).absolutePath();
    return abs.endsWith(QLatin1Char('/')) ? abs : abs + QLatin1Char('/');
}

settings::Value str(const QString &text)
{
    settings::Value v;
    v.kind = settings::Value::String;
    v.text = text;
    return v;
}

settings::Value dword(qint32 n)
{
    settings::Value v;
    v.kind = settings::Value::Dword;
    v.number = n;
    return v;
}

} // namespace

Result install(const Options &options)
{
    Result result;
    const QString settingsPath = options.settingsFile.isEmpty() ? settings::settingsFilePath() : options.settingsFile;
    const QString databaseFolder = folderWithSeparator(options.databaseFolder);
    const QString picturesRoot = folderWithSeparator(options.picturesFolder);

    // mkpath also succeeds when the folder already exists; a failure here returns before anything
    // else is written.
    if (!QDir().mkpath(databaseFolder)) {
        result.errors << QStringLiteral("Cannot create %1").arg(databaseFolder);
        return result;
    }
    for (int n = 1; n <= bases::BaseCount; ++n) {
        const QString path = basestore::baseFilePath(databaseFolder, basestore::tableName(n));
        // An existing base file is kept, and the continue also skips that base's picture folder,
        // which the second loop makes.
        if (QFileInfo::exists(path)) {
            result.log << QStringLiteral("kept %1").arg(path);
            continue;
        }
        QString error;
        if (basestore::createBaseFile(path, basestore::tableName(n), &error))
            result.log << QStringLiteral("created %1").arg(path);
        else
            result.errors << QStringLiteral("Cannot create %1: %2").arg(path, error);
        const QString folder = picturesRoot + QStringLiteral("Base%1").arg(n);
        if (!QDir().mkpath(folder))
            result.errors << QStringLiteral("Cannot create %1").arg(folder);
    }
    // Each picture folder gets the placeholder the list reports print for
    // "Sans photo", unless it holds one already.
    const QString placeholder = QFileInfo(options.executable).absoluteDir().filePath(PlaceholderName);
    // Runs over every base, including those skipped above, so each picture folder exists; mkpath's
    // result is not checked here, and a missing folder then shows up as a failed copy.
    for (int n = 1; n <= bases::BaseCount; ++n) {
        const QString folder = picturesRoot + QStringLiteral("Base%1").arg(n);
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(PlaceholderName);
        // With no placeholder beside the executable there is no copy and no message.
        if (QFileInfo::exists(placeholder) && !QFileInfo::exists(target)) {
            if (QFile::copy(placeholder, target))
                result.log << QStringLiteral("created %1").arg(target);
            else
                result.errors << QStringLiteral("Cannot create %1").arg(target);
        }
    }

    // An existing settings file is kept whole; no missing keys are added to it.
    if (QFileInfo::exists(settingsPath)) {
        result.log << QStringLiteral("kept %1").arg(settingsPath);
        return result;
    }
    settings::RegFile file;
    // The empty name holds the executable's absolute path.
    file.set(QString(), str(QFileInfo(options.executable).absoluteFilePath()));
    file.set(QStringLiteral("Language"), str(QString()));
    file.set(QStringLiteral("Backup"), dword(defaults::Backup));
    file.set(QStringLiteral("Ima1_icone"), dword(defaults::Ima1Icone));
    file.set(QStringLiteral("LastUsed"), dword(defaults::LastUsed));
    file.set(QStringLiteral("Skin"), dword(defaults::Skin));
    file.set(QStringLiteral("PathDatabase"), str(databaseFolder));
    file.set(QStringLiteral("Color"), dword(qint32(defaults::WindowColor)));
    for (int s = 1; s <= fields::SlotCount; ++s)
        file.set(QStringLiteral("L%1Color").arg(fields::twoDigits(s)), dword(qint32(defaults::LabelColor)));
    for (int n = 1; n <= bases::BaseCount; ++n) {
        file.set(QStringLiteral("NameBase%1").arg(n), str(defaults::baseName(n)));
        // Stored with a trailing '/', like picturesRoot.
        file.set(QStringLiteral("PathPicturesBase%1").arg(n), str(picturesRoot + QStringLiteral("Base%1/").arg(n)));
        for (int s = 1; s <= fields::SlotCount; ++s)
            file.set(QStringLiteral("%1L%2").arg(n).arg(fields::twoDigits(s)),
                     str(QString::fromUtf8(fields::slot(s).designCaption)));
    }
    if (settings::writeRegFile(settingsPath, file))
        result.log << QStringLiteral("created %1").arg(settingsPath);
    else
        result.errors << QStringLiteral("Cannot write %1").arg(settingsPath);
    return result;
}

} // namespace installer
