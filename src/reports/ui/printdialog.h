#pragma once
// The print dialog: the range of cards to print, in the main list's sort
// order, and whether the photos and the note print. A tool window on top
// of the main window, not modal.

#include "reports/cardrange.h"
#include "reports/cardreport.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;
namespace ui {
class DropDownComboBox;
}

class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    // The window owns the dialog; the dialog asks it for the captions of the
    // printed fields and runs its commands through it.
    explicit PrintDialog(TForm1 &form);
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

    void CheckBox3Click();
    void CheckBox4Click();
    void CheckBox5Click();
    void ComboBox_1DropDown();
    // Hides the dialog, selects the range into the data module's card range
    // and sets up the card report.
    void PrepareCardQuery();
    void BitBtn_1Click();
    void BitBtn_2Click();
    // Writes the range's cards into one HTML file in the picture folder.
    void BitBtn_3Click();

    // The range the dialog's values give, on the open base.
    reports::RangeRequest rangeRequest() const;
    double startIndexUn() const { return m_startIndexUn; }
    // The photos the cards print, as the boxes last set them.
    reports::PhotoOptions photoOptions() const { return m_photos; }

private:
    // Runs a command of the dialog: a failure shows its error box.
    void command(void (PrintDialog::*handler)());
    QList<QWidget *> controls() const;
    // The report of the range PrepareCardQuery selected.
    reports::CardReport cardReport() const;

    TForm1 &m_form;
    QLabel *Label1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit_1 = nullptr;
    QLabel *Label3 = nullptr;
    ui::DropDownComboBox *ComboBox_1 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QPushButton *BitBtn_1 = nullptr;
    QPushButton *BitBtn_2 = nullptr;
    QPushButton *BitBtn_3 = nullptr;
    // The record the range starts from, as it was when the dialog opened.
    double m_startIndexUn = 0;
    QString m_startReference;
    // The print options, set by their boxes' clicks (and by setPrintOptions),
    // and the captions and fields the report prints, made before each
    // preview or print.
    reports::PhotoOptions m_photos;
    bool m_printNote = false;
    reports::CardSetup m_cardSetup;
};
