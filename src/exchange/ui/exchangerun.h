#pragma once
// The progress and abort of a long exchange command (the exports, the
// imports). An ExchangeRun lives for the length of the command: it clears
// the command's abort flag, shows the progress bar, the abort button and
// the label, and has the window put out of use what could move or replace
// the base or the result set the command walks (the main list, the base
// buttons, the other exchange and base commands; for a command over the
// whole base also the other pages). Its destruction puts every control
// back as it found it, so every way out (the end, an abort, an error)
// restores the window.

#include "exchange/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVector>

#include <utility>

class QLabel;
class QProgressBar;
class QTabWidget;
class QWidget;
class PageFrame;

namespace exchange {

// The command's own controls; any of them may be missing.
struct RunControls {
    QProgressBar *bar = nullptr;
    QWidget *abortButton = nullptr;
    QLabel *label = nullptr;
    QWidget *ownButton = nullptr; // hidden while the command runs
    bool red = false;             // the exports' red bar
    bool wholeBase = false;       // the other pages are out of reach meanwhile
    // Hidden as well: the export of the whole base that is not running,
    // so that only the abort button stands where the exports stood.
    QWidget *otherButton = nullptr;
};

class ExchangeRun
{
public:
    // frame may be null: the window's commands and pages are then left
    // alone and only the run's own controls and the flag are used.
    ExchangeRun(PageFrame *frame, AbortFlag flag, const RunControls &controls);
    ~ExchangeRun();
    // Puts the window back now (the destructor then does nothing). A command
    // calls it before its own last steps, so that what they set (a button
    // disabled by the search page's reset) is not undone afterwards.
    void finish();
    ExchangeRun(const ExchangeRun &) = delete;
    ExchangeRun &operator=(const ExchangeRun &) = delete;

    // The step after each record: done of total (any unit: records, rows,
    // bytes). The bar shows done * 100 / total. A few times a second it is
    // repainted and the window handles its pending events (so the abort
    // button can be clicked); the flag is tested every time. True when the
    // user asked to stop.
    bool ProgressAbortLoop(qint64 done, qint64 total);

    // The position shown (0..100), for tests.
    int position() const { return m_position; }

private:
    void pump();

    struct Saved {
        QPointer<QWidget> widget;
        bool enabled;
        bool visible;
    };

    PageFrame *m_frame;
    AbortFlag m_flag;
    RunControls m_controls;
    QPointer<QProgressBar> m_bar;
    bool m_finished = false;
    QVector<Saved> m_saved;
    QVector<std::pair<QPointer<QTabWidget>, int>> m_otherPages;
    QElapsedTimer m_sincePump;
    int m_position = 0;
};

} // namespace exchange
