#pragma once
// The application state: what the subsystems share while the program runs,
// grouped by subsystem, and the open base's datasets. One object, reached
// through app(); the windows follow its changes through its signals.

#include "backup/backupstate.h"
#include "bases/basesession.h"
#include "bases/basestate.h"
#include "card/cardstate.h"
#include "exchange/exchangestate.h"
#include "shell/shellstate.h"

#include <QObject>
#include <memory>

class DataModule;

class AppState : public QObject
{
    Q_OBJECT
public:
    AppState();
    ~AppState() override;

    ::shell::State shell;
    ::bases::State bases;
    ::card::State card;
    ::exchange::State exchange;
    ::backup::State backup;

    // The open base.
    BaseSession &session() { return m_session; }
    // Its data module (see BaseSession::data).
    DataModule &base() { return m_session.data(); }
    bool hasBase() const { return m_session.hasData(); }
    DataModule &makeBase() { return m_session.makeData(); }
    void dropBase() { m_session.dropData(); }

    // What the windows follow. Each setter stores the value, then tells.
    enum class EditMode { None, Modification, Creation };
    // The stored language setting, whole; the language code follows its
    // first letter (an empty setting leaves the code as it was).
    void setLanguage(const QString &setting);
    void setCurrentBase(int base);
    EditMode editMode() const { return m_editMode; }
    void setEditMode(EditMode mode);
    // Back to no edit mode, when the given one is the one open.
    void leaveEditMode(EditMode mode);
    // Told at every count, changed or not: the line may have been emptied
    // meanwhile.
    void setRecordCountText(const QString &text);

signals:
    void languageChanged(const QString &setting);
    void baseChanged(int base);
    void editModeChanged(AppState::EditMode mode);
    void recordCountChanged(const QString &text);

private:
    BaseSession m_session;
    EditMode m_editMode = EditMode::None;
};

// The program's state.
AppState &app();

// Replaces the state by a fresh one, as the program starts with (tests: a
// new run of the program). Never while a data module lives.
void renewAppState();
