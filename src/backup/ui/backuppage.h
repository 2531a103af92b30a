#pragma once
// The backup page: the restore of the open base from its automatic backup,
// and the manual backup of the open base into a zip file of the user's.
//
// Object name  Member
// BitBtn19     m_restoreAutomaticBackup
// BitBtn66     m_backUpManually

#include "shell/pagekit/framepage.h"
#include <QList>
#include <QWidget>

class QPushButton;
class BaseSession;
class PageFrame;

class BackupPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    BackupPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void onRestoreAutomaticBackup();
    void onBackUpManually();

    // The restore and the backup, out of use while a long command walks
    // the base.
    QList<QWidget *> baseCommands() const;

private:
    BaseSession &m_session;
    PageFrame &m_frame;
    QPushButton *m_restoreAutomaticBackup = nullptr;
    QPushButton *m_backUpManually = nullptr;
};
