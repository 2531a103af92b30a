#pragma once
// The open base: the data module through which the program reads and
// writes it, and who it is (its number, the bases' names, its captions and
// private fields). Pages and the window follow its signals; only it opens a
// base, installs a replacement file, empties it or renames and re-captions
// it. Nothing here reads a widget: what the window shows comes from here.

#include "bases/basecount.h"
#include "bases/basereplace.h"
#include "bases/baseslock.h"
#include "bases/fields.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class DataModule;
class Job;

namespace settings {
class AppPathsKey;
}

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
    // The run ends with the data module: the folder of the bases is let go.
    void dropData();

    // The folder of the bases is this run's (bases/baseslock.h): the start
    // claims it, or learns which copy holds it; it stays held until the
    // data module goes.
    bases::FolderClaim claimDatabaseFolder();
    bool holdsDatabaseFolder() const { return m_basesLock.holds(); }

    // ---- Who the open base is
    // The open base's number: 1..BaseCount once one is chosen; what the
    // settings said (perhaps no base number at all) before.
    int number() const { return m_number; }
    bool hasBaseNumber() const { return bases::isBaseNumber(m_number); }
    // True while a base is being opened or replaced: the main list closes
    // and opens on the way, and what follows it waits for opened or
    // replaced rather than showing each step.
    bool isChangingBase() const { return m_changing > 0; }
    // The open base's name as the program names it to the user: the last
    // opening, save or emptying gave it, or the user typed it in the
    // caption editor and has not saved it yet.
    QString name() const { return m_name; }
    // The name as the window's title shows it: the last opening, save or
    // emptying gave it; a name being typed is not shown until it is saved.
    // The statistics, the HTML table and the workbook export name the base so.
    QString shownName() const { return m_shownName; }
    // The name of base n (1..BaseCount) its button shows as a hint.
    QString baseName(int n) const;
    // The caption of a field slot (1..SlotCount); the 24 in slot order.
    QString caption(int slot) const;
    QStringList captions() const { return m_captions; }
    // Whether the field at card position k (1..SlotCount) is private: its
    // caption starts with "_". A field without a caption keeps what it was.
    bool isPrivate(int cardPosition) const { return m_private.at(cardPosition); }
    using PrivateFields = std::array<bool, fields::SlotCount + 1>; // card order 1..24
    const PrivateFields &privateFields() const { return m_private; }
    // The folder of the base files, and the open base's picture folder
    // (relative picture names are found there), each with its trailing
    // separator as the start and the settings page give them.
    QString databaseFolder() const { return m_databaseFolder; }
    QString picturesFolder() const { return m_picturesFolder; }

    // What made the captions change: the pages treat a few cases apart (a
    // base opened gives the result columns their default widths; an
    // emptied base keeps the result grids' note titles).
    enum class CaptionChange { Read, Opened, Replaced, Edited, Emptied };

    // ---- Changes
    // Which base the program stands on, before it is opened (the start
    // reads it from the settings).
    void setNumber(int n);
    void setDatabaseFolder(const QString &folder);
    void setPicturesFolder(const QString &folder);
    // The start: reads the bases' names, and the open base's captions and
    // name, from the settings. A base number out of range reads the names
    // only.
    void readIdentity(const settings::AppPathsKey &key);

    // Opens base n (1..BaseCount) on the data module: the table
    // "COLLECT<n>" of the database folder, then the main list over it; the
    // number becomes n. A missing or unreadable base file throws
    // DatabaseError; no file is created.
    void openTable(int n);
    // The switch: opens base n and reads its captions, name and picture
    // folder; the settings remember it as the last used. listJustRead says
    // that base n is open and its list was read a moment ago, so it only
    // goes back to its first record. A base that cannot be opened throws,
    // and the previous base's number comes back with its datasets closed.
    // Tells opened once all is read.
    void open(int n, bool listJustRead = false);
    // Installs a new file for base n (installBase), opens the base again
    // and takes the new identity. When the installation fails the base is
    // opened as the failure left it and the error is thrown. Returns where
    // the old file went. Tells replaced.
    QString installReplacement(int n, const QString &newFile, const bases::BaseIdentity &identity);
    // Replaces the open base by what produce puts into a new file
    // (fillNewBase), then installs it as installReplacement does. Nothing
    // of the old base changes unless the outcome is Replaced.
    bases::ReplaceResult replaceContent(const std::function<bool(bases::NewBaseFile &, bases::BaseIdentity &)> &produce);
    // The open base's records are gone: its captions go blank, it takes the
    // emptied base's name (stored in French, shown in the language given)
    // and tells emptied.
    void markEmptied(bool french);
    // The caption editor's save: the captions and the name are stored for
    // the open base and shown.
    void saveCaptions(const QStringList &captions, const QString &name);
    // Puts captions (slot order) on the pages as they are, without storing
    // them; private fields follow.
    void showCaptions(const QStringList &captions, CaptionChange change = CaptionChange::Read);
    // The open base's name as the user typed it and has not saved: the
    // window keeps its title until the save.
    void typeName(const QString &name);
    // The second half of replaceContent, for a command that fills the new
    // file on the job thread (bases::fillNewBase): installs it as
    // installReplacement does. No file (the user aborted) leaves the base
    // as it is and says Aborted.
    bases::ReplaceResult installNewBase(std::unique_ptr<bases::NewBaseFile> file, const bases::BaseIdentity &identity);

    // ---- Long commands
    // While a long command walks the open base or a result set, the session
    // is busy with its job: each page puts out of use its own commands that
    // could move, re-query or replace what the job walks, and takes them
    // back when it ends. One job at a time.
    bool isBusy() const { return m_job != nullptr; }
    Job *job() const { return m_job; }
    void beginJob(Job &job);
    void endJob(Job &job);

signals:
    void numberChanged(int base);
    // The switch to base n begins: what was found in the base being left
    // goes (it is told even when base n then cannot be opened).
    void opening(int base);
    // A base is open and its identity read (the switch).
    void opened(int base);
    // The open base was opened again after a replacement (an import, a
    // restore); newContent says that the new file and its identity are in
    // place (what was read from the old content is out of date), else the
    // old base came back as it was.
    void replaced(int base, bool newContent);
    // The open base lost its records; its captions are blank and its name
    // says it is empty.
    void emptied(int base);
    void captionsChanged(const QStringList &captions, BaseSession::CaptionChange change);
    // The open base's name changed by an opening, a save or an emptying
    // (the window's title and the editor's name box follow).
    void nameChanged(const QString &name);
    // The name base n's button shows.
    void baseNameChanged(int base, const QString &name);
    // A long command began (true) or ended (false).
    void busyChanged(bool busy);

private:
    void setName(const QString &name);
    void setBaseName(int n, const QString &name);
    void reopen(int n, const bases::BaseIdentity *identity);
    struct Changing;

    // Let go after the data module, whose closing still writes to the bases.
    bases::BasesLock m_basesLock;
    std::unique_ptr<DataModule> m_data;
    int m_changing = 0;
    int m_number = 0;
    QString m_name;
    QString m_shownName;
    std::array<QString, bases::BaseCount + 1> m_baseNames; // 1..BaseCount
    QStringList m_captions;
    PrivateFields m_private{};
    QString m_databaseFolder;
    QString m_picturesFolder;
    Job *m_job = nullptr;
};
