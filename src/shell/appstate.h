#pragma once
// The application state: what the subsystems share while the program runs,
// grouped by subsystem, and the open base's datasets. One object, reached
// through app(); the windows follow its changes through its signals.

#include "backup/backupstate.h"
#include "bases/basestate.h"
#include "card/cardstate.h"
#include "exchange/exchangestate.h"
#include "reports/reportstate.h"
#include "shell/shellstate.h"

#include <QObject>
#include <memory>

class TDM;

class AppState : public QObject
{
    Q_OBJECT
public:
    AppState();
    ~AppState() override;

    ::shell::State shell;
    ::bases::State bases;
    ::card::State card;
    ::reports::State reports;
    ::exchange::State exchange;
    ::backup::State backup;

    // The data module of the open base. It lives from the making of the
    // program's windows to their end (makeBase, dropBase); base() must not
    // be called outside that time, hasBase() tells.
    TDM &base();
    bool hasBase() const { return bool(m_base); }
    TDM &makeBase();
    void dropBase();

private:
    std::unique_ptr<TDM> m_base;
};

// The program's state.
AppState &app();

// Replaces the state by a fresh one, as the program starts with (tests: a
// new run of the program). Never while a data module lives.
void renewAppState();
