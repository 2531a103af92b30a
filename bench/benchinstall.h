#pragma once
// A temporary installation for the benchmarks: the settings file (pointed
// at by VITRORAMA_SETTINGS), the seven empty bases and their picture
// folders in the given folder, the interface in French. The program folder
// is the build's, where the help pages are.

#include "platform/settingsstore.h"
#include "shell/installer.h"

#include <QApplication>
#include <QTemporaryDir>

inline installer::Options installForBench(const QTemporaryDir &dir)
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
    settings::AppPathsKey(settingsFile).writeString(QStringLiteral("Language"), QStringLiteral("F"));
    return o;
}
