#pragma once
// The caption editor of the settings page: the 24 field captions and the
// name of the open base, edited in a grid and a name box, then saved to the
// settings and put on the window.

#include <QList>
#include <QObject>

// Object names -> members:
//   BitBtn27 -> m_open (opens the editor on the live captions)
//   SG1      -> m_grid (field, length, caption)
//   Label143, Edit54 -> m_nameTitle, m_name (the base's name)
//   BitBtn28, BitBtn29 -> m_save, m_cancel

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class BaseSession;
class PageFrame;

class CaptionEditor : public QObject
{
    Q_OBJECT
public:
    // The editor's controls go on the given page when build() is called,
    // at their place in the page's focus chain.
    CaptionEditor(BaseSession &session, PageFrame &frame, QWidget *page);
    void build();

    // Opens the editor on the live captions, saves what it holds, closes it
    // (the buttons BitBtn27, BitBtn28 and BitBtn29).
    void onOpen();
    void onSave();
    void onCancel();

    // The name box: the open base's name as the last base opening or the
    // user left it.
    void setBaseName(const QString &name);
    // Blanks the captions the grid holds (the base was emptied).
    void clearCaptions();
    // The buttons that open and save the editor.
    QList<QWidget *> baseCommands() const;

private:
    void showEditor(bool open);

    BaseSession &m_session;
    PageFrame &m_frame;
    QWidget *m_page;
    QPushButton *m_open = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_nameTitle = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
