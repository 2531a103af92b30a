#pragma once
// The application state: what the shell and the pages share while the
// program runs, and the open base. One object, reached through app(); its
// fields change through its setters only, and the windows follow the
// changes others care about through its signals. The subsystems below the
// shell never read it: they are given what they need.

#include "bases/basesession.h"
#include "card/cardstate.h"
#include "platform/language.h"
#include "reports/cardrange.h"
#include "reports/savedialog.h"
#include "search/resultquery.h"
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

    const ::shell::State &shell() const { return m_shell; }
    const ::card::State &card() const { return m_card; }

    // The open base.
    BaseSession &session() { return m_session; }
    // Its data module (see BaseSession::data).
    DataModule &base() { return m_session.data(); }
    bool hasBase() const { return m_session.hasData(); }
    // Makes and drops the data module, and with it what the pages keep
    // of the open base (below).
    DataModule &makeBase();
    void dropBase();

    // What the search, query and print pages keep of the open base; they
    // live as long as the data module.
    // The search results, closed with the base's datasets and when a
    // replacement puts new content in the base.
    ResultQuery &searchResults() { return m_work->searchResults; }
    // The query page's results: the rows of its last "Lancer SQL" or free
    // statement (the spreadsheet export of the query results walks them).
    ResultQuery &queryResults() { return m_work->queryResults; }
    // The print dialog's range of cards, kept until the next range.
    reports::CardRange &cardRange() { return m_work->cardRange; }
    // The save dialog shared by the commands that write a file of the
    // user's choice; it keeps the name of its last use. Without the data
    // module (a tool, a test without windows) a dialog of this process's
    // own stands in.
    reports::SaveDialog &saveDialog();

    // What the windows follow. Each setter stores the value, then tells.
    enum class EditMode { None, Modification, Creation };
    // The stored language setting, whole; the language code follows its
    // first letter (an empty setting leaves the code as it was).
    void setLanguage(const QString &setting);
    EditMode editMode() const { return m_editMode; }
    void setEditMode(EditMode mode);
    // Back to no edit mode, when the given one is the one open.
    void leaveEditMode(EditMode mode);
    // Told at every count, changed or not: the line may have been emptied
    // meanwhile.
    void setRecordCountText(const QString &text);

    // The shell's settings, as read at start and changed on the settings
    // page.
    void setFormReady(bool ready) { m_shell.FormReady = ready; }
    void setInstallDir(const QString &folder) { m_shell.InstallDir = folder; }
    void setSkinEnabled(int skin) { m_shell.SkinEnabled = skin; }
    // The stored setting alone, the language code left as it is.
    void setLanguageSetting(const QString &setting) { m_shell.LanguageSetting = setting; }
    void setHintOverBaseButton(bool over) { m_shell.HintOverBaseButton = over; }
    void setWindowColor(quint32 color) { m_shell.WindowColor = color; }
    void setLabelColor(int slot, quint32 color) { m_shell.LabelColors[size_t(slot)] = color; }
    void setQuitAtStart(bool quit) { m_shell.QuitAtStart = quit; }

    // The card's picture choice and the main list's sort, shared by the
    // card, the search page and the start.
    // The card shows the file of the flag set (of two, the later of
    // Picture1, Picture2, Schema2).
    void setPictureFlags(bool picture1, bool picture2, bool schema);
    void setSortDescendingNext(bool descending) { m_card.SortDescendingNext = descending; }
    void setMainListSortColumn(int column) { m_card.MainListSortColumn = column; }
    void setPopupRowCount(int rows) { m_card.PopupRowCount = rows; }

signals:
    void languageChanged(const QString &setting);
    void editModeChanged(AppState::EditMode mode);
    void recordCountChanged(const QString &text);

private:
    struct BaseWork {
        ResultQuery searchResults;
        reports::CardRange cardRange;
        ResultQuery queryResults;
        reports::SaveDialog saveDialog;
    };

    ::shell::State m_shell;
    ::card::State m_card;
    BaseSession m_session;
    // Dropped before the session: the results go before the data module.
    std::unique_ptr<BaseWork> m_work;
    EditMode m_editMode = EditMode::None;
};

// The program's state.
AppState &app();

// Replaces the state by a fresh one, as the program starts with (tests: a
// new run of the program). Never while a data module lives.
void renewAppState();
