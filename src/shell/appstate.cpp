/*
 * Keeps the one application state in a function-local holder, made on the first call to app() and
 * replaced only by renewAppState. makeBase drops the pages' per-base work before the session
 * builds a new data module, then makes fresh work and closes the search results whenever that
 * module closes its datasets. dropBase drops the work before the data module goes. The setters
 * emit only on a real change, except the record count, which emits on every call.
 */
#include "shell/appstate.h"

#include "bases/datamodule.h"
#include "platform/language.h"
#include "platform/overwrite.h"

namespace {

std::unique_ptr<AppState> &holder()
{
    // A function-local static, made on first use, so app() and renewAppState work on the one
    // pointer.
    static std::unique_ptr<AppState> state;
    return state;
}

} // namespace

AppState::AppState()
{
    // Connected first, so that the pages following the replacement find the
    // old content's results already closed.
    connect(&m_session, &BaseSession::replaced, this, [this](int, bool newContent) {
        // m_work is null while no base is made; the check keeps the lambda from reaching through
        // it then.
        if (newContent && m_work)
            m_work->searchResults.close();
    });
}

AppState::~AppState() = default;

DataModule &AppState::makeBase()
{
    // The old work goes first, so the old results close while the old data module still lives.
    m_work.reset();
    DataModule &data = m_session.makeData();
    m_work = std::make_unique<BaseWork>();
    // m_work was made just above, so the lambda always finds work when the module emits.
    connect(&data, &DataModule::datasetsClosing, this, [this] { m_work->searchResults.close(); });
    return data;
}

void AppState::dropBase()
{
    m_work.reset();
    m_session.dropData();
}

reports::SaveDialog &AppState::saveDialog()
{
    // Stands in when no base is made, keeping its last file name across bases.
    static reports::SaveDialog spare;
    return m_work ? m_work->saveDialog : spare;
}

void AppState::setLanguage(const QString &setting)
{
    // An empty setting takes the current code, so only the stored setting can change; otherwise
    // the code is the setting's first character.
    const QChar code = setting.isEmpty() ? language::code() : setting.at(0);
    // No signal when neither the stored setting nor the code would change.
    if (setting == m_shell.LanguageSetting && code == language::code())
        return;
    m_shell.LanguageSetting = setting;
    language::setCode(code);
    emit languageChanged(setting);
}

void AppState::setEditMode(EditMode mode)
{
    if (mode == m_editMode)
        return;
    m_editMode = mode;
    emit editModeChanged(mode);
}

void AppState::leaveEditMode(EditMode mode)
{
    if (mode == m_editMode)
        setEditMode(EditMode::None);
}

void AppState::setRecordCountText(const QString &text)
{
    m_shell.RecordCountText = text;
    emit recordCountChanged(text);
}

AppState &app()
{
    std::unique_ptr<AppState> &state = holder();
    if (!state)
        state = std::make_unique<AppState>();
    return *state;
}

void renewAppState()
{
    std::unique_ptr<AppState> &state = holder();
    // A live data module would outlive its state's session bookkeeping, so this stops the program.
    if (state && state->hasBase())
        qFatal("the state renewed while the data module lives");
    state = std::make_unique<AppState>();
    // What the layers below keep for the program goes back to its start too.
    language::setCode(QLatin1Char('F'));
    overwrite::cancelFlags() = {};
}

void AppState::setPictureFlags(bool picture1, bool picture2, bool schema)
{
    m_card.ShowPicture1 = picture1;
    m_card.ShowPicture2 = picture2;
    m_card.ShowSchema = schema;
}
