#pragma once
// Reading outside files in a child process. The libraries that parse
// Access databases and .xls workbooks can loop forever, take memory without
// bound or crash on a damaged file; run in the program's own helper
// executable ("vitrorama-reader", beside the program), they cost at most a
// message. The helper answers in frames: a 4-byte little-endian length,
// then that many bytes of payload (a QDataStream record), so any bytes in a
// value travel as they are.
//
// The child gets a memory and a processor-time limit; the parent gives up
// when no frame comes for a while, and keeps only the start of the child's
// error output. A wait blocks its thread: the program waits on the job
// thread (platform/job.h), never in the window's.

#include "platform/errors.h"

#include <QByteArray>
#include <QDataStream>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace childreader {

struct Limits {
    int silenceMs = 30000;                  // the longest wait for the next frame
    qint64 memoryBytes = qint64(2) << 30;   // the child's address space
    int cpuSeconds = 600;                   // the child's processor time
};
Limits limits();
void setLimits(const Limits &limits);

// The helper executable: beside the program's own executable unless set.
QString helperProgram();
void setHelperProgram(const QString &path);

// Why the child gave no answer. No file is ever changed by a child.
class ChildFailure : public VitroError
{
public:
    enum Reason {
        NoHelper,   // the helper cannot be started
        Silent,     // no frame came within the silence limit; the child was ended
        Stopped,    // the child ended without its last frame (crash, a limit reached)
        BadOutput,  // the frames cannot be read
    };
    ChildFailure(Reason reason, int detail = 0);
    Reason reason() const { return m_reason; }
    // The seconds waited (Silent), the signal or exit code (Stopped).
    int detail() const { return m_detail; }

private:
    Reason m_reason;
    int m_detail;
};

// Thrown when the caller's stop test asked to stop while waiting; the
// child was ended.
struct Stopped {
};

// An answer of the helper is a run of frames, each a kind (a byte) and its
// values. It ends with an end frame, whole, or with an error frame that
// tells why the helper gives no answer. An answer's other frames have kinds
// (letters) of its own.
enum AnswerEnd : quint8 {
    EndFrame = 'Z',
    ErrorFrame = 'E',
};

// The child's side: frames written to a file descriptor.
class FrameWriter
{
public:
    explicit FrameWriter(int fd) : m_fd(fd) {}
    // Writes a whole frame; false when the reader is gone.
    bool write(const QByteArray &payload);

    template <typename... T>
    bool send(const T &...values)
    {
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        (out << ... << values);
        return write(payload);
    }

    // Thrown by put when the reader is gone.
    struct Gone {
    };
    template <typename... T>
    void put(const T &...values)
    {
        if (!send(values...))
            throw Gone();
    }

private:
    int m_fd;
};

// Gives one answer: answer() writes its frames to out with put, its end
// frame last; an Error it throws goes out as the error frame sendError
// writes instead. The helper's exit code: 1 when the program stopped
// reading.
template <typename Error, typename AnswerFn>
int serve(FrameWriter &out, AnswerFn &&answer, void (*sendError)(FrameWriter &out, const Error &error))
{
    try {
        answer();
    } catch (const FrameWriter::Gone &) {
        return 1;
    } catch (const Error &e) {
        sendError(out, e);
    }
    return 0;
}

// The parent's side: one run of the helper.
class ChildRun
{
public:
    // Starts the helper with these arguments. Throws ChildFailure.
    explicit ChildRun(const QStringList &arguments);
    ~ChildRun();
    ChildRun(const ChildRun &) = delete;
    ChildRun &operator=(const ChildRun &) = delete;

    // The next frame's payload. Waits until one is complete; the window is
    // never pumped from here, so a wait that must leave the window alive
    // runs on the job thread (platform/job.h). stop, when given, is asked a
    // few times a second; true ends the child and throws Stopped. False when the child ended cleanly with
    // no frame left. Throws ChildFailure.
    bool next(QByteArray &payload, const std::function<bool()> &stop = {});

    // The start of the child's error output.
    QByteArray errorOutput() const { return m_errors; }

private:
    bool takeFrame(QByteArray &payload);
    void readOutput();
    void end();
    [[noreturn]] void fail(ChildFailure::Reason reason, int detail = 0);

    QProcess m_process;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    QByteArray m_errors;
};

// A frame's payload read back; ok() is false when it does not hold what the
// reader takes from it.
class FrameReader
{
public:
    explicit FrameReader(const QByteArray &payload) : m_in(payload) {}
    template <typename T>
    FrameReader &operator>>(T &value)
    {
        m_in >> value;
        return *this;
    }
    bool ok() const { return m_in.status() == QDataStream::Ok; }
    bool complete() const { return ok() && m_in.atEnd(); }

private:
    QDataStream m_in;
};

// Throws ChildFailure BadOutput: frames that do not hold what their reader
// takes from them.
[[noreturn]] void badOutput();

// The parent's side of one answer: the helper run, its frames read one by
// one.
class Answer
{
public:
    // Reads the values of the error frame just read (with read) and throws
    // the error they tell.
    using ErrorThrower = std::function<void(Answer &answer)>;

    // Starts the helper with these arguments. Throws ChildFailure.
    Answer(const QStringList &arguments, ErrorThrower throwError);

    // The kind of the next frame, awaited as by ChildRun::next (stop too).
    // An error frame goes to the thrower. A child that ends cleanly before
    // the end frame cut its answer short: ChildFailure cutShort.
    quint8 next(const std::function<bool()> &stop = {}, ChildFailure::Reason cutShort = ChildFailure::Stopped);

    // The values of the frame just read, which must be of this kind and hold
    // exactly these; else ChildFailure BadOutput.
    template <typename... T>
    void read(quint8 kind, T &...values)
    {
        if (kind != m_kind || !m_frame)
            badOutput();
        (*m_frame >> ... >> values);
        if (!m_frame->complete())
            badOutput();
    }

private:
    ChildRun m_run;
    ErrorThrower m_throwError;
    quint8 m_kind = 0;
    std::optional<FrameReader> m_frame;
};

} // namespace childreader
