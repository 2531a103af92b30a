#pragma once
// The settings page: the options panel, the colour panel and the two folder
// choices. It owns its controls and their handlers; the window learns of a
// change that reaches beyond the page through its signals.
//
// The page also carries the caption editor, which belongs to the bases.
//
// Object names -> members:
//   _Parametres        -> the page itself
//   BitBtn21           -> m_chooseOptions (opens and closes the options panel)
//   Label144, ComboBox1 -> m_languageTitle, m_language
//   CheckBox4, CheckBox3, CheckBox2 -> m_skin, m_picture1AsIcon, m_backupOnClose
//   BitBtn42           -> m_saveOptions
//   BitBtn30           -> m_chooseColors (opens the colour panel)
//   Edit55 .. Edit79   -> m_swatches (the window's colour, then each label's)
//   BitBtn40, BitBtn41 -> m_saveColors, m_cancelColors
//   BitBtn20, Edit43   -> m_choosePicturesFolder, m_picturesFolder
//   BitBtn70, Edit19   -> m_chooseBasesFolder, m_basesFolder
//   Label145           -> m_version

#include "shell/pagekit/framepage.h"
#include "bases/fields.h"

#include <array>

class CaptionEditor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class BaseSession;
class PageFrame;

class SettingsPage : public FramePage
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    SettingsPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    // The options panel: opened with the saved language, or closed; saved.
    void onChooseOptions();
    void onSaveOptions();
    void onSkinToggled();
    // The colour panel: opened on the colours in use; a swatch (55 the
    // window's, 56 .. 79 the labels', as the swatches' names number them)
    // asks for its colour; the colours saved or read back.
    void onChooseColors();
    void onSwatchDoubleClick(int edit);
    void onSaveColors();
    void onCancelColors();
    // The open base's picture folder and the folder of the bases.
    void onChoosePicturesFolder();
    void onChooseBasesFolder();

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
    // The skin was switched on or off: what is measured in its sheet is
    // measured again.
    void skinToggled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOptionsPanelVisible(bool visible);
    void setColorPanelVisible(bool visible);
    QLineEdit *swatch(int edit) const { return m_swatches[edit - 55]; }

    BaseSession &m_session;
    PageFrame &m_frame;
    QPushButton *m_chooseOptions = nullptr;
    QLabel *m_languageTitle = nullptr;
    QComboBox *m_language = nullptr;
    QCheckBox *m_skin = nullptr;
    QCheckBox *m_picture1AsIcon = nullptr;
    QCheckBox *m_backupOnClose = nullptr;
    QPushButton *m_saveOptions = nullptr;
    CaptionEditor *m_captionEditor = nullptr;
    QPushButton *m_chooseColors = nullptr;
    // Edit55 (the window) then Edit56 .. Edit79 (the 24 labels).
    std::array<QLineEdit *, 1 + fields::SlotCount> m_swatches{};
    QPushButton *m_saveColors = nullptr;
    QPushButton *m_cancelColors = nullptr;
    QPushButton *m_choosePicturesFolder = nullptr;
    QLineEdit *m_picturesFolder = nullptr;
    QPushButton *m_chooseBasesFolder = nullptr;
    QLineEdit *m_basesFolder = nullptr;
    QLabel *m_version = nullptr;
};
