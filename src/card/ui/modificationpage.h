#pragma once
// The Modification page: editing, storing, cancelling and deleting the
// current record of the main list. Its editors follow the main list's
// current record by themselves, once per change (a step, a stored change, a
// base opened or replaced). While an edit is open the list is held and the
// other tabs are hidden; the window learns of it by signals.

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
    ModificationPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);

    // The page came to the front.
    void onShown();
    // Puts a record's values into all the editors.
    void loadModificationEditors(const CollectionRecord &record);
    void BeginRecordEdit();
    // The user typed in an editor, or changed a box's value.
    void onEditorTyped();
    void onBoxChanged();
    // Stores the edited record, drops the edit, deletes the record.
    void onStore();
    void onCancel();
    void onDelete();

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
    // The editors were loaded with this record (what a save compares with).
    void editorsLoaded(const CollectionRecord &record);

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
    // The main list's current record changed, was stored, or the base
    // changed: the editors show it. Left alone while the base is being
    // changed (its end shows the record once), while the list is not to be
    // followed, and while the page itself puts the record back.
    void followCurrentRecord();
    void rememberLoaded(const CollectionRecord &record);
    // Whether the user changed a slot's editor since it was loaded.
    bool editorChanged(int slot) const;
    // Which rows of the list are read again before the editors are: the
    // current record alone, or every row when another program wrote to
    // the table.
    enum class RowsToRead { Current, All };
    void reloadKeepingTypedValues(RowsToRead rows);
    void leaveEditMode();
    // Runs a reaction to the user's input as a command of its own, or
    // inside the command that caused it (a chooser, a copy).
    void react(void (ModificationPage::*handler)());

    void build();

    LoadedRecord m_loaded;
    bool m_reloading = false;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_quantity = nullptr;
    ui::NoteEdit *m_note = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_store = nullptr;
};
