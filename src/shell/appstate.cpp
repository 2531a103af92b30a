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

TDM &AppState::base()
{
    Q_ASSERT(m_base);
    return *m_base;
}

TDM &AppState::makeBase()
{
    m_base.reset();
    m_base = std::make_unique<TDM>();
    return *m_base;
}

void AppState::dropBase()
{
    m_base.reset();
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
