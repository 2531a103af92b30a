#pragma once
// The language dialog shown beside the main window at the first start: the
// user picks English or French and saves the choice. It has no way to close
// but its button, which is enabled once a language is chosen.
//
// Object names -> members:
//   Form8                        -> the dialog itself
//   RadioGroup1                  -> m_group
//   RadioGroup1_0, RadioGroup1_1 -> m_items (English, Français)
//   BitBtn1                      -> m_button

#include <QDialog>
#include <QPoint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class PageFrame;

class LanguageDialog : public QDialog
{
    Q_OBJECT
public:
    // The main window owns the dialog (parent); the dialog saves through the
    // frame's command runner and says when the window is to take the new
    // language.
    LanguageDialog(PageFrame &frame, QWidget *parent);
    ~LanguageDialog() override;

    // The chosen item: 0 "English", 1 "Français", -1 none yet.
    int itemIndex() const;

    // A language was picked; the pick is saved.
    void onLanguagePicked();
    void onSave();

signals:
    // The saved language is the interface's: the window writes its texts.
    void languageSaved();
    // The dialog went away after the save: the window takes the focus back.
    void closed();

public slots:
    // Escape and the window manager's close do not dismiss the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // A press on the drawn title moves the dialog.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PageFrame &m_frame;
    QLabel *m_title = nullptr;
    // Whether the dialog moves itself after the pointer, and where the
    // pointer holds the window.
    bool m_dragging = false;
    QPoint m_dragFrom;
    QGroupBox *m_group = nullptr;
    QButtonGroup *m_items = nullptr;
    QPushButton *m_button = nullptr;
};
