#pragma once
// What the benchmarks share: a prompter that prints every box instead of
// showing it, the process's memory figures, a temporary installation and
// filling a base with generated records.

#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/installer.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace benchsupport {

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

inline qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The processor time the process has used so far, all threads together:
// under a loaded machine it tells more of the work done than the clock.
inline double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Starts a new peak: the kernel then measures VmHWM from now on.
inline bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

inline void fillBase(const QString &file, int base, int records)
{
    const QString connection = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        QStringList names, marks;
        for (const fields::TableField &f : fields::TableOrder) {
            names << basestore::quoteIdentifier(QLatin1String(f.name));
            marks << QStringLiteral("?");
        }
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(basestore::tableName(base), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (int i = 0; i < records; ++i) {
            // Records in no particular order of Reference.
            const int shuffled = int((quint64(i) * 7919u) % quint64(records));
            for (int c = 0; c < fields::TableFieldCount; ++c) {
                const fields::TableField &f = fields::TableOrder[c];
                if (c == 0)
                    q.bindValue(c, double(i + 1));
                else if (f.kind == fields::Kind::Float)
                    q.bindValue(c, double(i % 12));
                else if (f.kind == fields::Kind::Memo)
                    q.bindValue(c, QStringLiteral("Note de la fiche %1 : état d'origine, restaurée en partie, "
                                                  "schéma joint, lampes d'époque.").arg(i));
                else
                    q.bindValue(c, QStringLiteral("%1 %2 base %3").arg(QLatin1String(f.name)).arg(shuffled).arg(base));
            }
            if (!q.exec())
                qFatal("insert failed: %s", qPrintable(q.lastError().text()));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}


// A temporary installation whose settings the process uses, the program
// folder being the build's (where the help pages are), French texts.
struct Installation {
    QTemporaryDir dir;
    installer::Options options;

    Installation()
    {
        const QString settingsFile = dir.filePath(QStringLiteral("Vitrorama.reg"));
        qputenv("VITRORAMA_SETTINGS", settingsFile.toLocal8Bit());
        options.settingsFile = settingsFile;
        options.databaseFolder = dir.filePath(QStringLiteral("bases"));
        options.picturesFolder = dir.filePath(QStringLiteral("pictures"));
        options.executable = QApplication::applicationDirPath() + QStringLiteral("/../bin/vitrorama");
        const installer::Result r = installer::install(options);
        if (!r.errors.isEmpty())
            qFatal("install failed: %s", qPrintable(r.errors.join(QLatin1Char('\n'))));
        settings::AppPathsKey key(settingsFile);
        key.writeString(QStringLiteral("Language"), QStringLiteral("F"));
    }
    QString baseFile(int base) const
    {
        return basestore::baseFilePath(options.databaseFolder, basestore::tableName(base));
    }
};

} // namespace benchsupport
