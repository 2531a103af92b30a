#include "bases/basesession.h"

#include "bases/datamodule.h"

BaseSession::BaseSession() = default;

BaseSession::~BaseSession() = default;

DataModule &BaseSession::data()
{
    Q_ASSERT(m_data);
    return *m_data;
}

DataModule &BaseSession::makeData()
{
    m_data.reset();
    m_data = std::make_unique<DataModule>();
    return *m_data;
}

void BaseSession::dropData()
{
    m_data.reset();
}
