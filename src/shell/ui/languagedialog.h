#pragma once
// The language dialog shown beside the main window at the first start: the
// user picks English or French and saves the choice. It has no way to close
// but its button, which is enabled once a language is chosen.

#include <QDialog>
#include <QPoint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class TForm1;

class LanguageDialog : public QDialog
{
    Q_OBJECT
public:
    // The main window owns the dialog; the dialog saves through its command
    // runner and has it take the new language.
    explicit LanguageDialog(TForm1 &form);
    ~LanguageDialog() override;

    // The chosen item: 0 "English", 1 "Français", -1 none yet.
    int itemIndex() const;

    void RadioGroup1Click();
    void BitBtn1Click();

public slots:
    // Escape and the window manager's close do not dismiss the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // A press on the drawn title moves the dialog.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm1 &m_form;
    QLabel *m_title = nullptr;
    // Whether the dialog moves itself after the pointer, and where the
    // pointer holds the window.
    bool m_dragging = false;
    QPoint m_dragFrom;
    QGroupBox *m_group = nullptr;
    QButtonGroup *m_items = nullptr;
    QPushButton *m_button = nullptr;
};
