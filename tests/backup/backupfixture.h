#pragma once
// What the backup tests share: reading archives back, listing a folder with
// its hidden files, and making archives with another zip program (python's
// zipfile), so odd archives come from outside our own writer.

#include "coreenv.h"

#include "platform/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QTest>

namespace backupfixture {

// Records numbered from 1 whose Reference is the prefix and the number.
inline QList<testenv::Record> records(int count, const QString &prefix)
{
    QList<testenv::Record> out;
    for (int i = 1; i <= count; ++i)
        out << testenv::Record{{QStringLiteral("IndexUn"), i},
                               {QStringLiteral("Reference"), QStringLiteral("%1 %2").arg(prefix).arg(i)},
                               {QStringLiteral("Note"), QStringLiteral("Note %1").arg(i)}};
    return out;
}

// The entries of an archive with their contents, in archive order.
inline QList<QPair<QString, QByteArray>> entries(const QString &archive)
{
    QList<QPair<QString, QByteArray>> out;
    ziparchive::Reader reader(archive);
    for (int i = 0; i < reader.names().size(); ++i)
        out << qMakePair(reader.names()[i], reader.read(i, 1 << 30));
    return out;
}

inline QStringList entryNames(const QString &archive)
{
    return ziparchive::Reader(archive).names();
}

// Every file and folder of a folder, hidden ones included, sorted.
inline QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The name the backup tests read files by.
inline QByteArray readFile(const QString &path)
{
    return testenv::fileBytes(path);
}

// Writes a zip archive with python's zipfile: each entry under the name
// given, as it stands (folders and ".." included); deflated, or stored as
// they are when stored is true.
inline void makeZip(const QString &archive, const QList<QPair<QString, QByteArray>> &content, bool stored = false)
{
    QByteArray spec;
    for (const auto &[name, data] : content)
        spec += name.toUtf8().toBase64() + ' ' + data.toBase64() + '\n';
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, base64, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w', int(sys.argv[2])) as z:\n"
                                 "    for line in sys.stdin.read().splitlines():\n"
                                 "        name, data = line.split(' ')\n"
                                 "        z.writestr(base64.b64decode(name).decode(), base64.b64decode(data))\n"),
                  archive, QString::number(stored ? 0 : 8)});
    python.write(spec);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qFatal("python3 zipfile failed: %s", python.readAllStandardError().constData());
}

} // namespace backupfixture
