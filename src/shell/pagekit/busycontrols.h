#pragma once
// A page's own commands that a long command puts out of use: while the
// session is busy with a job they are disabled, and afterwards each comes
// back as it was found. Each page names its own controls; the window keeps
// no list of other pages' controls.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class BaseSession;
class QWidget;

class BusyControls : public QObject
{
    Q_OBJECT
public:
    // controls is asked at each start of a job, so that a control built
    // later is counted; it may hold null entries. Lives as owner's child.
    BusyControls(BaseSession &session, QObject *owner, std::function<QList<QWidget *>()> controls);

private:
    void follow(bool busy);

    std::function<QList<QWidget *>()> m_controls;
    // The widget's own enabled state, not the one it takes from a hidden or
    // disabled page, so a control of a page not on screen comes back as it was.
    QVector<std::pair<QPointer<QWidget>, bool>> m_saved;
};
