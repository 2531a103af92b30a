#pragma once
// The Création page: a new record with the next index, built from the
// page's inputs or copied from the current record. While a creation is open
// the other tabs are hidden.
//
// Object names -> members (the labels, inputs and choosers: see EditingPage):
//   _Creation                         -> the page itself
//   Edit17, Edit25, Memo1             -> m_reference, m_quantity, m_note
//   BitBtn11, BitBtn12, BitBtn31      -> the choosers of Edit22, Edit23, Edit27
//   BitBtn13, BitBtn43                -> m_clear, m_duplicate
//   BitBtn15, BitBtn14                -> m_abandon, m_store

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
    CreationPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);

    // The page came to the front.
    void onShown();
    // An input's text changed: typed, or put by the page's commands.
    void onInputChanged();
    // Empties the inputs; copies the current record into them.
    void onClear();
    void onDuplicate();
    // Drops the creation; stores the new record.
    void onAbandon();
    void onStore();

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
    void build();
    void setInputText(int slot, const QString &text);
    void emptyInputs();
    void endCreation();

    // Set while the show handler empties the inputs: that is no change.
    bool m_showing = false;
    qint64 m_newIndexUn = 0;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_quantity = nullptr;
    ui::NoteEdit *m_note = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_duplicate = nullptr;
    QPushButton *m_abandon = nullptr;
    QPushButton *m_store = nullptr;
};
