#include "platform/job.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

// The thread every job runs on, started at the first job and ended with the
// application. It runs an event loop, so a helper process made by a job
// keeps its notifiers alive between jobs.
QThread *g_jobThread = nullptr;
QObject *g_jobContext = nullptr;

void endJobThread()
{
    if (!g_jobThread)
        return;
    g_jobThread->quit();
    g_jobThread->wait();
    delete g_jobContext; // its thread is over: deleted from here
    delete g_jobThread;
    g_jobContext = nullptr;
    g_jobThread = nullptr;
}

QObject *jobContext()
{
    if (!g_jobThread) {
        g_jobThread = new QThread;
        g_jobThread->setObjectName(QStringLiteral("jobs"));
        g_jobContext = new QObject;
        g_jobContext->moveToThread(g_jobThread);
        g_jobThread->start();
        // Ended before the application's own objects go.
        qAddPostRoutine(endJobThread);
    }
    return g_jobContext;
}

} // namespace

Job::Job(QObject *parent) : QObject(parent) {}

Job::~Job() = default;

int Job::percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    return int(qBound(qint64(0), done * 100 / total, qint64(100)));
}

void Job::show(int value, int maximum)
{
    const int oldValue = m_value.exchange(value);
    const int oldMaximum = m_maximum.exchange(maximum);
    // A million records move the bar a hundred times, not a million.
    if (oldValue != value || oldMaximum != maximum)
        emit progress(value, maximum);
}

bool Job::step(qint64 done, qint64 total)
{
    show(percentOf(done, total), 100);
    return stopRequested();
}

bool Job::working()
{
    show(0, 0);
    return stopRequested();
}

void Job::requestStop()
{
    m_stop.store(true);
}

void Job::start(std::function<void()> work)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_failure = nullptr;
    QMetaObject::invokeMethod(jobContext(), [this, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            m_failure = std::current_exception();
        }
        // Queued to the job's own thread: the caller waits for it there, so
        // the job lives until then.
        QMetaObject::invokeMethod(this, [this] {
            m_running = false;
            emit finished();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void Job::rethrow() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void Job::onJobThread(const std::function<void()> &f)
{
    QObject *context = jobContext();
    if (QThread::currentThread() == context->thread()) {
        f();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(context, [&] {
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
        }
    }, Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}
