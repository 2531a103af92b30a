#pragma once
// A long command's work (an import, an export) as the window sees it: how
// far it has gone, whether the user asked it to stop, and its end. The work
// runs on the job thread, one job after the other, never in the window's
// thread; it reports through step() and polls the stop request there. The
// window's controls follow the signals, which reach them queued in their own
// thread, so nothing of the window ever runs inside the work.
//
// One thread serves every job, so that what one job makes (a helper process
// reading an Access table) is used and ended by the next ones in the thread
// it lives in (onJobThread).

#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>

class Job : public QObject
{
    Q_OBJECT
public:
    explicit Job(QObject *parent = nullptr);
    ~Job() override;

    // The percentage of done in total, 0 when total is not above 0.
    static int percentOf(qint64 done, qint64 total);

    // ---- From the work, in any thread
    // The step after each record: done of total (any unit: records, rows,
    // bytes). progress tells the new percentage when it changes. True once
    // the user asked to stop.
    bool step(qint64 done, qint64 total);
    // No count to show (a helper opening a file): progress(0, 0) says only
    // that the work goes on. True once the user asked to stop.
    bool working();
    bool stopRequested() const { return m_stop.load(); }

    // ---- From the window's thread
    // The user's stop; the work sees it at its next step.
    void requestStop();
    // The position shown (0..maximum) and the maximum, 0 while working().
    int value() const { return m_value.load(); }
    int maximum() const { return m_maximum.load(); }
    // Starts work on the job thread; finished follows once it has returned
    // or thrown. A job runs once.
    void start(std::function<void()> work);
    bool isRunning() const { return m_running; }
    // What the work threw, thrown again in the caller's thread (nothing
    // when it returned).
    void rethrow() const;

    // Runs f on the job thread and waits for it: for what a job made that
    // must be used or ended where it lives. Runs f at once when called on
    // the job thread.
    static void onJobThread(const std::function<void()> &f);

signals:
    void progress(int value, int maximum);
    void finished();

private:
    void show(int value, int maximum);

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_value{0};
    std::atomic<int> m_maximum{100};
    bool m_running = false;
    std::exception_ptr m_failure;
};
