#pragma once
// What the benchmarks share: their common options (a folder to keep the
// files in or to take them from), the clocks and peak memory of a step, a
// prompter that prints every box instead of showing it, an installation
// and filling a base with generated records.
//
// Every timed step prints one line of the same form, which the comparison
// script reads:
//   result NAME: wall 252.1 ms, processor 431.0 ms, peak 214.3 MiB; what was done
// The processor time is that of all the process's threads (user and
// system): the threads take it from everything else the machine runs. The
// peak is the process's resident peak during the step (VmHWM, started
// afresh before it), so it compares with the maxrss of a whole command.

#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/installer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sqlite3.h>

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

// The options every benchmark takes, its own arguments left in args:
//   --records N   records in each base
//   --keep DIR    make the files (installation, bases, outputs) in DIR and
//                 leave them there, so that the sqlite3 shell or the program
//                 can read the same files afterwards
//   --use DIR     take the files a run with --keep DIR left there, filling
//                 nothing: the same base can be timed again and again
struct Options {
    int records = 0;
    QString keep;
    QString use;
    QStringList args;

    QString arg(int i, const QString &fallback = QString()) const { return i < args.size() ? args[i] : fallback; }
    int number(int i, int fallback) const
    {
        bool ok = false;
        const int n = arg(i).toInt(&ok);
        return ok ? n : fallback;
    }
    bool has(const char *flag) const { return args.contains(QLatin1String(flag)); }
};

inline Options parseOptions(int argc, char **argv, int defaultRecords)
{
    Options o;
    o.records = defaultRecords;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        const bool valued = i + 1 < argc;
        if (a == "--records" && valued)
            o.records = std::atoi(argv[++i]);
        else if (a == "--keep" && valued)
            o.keep = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--use" && valued)
            o.use = QString::fromLocal8Bit(argv[++i]);
        else
            o.args << QString::fromLocal8Bit(a);
    }
    if (!o.keep.isEmpty() && !o.use.isEmpty())
        qFatal("--keep and --use exclude each other");
    return o;
}

// The folder a benchmark's files go in: a temporary one, removed at the
// end, unless the options keep it or give one made before.
class Workplace
{
public:
    explicit Workplace(const Options &o)
    {
        if (!o.use.isEmpty()) {
            m_path = QDir(o.use).absolutePath();
            m_reused = true;
            if (!QDir(m_path).exists())
                qFatal("no folder %s to use", qPrintable(m_path));
        } else if (!o.keep.isEmpty()) {
            m_path = QDir(o.keep).absolutePath();
            if (!QDir().mkpath(m_path))
                qFatal("cannot make %s", qPrintable(m_path));
        } else {
            m_temp = std::make_unique<QTemporaryDir>();
            if (!m_temp->isValid())
                qFatal("no temporary folder");
            m_path = m_temp->path();
        }
    }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    // True when the files come from an earlier run: nothing is to be made.
    bool reused() const { return m_reused; }
    // The file of base 1 (COLLECT1.DB) here: the one an earlier run left,
    // else a new base with its table empty, and then fresh is set so
    // that the caller fills it.
    QString baseOne(bool *fresh) const
    {
        const QString base = filePath(QStringLiteral("COLLECT1.DB"));
        *fresh = !m_reused || !QFile::exists(base);
        if (*fresh) {
            QFile::remove(base);
            if (!basestore::createBaseFile(base, QStringLiteral("COLLECT1")))
                qFatal("cannot create %s", qPrintable(base));
        }
        return base;
    }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_path;
    bool m_reused = false;
};

// What one step took.
struct Usage {
    double wallMs = 0;
    double cpuMs = 0;
    qint64 peakKb = 0;
    bool peakOfStep = false; // false: the peak of the whole process so far
};

// Starts the clocks and a new memory peak when made; done() reads them.
class Measure
{
public:
    Measure()
        : m_peakOfStep(resetPeak())
        , m_cpu(processCpuMs())
    {
        m_wall.start();
    }
    Usage done() const
    {
        Usage u;
        u.wallMs = m_wall.nsecsElapsed() / 1e6;
        u.cpuMs = processCpuMs() - m_cpu;
        u.peakKb = statusKb("VmHWM:");
        u.peakOfStep = m_peakOfStep;
        return u;
    }

private:
    bool m_peakOfStep;
    double m_cpu;
    QElapsedTimer m_wall;
};

inline void report(const QString &name, const Usage &u, const QString &detail = QString())
{
    std::printf("result %s: wall %.1f ms, processor %.1f ms, peak %.1f MiB%s%s%s\n", qPrintable(name), u.wallMs, u.cpuMs,
                u.peakKb / 1024.0, u.peakOfStep ? "" : " (of the whole process)", detail.isEmpty() ? "" : "; ",
                qPrintable(detail));
    std::fflush(stdout);
}

// Several runs of a step as one: the median of each clock (a run that
// met a busy moment counts for no more than any other), the highest peak.
inline Usage medianOf(const QList<Usage> &runs)
{
    Usage m;
    if (runs.isEmpty())
        return m;
    QList<double> wall, cpu;
    m.peakOfStep = true;
    for (const Usage &u : runs) {
        wall << u.wallMs;
        cpu << u.cpuMs;
        m.peakKb = qMax(m.peakKb, u.peakKb);
        m.peakOfStep = m.peakOfStep && u.peakOfStep;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    m.wallMs = wall[wall.size() / 2];
    m.cpuMs = cpu[cpu.size() / 2];
    return m;
}

// Times one step and prints its line; the step returns its detail.
template<typename Step>
Usage measure(const QString &name, Step &&step)
{
    const Measure m;
    const QString detail = step();
    const Usage u = m.done();
    report(name, u, detail);
    return u;
}

// The number of rows of a table, read through SQLite alone, for a base that
// a benchmark takes from an earlier run.
inline qint64 countRows(const QString &file, const QString &table)
{
    sqlite3 *db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = "SELECT count(*) FROM \"" + table.toUtf8() + '"';
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (n < 0)
        qFatal("cannot count the rows of %s in %s", qPrintable(table), qPrintable(file));
    return n;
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


// An installation whose settings the process uses, the program folder
// being the build's (where the help pages are), French texts. In the
// workplace: made there, or the one an earlier run left there.
struct Installation {
    Workplace place;
    installer::Options options;

    explicit Installation(const Options &o = Options())
        : place(o)
    {
        const QString settingsFile = place.filePath(QStringLiteral("Vitrorama.reg"));
        qputenv("VITRORAMA_SETTINGS", settingsFile.toLocal8Bit());
        options.settingsFile = settingsFile;
        options.databaseFolder = place.filePath(QStringLiteral("bases"));
        options.picturesFolder = place.filePath(QStringLiteral("pictures"));
        options.executable = QApplication::applicationDirPath() + QStringLiteral("/../bin/vitrorama");
        if (place.reused()) {
            if (!QFile::exists(settingsFile))
                qFatal("%s holds no installation", qPrintable(place.path()));
            return;
        }
        const installer::Result r = installer::install(options);
        if (!r.errors.isEmpty())
            qFatal("install failed: %s", qPrintable(r.errors.join(QLatin1Char('\n'))));
        settings::AppPathsKey key(settingsFile);
        key.writeString(QStringLiteral("Language"), QStringLiteral("F"));
    }
    // True when the bases are to be filled: the installation is new.
    bool fresh() const { return !place.reused(); }
    QString baseFile(int base) const
    {
        return basestore::baseFilePath(options.databaseFolder, basestore::tableName(base));
    }
    // Fills bases 1 to count with records each, unless they come from an
    // earlier run.
    void fillBases(int count, int records) const
    {
        if (!fresh())
            return;
        QElapsedTimer t;
        t.start();
        for (int base = 1; base <= count; ++base)
            fillBase(baseFile(base), base, records);
        std::printf("bases 1 to %d filled with %d records each in %lld ms\n", count, records, qlonglong(t.elapsed()));
        std::fflush(stdout);
    }
    // The records of a base: those filled, or those an earlier run left.
    int records(int base) const { return int(countRows(baseFile(base), basestore::tableName(base))); }
};

// Runs work on a base file through a connection of its own.
inline void onBase(const QString &file, const std::function<void(QSqlQuery &)> &work)
{
    const QString connection = QStringLiteral("bench-onbase");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        QSqlQuery q(db);
        work(q);
    }
    QSqlDatabase::removeDatabase(connection);
}

inline void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        qFatal("cannot run %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

} // namespace benchsupport
