#pragma once
// The Modification page: editing, storing, cancelling and deleting the
// current record of the main list. While an edit is open the list is held
// and the other tabs are hidden; the window learns of it by signals.

#include "bases/record.h"
#include "card/ui/editingpage.h"

#include <QHash>

class QLineEdit;
class QPushButton;
namespace ui {
class NoteEdit;
}

class ModificationPage : public EditingPage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit ModificationPage(TForm1 &form);
    void build();

    void _ModificationShow();
    // Puts the record's values on the editors of the slots kept by the
    // record view; the others follow showRecordValues().
    void fillModificationEditors(const CollectionRecord &record);
    // Puts a record's values into all the editors.
    void loadModificationEditors(const CollectionRecord &record);
    // The values the record view puts on the reference, quantity and note
    // editors whenever it shows the current record.
    void showRecordValues(const CollectionRecord &record);
    void BeginRecordEdit();
    void DBEdit1_17KeyUp();
    void ComboBox3579Change();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn26Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();

    // The store and cancel commands serve an edit, the delete command
    // serves browsing.
    void setBrowseButtons(bool editing);
    // True while the page holds an edit not yet stored or cancelled.
    bool editOpen() const;
    // Before the base or the window is left: an open edit is dropped only
    // when the user agrees. True when the caller may go on.
    bool confirmLeave();

signals:
    // The current record's stored values changed or were read again: the
    // card shows them again.
    void currentRecordChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the editors were last loaded with: the row, the record as
    // shown, and the text each editor took. An editor may hold less than
    // the value (its width, its own line breaks), so a save compares an
    // editor with what it took, never with the stored value.
    struct LoadedRecord {
        qint64 rowid = -1;
        CollectionRecord record;
        std::array<QString, fields::SlotCount> texts;
    };
    void rememberLoaded(const CollectionRecord &record);
    // Whether the user changed a slot's editor since it was loaded.
    bool editorChanged(int slot) const;
    void reloadKeepingTypedValues();
    void leaveEditMode();
    // Runs a reaction to the user's input as a command of its own, or
    // inside the command that caused it (a chooser, a copy).
    void react(void (ModificationPage::*handler)());

    LoadedRecord m_loaded;
    QLineEdit *DBEdit1 = nullptr;
    QLineEdit *DBEdit7 = nullptr;
    ui::NoteEdit *DBMemo2 = nullptr;
    QLineEdit *Edit15 = nullptr;
    QLineEdit *Edit16 = nullptr;
    QLineEdit *Edit53 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *BitBtn7 = nullptr;
    QPushButton *BitBtn26 = nullptr;
    QPushButton *BitBtn10 = nullptr;
    QPushButton *BitBtn9 = nullptr;
    QPushButton *BitBtn8 = nullptr;
};
