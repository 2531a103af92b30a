#pragma once
// The open base: the data module through which the program reads and
// writes it, and who it is. Pages and the window follow its signals; only
// it opens a base, installs a replacement file, empties it or renames and
// re-captions it.

#include <QObject>
#include <memory>

class DataModule;

class BaseSession : public QObject
{
    Q_OBJECT
public:
    BaseSession();
    ~BaseSession() override;

    // The data module lives from the making of the program's windows to
    // their end (makeData, dropData); data() must not be called outside
    // that time, hasData() tells.
    DataModule &data();
    bool hasData() const { return bool(m_data); }
    DataModule &makeData();
    void dropData();

private:
    std::unique_ptr<DataModule> m_data;
};
