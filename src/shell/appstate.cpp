#include "shell/appstate.h"

#include "bases/datamodule.h"

namespace {

std::unique_ptr<AppState> &holder()
{
    static std::unique_ptr<AppState> state;
    return state;
}

} // namespace

AppState::AppState() = default;

AppState::~AppState() = default;

void AppState::setLanguage(const QString &setting)
{
    const QChar code = setting.isEmpty() ? shell.LanguageCode : setting.at(0);
    if (setting == shell.LanguageSetting && code == shell.LanguageCode)
        return;
    shell.LanguageSetting = setting;
    shell.LanguageCode = code;
    emit languageChanged(setting);
}

void AppState::setCurrentBase(int base)
{
    if (base == bases.CurrentBase)
        return;
    bases.CurrentBase = base;
    emit baseChanged(base);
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
    shell.RecordCountText = text;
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
    if (state && state->hasBase())
        qFatal("the state renewed while the data module lives");
    state = std::make_unique<AppState>();
}
