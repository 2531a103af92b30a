#include "platform/childreader.h"

#include <QByteArrayMatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace childreader {

namespace {

Limits g_limits;

QString &helperSetting()
{
    static QString path;
    return path;
}

// Far beyond the largest frame a helper writes (a row of 24 memos), small
// enough that a garbled length cannot make the parent take all memory.
constexpr quint32 MaxFrame = 256u << 20;
// The start of the error output that is kept; the rest is dropped as it
// comes, however much a looping library writes.
constexpr int KeptErrorBytes = 4096;
// How often a wait asks the caller's stop test.
constexpr int StopIntervalMs = 100;

// A helper built under the address sanitizer reserves terabytes of address
// space as it starts: a cap on its address space would stop it before main.
// The sanitizer's own cap on resident memory takes its place there. Only a
// build under the sanitizer can have built such a helper.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif
#else
constexpr bool SanitizedBuild = false;
#endif

// Whether the helper carries the sanitizer's runtime, which every file it
// instruments calls at start. Any other helper (one built apart, a script
// standing in for it) keeps the cap on its address space, as the sanitizer's
// cap does not reach it.
bool helperIsSanitized(const QString &program)
{
    if (!SanitizedBuild)
        return false;
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const uchar *bytes = file.map(0, file.size());
    if (!bytes)
        return false;
    static const QByteArrayMatcher runtime(QByteArrayLiteral("__asan_init"));
    return runtime.indexIn(reinterpret_cast<const char *>(bytes), file.size()) >= 0;
}

} // namespace

Limits limits()
{
    return g_limits;
}

void setLimits(const Limits &limits)
{
    g_limits = limits;
}

QString helperProgram()
{
    if (!helperSetting().isEmpty())
        return helperSetting();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vitrorama-reader"));
}

void setHelperProgram(const QString &path)
{
    helperSetting() = path;
}

ChildFailure::ChildFailure(Reason reason, int detail)
    : VitroError(QStringLiteral("reader %1 (%2)").arg(int(reason)).arg(detail)), m_reason(reason), m_detail(detail)
{
}

bool FrameWriter::write(const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    const quint32 n = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        frame += char((n >> (8 * i)) & 0xFF);
    frame += payload;
    const char *p = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
        const ssize_t w = ::write(m_fd, p, size_t(left));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        left -= w;
    }
    return true;
}

ChildRun::ChildRun(const QStringList &arguments)
{
    const QString program = helperProgram();
    if (!QFileInfo(program).isExecutable())
        throw ChildFailure(ChildFailure::NoHelper);
    const Limits lim = g_limits;
    const bool capAddressSpace = !helperIsSanitized(program);
    if (!capAddressSpace) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
        if (!options.isEmpty())
            options += QLatin1Char(':');
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           options + QStringLiteral("hard_rss_limit_mb=%1").arg(qMax<qint64>(lim.memoryBytes >> 20, 1)));
        m_process.setProcessEnvironment(environment);
    }
    // Between fork and exec: only calls that are safe there.
    m_process.setChildProcessModifier([lim, capAddressSpace] {
        if (capAddressSpace) {
            struct rlimit memory = {rlim_t(lim.memoryBytes), rlim_t(lim.memoryBytes)};
            setrlimit(RLIMIT_AS, &memory);
        }
        // SIGXCPU at the soft limit, the end at the hard one.
        struct rlimit cpu = {rlim_t(lim.cpuSeconds), rlim_t(lim.cpuSeconds) + 5};
        setrlimit(RLIMIT_CPU, &cpu);
        struct rlimit core = {0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(30000))
        fail(ChildFailure::NoHelper);
}

ChildRun::~ChildRun()
{
    end();
}

void ChildRun::end()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ChildRun::fail(ChildFailure::Reason reason, int detail)
{
    end();
    throw ChildFailure(reason, detail);
}

bool ChildRun::takeFrame(QByteArray &payload)
{
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < 4)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData() + m_offset);
    const quint32 n = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    if (n > MaxFrame)
        fail(ChildFailure::BadOutput);
    if (available - 4 < qsizetype(n))
        return false;
    payload = m_buffer.mid(m_offset + 4, n);
    m_offset += 4 + qsizetype(n);
    // The bytes taken are dropped once they are most of the buffer.
    if (m_offset > (1 << 16) && m_offset * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    return true;
}

void ChildRun::readOutput()
{
    const QByteArray errors = m_process.readAllStandardError();
    if (m_errors.size() < KeptErrorBytes)
        m_errors += errors.left(KeptErrorBytes - m_errors.size());
    m_buffer += m_process.readAllStandardOutput();
}

bool ChildRun::next(QByteArray &payload, const std::function<bool()> &stop)
{
    QElapsedTimer silence;
    silence.start();
    QElapsedTimer sinceStopAsked;
    sinceStopAsked.start();
    for (;;) {
        if (takeFrame(payload))
            return true;
        if (m_process.state() == QProcess::NotRunning) {
            readOutput();
            if (takeFrame(payload))
                return true;
            if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
                throw ChildFailure(ChildFailure::Stopped, m_process.exitCode());
            // A clean end in the middle of a frame is a cut answer.
            if (m_buffer.size() != m_offset)
                throw ChildFailure(ChildFailure::BadOutput);
            return false;
        }
        if (silence.elapsed() > g_limits.silenceMs)
            fail(ChildFailure::Silent, int((g_limits.silenceMs + 999) / 1000));
        // A child that closed its output but lives on must not make this
        // loop spin.
        if (!m_process.waitForReadyRead(20) && m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(20);
        const qsizetype before = m_buffer.size();
        readOutput();
        if (m_buffer.size() != before)
            silence.restart();
        if (stop && sinceStopAsked.elapsed() >= StopIntervalMs) {
            if (stop()) {
                end();
                throw Stopped();
            }
            sinceStopAsked.restart();
        }
    }
}

void badOutput()
{
    throw ChildFailure(ChildFailure::BadOutput);
}

Answer::Answer(const QStringList &arguments, ErrorThrower throwError)
    : m_run(arguments), m_throwError(std::move(throwError))
{
}

quint8 Answer::next(const std::function<bool()> &stop, ChildFailure::Reason cutShort)
{
    m_frame.reset();
    m_kind = 0;
    QByteArray payload;
    if (!m_run.next(payload, stop))
        throw ChildFailure(cutShort);
    m_frame.emplace(payload);
    *m_frame >> m_kind;
    if (m_kind == ErrorFrame) {
        m_throwError(*this);
        badOutput();
    }
    return m_kind;
}

} // namespace childreader
