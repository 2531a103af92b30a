#pragma once
// The caption editor of the settings page: the 24 field captions and the
// name of the open base, edited in a grid and a name box, then saved to the
// settings and put on the window.

#include <QList>
#include <QObject>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TForm1;

class CaptionEditor : public QObject
{
    Q_OBJECT
public:
    // The editor's controls go on the given page when build() is called,
    // at their place in the page's focus chain.
    CaptionEditor(TForm1 &form, QWidget *page);
    void build();

    // Opens the editor on the live captions, saves what it holds, closes it.
    void BitBtn27Click();
    void BitBtn28Click();
    void BitBtn29Click();

    // The name box: the open base's name as the last base opening or the
    // user left it.
    void setBaseName(const QString &name);
    // Blanks the captions the grid holds (the base was emptied).
    void clearCaptions();
    // The buttons that open and save the editor.
    QList<QWidget *> baseCommands() const;

private:
    void showEditor(bool open);

    TForm1 &m_form;
    QWidget *m_page;
    QPushButton *BitBtn27 = nullptr;
    QTableWidget *SG1 = nullptr;
    QLabel *Label143 = nullptr;
    QLineEdit *Edit54 = nullptr;
    QPushButton *BitBtn28 = nullptr;
    QPushButton *BitBtn29 = nullptr;
};
