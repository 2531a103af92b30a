// The text import of a file whose one record holds a huge value: a caption
// line, then "R|", the value (2 GiB of "x" by default) and "|n", so that the
// value is the Alias (or, with --in-note, the line ends after it and it is
// the note), made on the fly in a temporary folder. The file is imported twice into a
// new base as the program's import does (the pass over the file that tells
// its kind, then the reading): once to its end, once with Stop pressed
// after a while, which gives the time from the Stop to the end.
//
// Usage: bench_textlongline [--mib N] [--stop-after MS] [--in-note]

#include "benchsupport.h"

#include "bases/basereplace.h"
#include "exchange/asciiexchange.h"
#include "exchange/asciifile.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void writeFile(const QString &path, qint64 valueBytes, bool inNote)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray head;
    for (int i = 1; i <= ascii::ValueCount; ++i)
        head += (i > 1 ? "|C" : "C") + QByteArray::number(i);
    out.write(head + "\r\nR|");
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = valueBytes; left > 0; left -= block.size())
        if (out.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            qFatal("cannot write %s", qPrintable(path));
    out.write(inNote ? "\r\n" : "|n\r\n");
}

struct Outcome {
    qint64 records = 0;
    bool aborted = false;
    qint64 noteBytes = 0;
    qint64 aliasBytes = 0;
    QString failure;
};

// The import as the command runs it, without the window: the stop is asked
// where the command asks its progress step.
Outcome importOrThrow(const QString &folder, const QString &path, const std::atomic<bool> &stop)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    bases::NewBaseFile out(folder, 1);
    Outcome o;
    const exchange::AsciiImport read = exchange::readAsciiFile(
        file,
        [&](const bases::StoredRecord &r) {
            o.noteBytes = r.texts[fields::tableIndexOf(QStringLiteral("Note"))].size();
            o.aliasBytes = r.texts[fields::tableIndexOf(QStringLiteral("Alias"))].size();
            out.add(r);
        },
        [&stop](qint64, qint64) { return stop.load(); });
    if (read.kind != ascii::Kind::Text)
        qFatal("not a text file");
    o.records = read.records;
    o.aborted = read.aborted;
    if (!o.aborted)
        out.finish();
    return o;
}

Outcome import(const QString &folder, const QString &path, const std::atomic<bool> &stop)
{
    try {
        return importOrThrow(folder, path, stop);
    } catch (const VitroError &e) {
        Outcome o;
        o.failure = e.message();
        return o;
    }
}

QString told(const Outcome &o)
{
    if (!o.failure.isEmpty())
        return QStringLiteral("failed: ") + o.failure;
    return QStringLiteral("%1 record, Alias of %2 bytes and note of %3 bytes kept%4")
        .arg(o.records)
        .arg(o.aliasBytes)
        .arg(o.noteBytes)
        .arg(o.aborted ? QStringLiteral(", aborted") : QString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 0);
    qint64 mib = 2048;
    int stopAfterMs = 1000;
    const bool inNote = options.has("--in-note");
    for (int i = 0; i + 1 < options.args.size(); ++i) {
        if (options.args[i] == QLatin1String("--mib"))
            mib = options.args[i + 1].toLongLong();
        else if (options.args[i] == QLatin1String("--stop-after"))
            stopAfterMs = options.args[i + 1].toInt();
    }
    QTemporaryDir place;
    if (!place.isValid())
        qFatal("no temporary folder");
    const QString path = place.filePath(QStringLiteral("long.txt"));
    QElapsedTimer made;
    made.start();
    writeFile(path, mib << 20, inNote);
    std::printf("file of one %lld MiB value made in %lld ms\n", qlonglong(mib), qlonglong(made.elapsed()));
    std::fflush(stdout);

    std::atomic<bool> never{false};
    Outcome whole;
    benchsupport::measure(QStringLiteral("textlongline"), [&] {
        whole = import(place.path(), path, never);
        return told(whole);
    });

    // Stop pressed after a while, from another thread as the window does.
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> pressedAt{0};
    std::thread presser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
        pressedAt.store(Clock::now().time_since_epoch().count());
        stop.store(true);
    });
    Outcome stopped;
    benchsupport::measure(QStringLiteral("textlongline-stopped"), [&] {
        stopped = import(place.path(), path, stop);
        const Clock::rep end = Clock::now().time_since_epoch().count();
        const Clock::rep pressed = pressedAt.load();
        const qint64 afterStop = pressed == 0 ? -1
                                              : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    Clock::duration(end - pressed)).count();
        return QStringLiteral("Stop after %1 ms; %2 ms from the Stop to the end; %3")
            .arg(stopAfterMs)
            .arg(afterStop)
            .arg(told(stopped));
    });
    presser.join();
    return whole.records == 1 && !whole.aborted ? 0 : 1;
}
