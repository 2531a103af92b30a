#pragma once
// The print dialog: the range of cards to print, in the main list's sort
// order, and whether the photos and the note print. A tool window on top
// of the main window, not modal.
//
// Object name  Member
// Label1       m_sortCaption   ("Imprimer selon tri actuel =")
// Label4       m_sortTitle     (the sort's field)
// Label2       m_fromCaption
// Edit_1       m_firstValue
// Label3       m_toCaption
// ComboBox_1   m_lastValue
// CheckBox3    m_picture1Box
// CheckBox4    m_picture2Box
// CheckBox5    m_noteBox
// BitBtn_1     m_previewButton
// BitBtn_2     m_printButton
// BitBtn_3     m_htmlButton

#include "reports/cardrange.h"
#include "reports/cardreport.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class BaseSession;
class PageFrame;
namespace ui {
class DropDownComboBox;
}

class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    // The window owns the dialog; the captions of the printed fields are the
    // session's, and the dialog runs its commands through the frame.
    PrintDialog(BaseSession &session, PageFrame &frame, QWidget *parent);
    ~PrintDialog() override;
    // The dialog's control of that name (the language texts and the tests
    // reach the controls this way); null when there is none.
    QWidget *control(const QString &name) const;
    // Sets the three print options and ticks the boxes to match.
    void setPrintOptions(bool picture1, bool picture2, bool note);
    // Writes the dialog's fixed texts in the interface language.
    void retranslate(bool french);

    // Shows the dialog for the main list's current record and sort.
    void openFor(double indexUn, const QString &reference, const QString &sortTitle, const QString &firstValue);

    void onPicture1Clicked();
    void onPicture2Clicked();
    void onNoteClicked();
    void onLastValueDropDown();
    // Hides the dialog, selects the range into the data module's card range
    // and sets up the card report.
    void PrepareCardQuery();
    void onPreview();
    void onPrint();
    // Writes the range's cards into one HTML file in the picture folder.
    void onWriteHtml();

    // The range the dialog's values give, on the open base.
    reports::RangeRequest rangeRequest() const;
    double startIndexUn() const { return m_startIndexUn; }
    // The photos the cards print, as the boxes last set them.
    reports::PhotoOptions photoOptions() const { return m_photos; }

private:
    // Runs a command of the dialog: a failure shows its error box.
    void command(void (PrintDialog::*handler)());
    // The report of the range PrepareCardQuery selected.
    reports::CardReport cardReport() const;

    BaseSession &m_session;
    PageFrame &m_frame;
    QLabel *m_sortCaption = nullptr;
    QLabel *m_sortTitle = nullptr;
    QLabel *m_fromCaption = nullptr;
    QLineEdit *m_firstValue = nullptr;
    QLabel *m_toCaption = nullptr;
    ui::DropDownComboBox *m_lastValue = nullptr;
    QCheckBox *m_picture1Box = nullptr;
    QCheckBox *m_picture2Box = nullptr;
    QCheckBox *m_noteBox = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_htmlButton = nullptr;
    // The record the range starts from, as it was when the dialog opened.
    double m_startIndexUn = 0;
    QString m_startReference;
    // The whole values behind the boxes, which show only their start
    // (shownvalue::of): the range is chosen by the whole value while a box
    // holds what it was given.
    QString m_wholeFirst;
    QString m_wholeLast;
    // The print options, set by their boxes' clicks (and by setPrintOptions),
    // and the captions and fields the report prints, made before each
    // preview or print.
    reports::PhotoOptions m_photos;
    bool m_noteWanted = false;
    reports::CardSetup m_cardSetup;
};
