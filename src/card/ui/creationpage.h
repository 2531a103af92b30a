#pragma once
// The Création page: a new record with the next index, built from the
// page's inputs or copied from the current record. While a creation is open
// the other tabs are hidden.

#include "card/ui/editingpage.h"

class QLineEdit;
class QPushButton;
namespace ui {
class NoteEdit;
}

class CreationPage : public EditingPage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit CreationPage(TForm1 &form);
    void build();

    void _CreationShow();
    void Edit17_35Change();
    void BitBtn11Click();
    void BitBtn12Click();
    void BitBtn31Click();
    void BitBtn13Click();
    void BitBtn43Click();
    void BitBtn14Click();
    void BitBtn15Click();

    // True while a creation hides the other tabs (until it is stored or
    // abandoned).
    bool creationOpen() const;
    // Before the base or the window is left: a creation holding typed
    // values is dropped only when the user agrees. True when the caller
    // may go on.
    bool confirmLeave();
    // The index the last stored creation was given.
    qint64 newIndexUn() const { return m_newIndexUn; }

private:
    void setInputText(int slot, const QString &text);
    void emptyInputs();
    void endCreation();

    // Set while the show handler empties the inputs: that is no change.
    bool m_showing = false;
    qint64 m_newIndexUn = 0;
    QLineEdit *Edit17 = nullptr;
    QLineEdit *Edit22 = nullptr;
    QLineEdit *Edit23 = nullptr;
    QLineEdit *Edit25 = nullptr;
    QLineEdit *Edit27 = nullptr;
    ui::NoteEdit *Memo1 = nullptr;
    QPushButton *BitBtn11 = nullptr;
    QPushButton *BitBtn12 = nullptr;
    QPushButton *BitBtn31 = nullptr;
    QPushButton *BitBtn13 = nullptr;
    QPushButton *BitBtn43 = nullptr;
    QPushButton *BitBtn15 = nullptr;
    QPushButton *BitBtn14 = nullptr;
};
