#pragma once
// What the tests share: a scripted prompter that records every message and
// answers every question, a temporary installation, and the program's
// windows built as the program builds them.

#include "platform/prompts.h"
#include "shell/ui/appwindows.h"

#include <QMap>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

class QTableView;

namespace testenv {

// Records every box and answers questions and dialogs from queues. A
// question with no queued answer gets the negative answer; a file dialog
// with no queued answer is cancelled.
class ScriptedPrompter : public prompts::Prompter
{
public:
    ScriptedPrompter() { prompts::install(this); }
    ~ScriptedPrompter() override { prompts::install(nullptr); }

    QStringList messages;   // plain boxes, in order
    QStringList errors;     // error boxes, in order
    QStringList errorTitles; // their titles ("Vitrorama" unless one of their own)
    QStringList questions;  // questions asked, in order
    int beeps = 0;
    QQueue<bool> answers;   // true: the affirmative button
    QQueue<QString> files;  // answers of the file and folder dialogs
    QQueue<QColor> colors;  // answers of the colour dialog
    QList<prompts::FileDialogRequest> fileRequests;
    QStringList dialogs;    // the program's windows shown modally, by name
    // The window each box, question or dialog would open above, in the
    // order they were shown: the desktop's choice at that moment.
    QList<QPointer<QWidget>> parents;
    // Whether each of them would be kept on top, above a floating window.
    QList<bool> floating;
    // Answers of those windows: each is given the window and returns its
    // result. With none queued the window is closed as by its close button.
    QQueue<std::function<int(QDialog &)>> dialogAnswers;

    // Every box shown, in order.
    QStringList all() const { return m_all; }
    void clear();

    void message(const QString &text, prompts::Icon) override;
    void error(const QString &text) override;
    void titledError(const QString &title, const QString &text) override;
    prompts::Answer ask(const QString &text, prompts::Icon, prompts::Answer affirmative, prompts::Answer negative) override;
    void beep() override { ++beeps; }
    QString openFile(const prompts::FileDialogRequest &request) override;
    QString saveFile(const prompts::FileDialogRequest &request) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
    QColor chooseColor(const QColor &initial) override;
    int showModal(QDialog &dialog) override;

private:
    void noteParent();
    QStringList m_all;
};

// A complete installation in a temporary folder; VITRORAMA_SETTINGS points
// at its settings file while it lives. Every shared state starts afresh.
class TempInstall
{
public:
    TempInstall();
    ~TempInstall();
    QString root() const { return m_dir.path(); }
    QString settingsFile() const;
    QString databaseFolder() const; // with a trailing "/"
    QString picturesFolder(int base) const;
    QString baseFile(int base) const;
    // Runs the installer's program folder: the folder holding the data files.
    QString programFolder() const;

private:
    QTemporaryDir m_dir;
};

using Record = QMap<QString, QVariant>;
// Writes records straight into a base file (a second connection).
void insertRecords(const QString &baseFile, int base, const QList<Record> &records);
// Reads every record of a base file, ordered by IndexUn.
QList<Record> readRecords(const QString &baseFile, int base);

// Settings file edits for a test: set a string, a dword, or remove a value.
void setString(const QString &settingsFile, const QString &name, const QString &value);
void setDword(const QString &settingsFile, const QString &name, qint32 value);
void removeValue(const QString &settingsFile, const QString &name);
// Reads a value of the settings file as the program reads it (throws
// StoreError when missing or of another kind).
QString readString(const QString &settingsFile, const QString &name);
qint32 readInteger(const QString &settingsFile, const QString &name);

// Every row of a base file exactly as stored, by row id: each field as its
// SQLite type and its bytes in hex ("text:4142", "real:...", "null:").
// Values compared this way are byte for byte the same.
using RawRow = QMap<QString, QString>;
QList<RawRow> rawRows(const QString &baseFile, int base);
// The raw form of a text as the program stores it (UTF-8).
QString rawText(const QString &text);

// Runs one statement on a file through a connection of its own (another
// program's change, a trigger that makes the program's statements fail).
// False when the file cannot be opened or the statement fails.
bool execOnFile(const QString &file, const QString &sql);

// The Access test databases live outside the project: in the folder named
// by $VITRORAMA_ACCESS_FIXTURES, else in the shared folder found beside the
// project at configure time. Empty when a database of that name is in
// neither; else its path.
QString accessFixturePath(const QString &name);
// Why a test needing that database cannot run: empty when it can.
QString missingAccessFixture(const QString &name);
// A writable copy of one of those databases in a folder (made once; the
// same path again afterwards); empty when the database or the copy is
// missing. Tests call SKIP_WITHOUT_ACCESS_FIXTURE first.
QString copyAccessFixture(const QString &folder, const QString &name);

// Other limits for the helper process that reads outside files while it
// lives, for the length of a test: the wait for its next answer, its memory.
class ReaderLimits
{
public:
    explicit ReaderLimits(int silenceMs, qint64 memoryBytes = 0);
    ~ReaderLimits();
    ReaderLimits(const ReaderLimits &) = delete;
    ReaderLimits &operator=(const ReaderLimits &) = delete;

private:
    int m_oldSilence;
    qint64 m_oldMemory;
};

// A shell script (in folder) standing in for that helper while it lives.
class FakeReader
{
public:
    FakeReader(const QString &folder, const QByteArray &script);
    ~FakeReader();
    FakeReader(const FakeReader &) = delete;
    FakeReader &operator=(const FakeReader &) = delete;

private:
    QString m_old;
};

// Limits the size of the files this process writes while it lives, as a
// nearly full disk does: a write beyond the limit fails (SIGXFSZ is
// ignored meanwhile). The old limit and signal handling come back after.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    qint64 m_oldSoft = 0;
    qint64 m_oldHard = 0;
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// A small file system of its own (tmpfs) mounted over a folder while it
// lives, the folder's files copied onto it: a disk that really fills, with
// the system's own "no space left on device". ok() is false where this
// process may not mount; the test then skips. Whatever was written onto it
// goes with it.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool ok() const { return m_ok; }
    qint64 bytesFree() const;

private:
    QString m_folder;
    bool m_ok = false;
};

// A fresh application state, as the program starts with (never while the
// program's windows live).
void resetAllState();

// The program's windows (shell::AppWindows). start() runs the creation
// handler and shows the main window (its show handlers run).
struct App {
    App();
    ~App();
    void start();
    std::unique_ptr<shell::AppWindows> windows;
    // The windows under short names for the tests that reach into them.
    TDM *dm;
    TForm1 *form;
    TForm4 *form4;
    TForm5 *form5;
    TForm6 *form6;
    TForm8 *form8;
    TForm9 *form9;
    TForm10 *form10;
};

// A fresh installation, the prompter and, once start() has run, the started
// program. What the test prepares between construction and start() (the
// settings, the bases' records, files) is what the program starts from.
class Session
{
public:
    Session() = default;
    // Started at once over the stored language and base 1's records.
    explicit Session(const QString &language, const QList<Record> &records = {});
    // Started at once over base 1's records, the installer's language kept.
    explicit Session(const QList<Record> &records);

    TempInstall install;
    ScriptedPrompter prompter;

    // Edits of the installation's settings file.
    void setString(const QString &name, const QString &value)
    {
        testenv::setString(install.settingsFile(), name, value);
    }
    void setDword(const QString &name, qint32 value) { testenv::setDword(install.settingsFile(), name, value); }
    void removeValue(const QString &name) { testenv::removeValue(install.settingsFile(), name); }
    void setLanguage(const QString &code);
    void insert(int base, const QList<Record> &records);
    // The program's windows, made but not started.
    App &create();
    // Makes the windows when not made yet and starts the program.
    TForm1 &start();
    // Closes the program and starts it again over the same installation,
    // every shared state afresh, as the next run of the program.
    TForm1 &restart();
    App &app() { return *m_app; }
    TForm1 &form() { return *m_app->form; }
    QString readString(const QString &name) const { return testenv::readString(install.settingsFile(), name); }
    qint32 readInteger(const QString &name) const { return testenv::readInteger(install.settingsFile(), name); }

private:
    std::unique_ptr<App> m_app;
};

// Controls of the main window driven as the user drives them.
// click() presses a button through its own click; mouseClick() sends the
// mouse's press and release to it.
void click(TForm1 &form, const char *button);
void mouseClick(TForm1 &form, const char *button);
// The horizontal title of a table view's column.
QString title(const TForm1 &form, const char *grid, int column);
// A click in the middle of a column title or of a cell.
void clickTitle(QTableView *grid, int column, Qt::MouseButton button);
void clickCell(QTableView *grid, int row, int column, Qt::MouseButton button);

} // namespace testenv

// Skips the rest of the running test (QSKIP) when the named Access test
// database cannot be found, saying which one and how to provide it.
#define SKIP_WITHOUT_ACCESS_FIXTURE(name)                                    \
    do {                                                                     \
        const QString missingFixture_ = testenv::missingAccessFixture(name); \
        if (!missingFixture_.isEmpty())                                      \
            QSKIP(qPrintable(missingFixture_));                              \
    } while (false)

