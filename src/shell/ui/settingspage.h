#pragma once
// The settings page: the options panel, the colour panel and the two folder
// choices. It owns its controls and their handlers; the window learns of a
// change that reaches beyond the page through its signals.
//
// The page also carries the caption editor, which belongs to the bases.

#include "shell/ui/framepage.h"
#include <QWidget>

#include <array>

class CaptionEditor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;

class SettingsPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit SettingsPage(TForm1 &form);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void BitBtn21Click();
    void BitBtn42Click();
    void CheckBox4Click();
    void BitBtn30Click();
    void Edit55_79DblClick(int edit); // the swatch Edit55 (window) .. Edit79
    void BitBtn40Click();
    void BitBtn41Click();
    void BitBtn20Click();
    void BitBtn70Click();

    // Whether the open base is backed up when the window closes.
    bool backupOnClose() const;
    // The options as the settings hold them at start-up; each box tells its
    // change as a click would.
    void setBackupOnCloseBox(bool checked);
    void setPicture1AsIconBox(bool checked);
    void setSkinBox(bool checked);
    // The page as the management tab shows it: the options and colour
    // panels closed, the caption editor closed as its cancel button closes it.
    void onShown() override;
    // The page's commands that a long command walking the base puts out of use.
    QList<QWidget *> baseCommands() const;
    CaptionEditor *captionEditor() const { return m_captionEditor; }

signals:
    // The saved options changed the interface language.
    void languageSaved();
    // The colours being chosen are to be applied to the window.
    void colorsAccepted();
    // The box that shows the first picture at its own size (an icon) was
    // ticked or cleared, saved or not yet.
    void picture1AsIconChanged(bool asIcon);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOptionsPanelVisible(bool visible);
    void setColorPanelVisible(bool visible);
    QLineEdit *swatch(int edit) const { return m_swatches[edit - 55]; }

    TForm1 &m_form;
    QPushButton *BitBtn21 = nullptr;
    QLabel *Label144 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *BitBtn42 = nullptr;
    CaptionEditor *m_captionEditor = nullptr;
    QPushButton *BitBtn30 = nullptr;
    // Edit55 (the window) then Edit56 .. Edit79 (the 24 labels).
    std::array<QLineEdit *, 25> m_swatches{};
    QPushButton *BitBtn40 = nullptr;
    QPushButton *BitBtn41 = nullptr;
    QPushButton *BitBtn20 = nullptr;
    QLineEdit *Edit43 = nullptr;
    QPushButton *BitBtn70 = nullptr;
    QLineEdit *Edit19 = nullptr;
    QLabel *Label145 = nullptr;
};
