#pragma once
// The backup page: the restore of the open base from its automatic backup,
// and the manual backup of the open base into a zip file of the user's.

#include "shell/ui/framepage.h"
#include <QList>
#include <QWidget>

class QPushButton;
class TForm1;

class BackupPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit BackupPage(TForm1 &form);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void BitBtn19Click();
    void BitBtn66Click();

    // The restore and the backup, out of use while a long command walks
    // the base.
    QList<QWidget *> baseCommands() const;

private:
    TForm1 &m_form;
    QPushButton *BitBtn19 = nullptr;
    QPushButton *BitBtn66 = nullptr;
};
