/*
 * Builds and runs the settings tab: the options panel, the colour panel with one swatch for the
 * window and one per label slot, and the choices of the pictures folder and the bases folder. The
 * constructor only sets up BusyControls. build() must run before any handler, because every
 * control pointer is null until then, and baseCommands returns an empty list in the meantime.
 * Button clicks and swatch double-clicks go through the frame's runCommand. The handlers show and
 * hide panels, change the colours and language held in the frame's state, write them through
 * settings::AppPathsKey, and report wider changes to the window through signals.
 */
#include "platform/language.h"
#include "shell/pagekit/controltexts.h"
#include "shell/ui/settingspage.h"

#include "shell/appstate.h"
#include "bases/basecount.h"
#include "bases/fields.h"
#include "bases/ui/captioneditor.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/pagekit/pageframe.h"
#include "shell/settingspage.h"
#include "shell/ui/skin.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/pagekit/widgets.h"
#include "shell/pagekit/busycontrols.h"

#include <QColorDialog>
#include <QEvent>
#include <QHeaderView>
#include <QValidator>

namespace {

// The colour an edit of the colour panel stands for: the window's (55) or a
// label slot's (56..79).
quint32 workingColor(const AppState &state, int edit)
{
    // Edit 55 is the window's colour; any other edit e reads LabelColors[e - 55]. So edit 56 gives
    // index 1 and edit 79 index 24, the same index onChooseColors uses for slot s.
    return edit == 55 ? state.shell().WindowColor : state.shell().LabelColors[size_t(edit - 55)];
}

void setWorkingColor(AppState &state, int edit, quint32 color)
{
    // Writes through the state's setters with the same mapping; edit 60, for example, sets label
    // colour 5.
    if (edit == 55)
        state.setWindowColor(color);
    else
        state.setLabelColor(edit - 55, color);
}

// The colour dialog's five preset custom colours.
void presetCustomColors()
{
    // These values are in BGR order like the stored colours, and ui::fromBgr turns them into
    // QColor.
    const quint32 presets[] = {0xC0DCC0, 0xA9FFF8, 0xF8F8B8, 0xE3E3FC, 0xFF0404};
    for (int i = 0; i < 5; ++i)
        QColorDialog::setCustomColor(i, ui::fromBgr(presets[i]));
}

void paintSwatch(QWidget *swatch, quint32 bgr)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Base, ui::fromBgr(bgr));
    p.setColor(QPalette::Window, ui::fromBgr(bgr));
    swatch->setPalette(p);
}

void boldRed(QWidget *w) { ui::setBoldTextColor(w, Qt::red); }

// The language box takes one typed character; the item texts it shows are
// longer, and may still be shortened or replaced.
class OneTypedCharacter : public QValidator
{
public:
    OneTypedCharacter(QLineEdit *edit)
        : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &) const override
    {
        // Accepts at most one character, or any text shorter than what the edit shows now. With
        // English shown, Eng passes and Englishx fails.
        return input.size() <= 1 || input.size() < m_edit->text().size() ? Acceptable : Invalid;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

SettingsPage::SettingsPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent), m_session(session), m_frame(frame)
{
    // BusyControls gets a callback rather than a list, because the commands exist only after
    // build(); until then baseCommands returns none.
    new BusyControls(m_session, this, [this] { return baseCommands(); });
}

void SettingsPage::retranslate(bool french)
{
    // Applies the Main window's rows of the shared text table to the controls inside this page.
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void SettingsPage::build()
{
    // Controls are placed at the designed fixed geometry. Those of the options panel start hidden
    // and are shown by onChooseOptions.
    m_chooseOptions = ui::button(this, QStringLiteral("BitBtn21"), QRect(25, 19, 161, 25), QStringLiteral("  Choix des options"));
    m_languageTitle = ui::label(this, QStringLiteral("Label144"), QRect(229, 9, 100, 14), QStringLiteral("Langue"));
    m_languageTitle->setVisible(false);
    m_language = ui::combo(this, QStringLiteral("ComboBox1"), QRect(227, 25, 113, 21));
    m_language->addItems({QStringLiteral("English"), QStringLiteral("Français")});
    m_language->setVisible(false);
    m_skin = ui::checkBox(this, QStringLiteral("CheckBox4"), QRect(372, 6, 200, 17), QStringLiteral("Skin"));
    m_skin->setVisible(false);
    m_picture1AsIcon = ui::checkBox(this, QStringLiteral("CheckBox3"), QRect(372, 23, 200, 17), QStringLiteral("Image 1 = icône"));
    m_picture1AsIcon->setVisible(false);
    m_backupOnClose = ui::checkBox(this, QStringLiteral("CheckBox2"), QRect(372, 41, 200, 17), QStringLiteral("Back-up automatique"));
    m_backupOnClose->setVisible(false);
    m_saveOptions = ui::button(this, QStringLiteral("BitBtn42"), QRect(636, 19, 75, 25), QStringLiteral("Enregistrer"));
    boldRed(m_saveOptions);
    m_saveOptions->setVisible(false);
    // Out of the tab order: reached with the mouse only.
    m_saveOptions->setFocusPolicy(Qt::ClickFocus);

    // The caption editor is made and built here, between the options row and the colour row;
    // baseCommands relies on it existing.
    m_captionEditor = new CaptionEditor(m_session, m_frame, this);
    m_captionEditor->build();

    m_chooseColors = ui::button(this, QStringLiteral("BitBtn30"), QRect(25, 248, 161, 25), QStringLiteral("Choix des couleurs"));
    // The window swatch takes index 0 of m_swatches, so swatch(55) finds it. It is larger than the
    // slot swatches and keeps a fixed text.
    QLineEdit *window = ui::edit(this, QStringLiteral("Edit55"), QRect(202, 234, 52, 51));
    window->setText(QStringLiteral("Fenêtre"));
    window->setReadOnly(true);
    window->setCursor(Qt::PointingHandCursor);
    m_swatches[0] = window;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        // Twelve swatches to a row, 32 units apart: slot 1 sits at (262, 234), slot 12 at (614,
        // 234), and slot 13 starts the second row at (262, 264).
        const int x = 262 + ((s - 1) % 12) * 32;
        const int y = s <= 12 ? 234 : 264;
        QLineEdit *label = ui::edit(this, QLatin1String(ui::slotControls(s).swatch), QRect(x, y, 25, 21));
        label->setText(fields::twoDigits(s));
        label->setReadOnly(true);
        label->setCursor(Qt::PointingHandCursor);
        m_swatches[s] = label;
    }
    m_saveColors = ui::button(this, QStringLiteral("BitBtn40"), QRect(646, 236, 75, 25), QStringLiteral("Enregistrer"));
    boldRed(m_saveColors);
    m_cancelColors = ui::button(this, QStringLiteral("BitBtn41"), QRect(646, 260, 75, 25), QStringLiteral("Abandonner"));
    for (QPushButton *b : {m_saveColors, m_cancelColors})
        b->setFocusPolicy(Qt::ClickFocus);

    m_choosePicturesFolder = ui::button(this, QStringLiteral("BitBtn20"), QRect(25, 310, 161, 25), QStringLiteral("Repertoire des photos"));
    m_picturesFolder = ui::edit(this, QStringLiteral("Edit43"), QRect(259, 311, 369, 21));
    m_picturesFolder->setReadOnly(true);
    m_picturesFolder->setVisible(false);
    m_chooseBasesFolder = ui::button(this, QStringLiteral("BitBtn70"), QRect(25, 358, 161, 25), QStringLiteral("Repertoire des bases"));
    m_basesFolder = ui::edit(this, QStringLiteral("Edit19"), QRect(259, 359, 369, 21));
    m_basesFolder->setReadOnly(true);
    m_basesFolder->setVisible(false);
    // The version, the same in both languages.
    m_version = ui::label(this, QStringLiteral("Label145"), QRect(25, 560, 200, 16), QStringLiteral("Vitrorama V 2.7b"));

    const std::pair<QPushButton *, void (SettingsPage::*)()> commands[] = {
        {m_chooseOptions, &SettingsPage::onChooseOptions}, {m_saveOptions, &SettingsPage::onSaveOptions},
        {m_chooseColors, &SettingsPage::onChooseColors}, {m_saveColors, &SettingsPage::onSaveColors},
        {m_cancelColors, &SettingsPage::onCancelColors}, {m_choosePicturesFolder, &SettingsPage::onChoosePicturesFolder},
        {m_chooseBasesFolder, &SettingsPage::onChooseBasesFolder},
    };
    // A click hands its handler to the frame's runCommand instead of calling it directly. The
    // handler is copied into the capture because a structured binding cannot be captured before
    // C++20.
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            m_frame.runCommand([this, handler] { (this->*handler)(); });
        });
    // The skin follows the box on every change, also one made by start-up
    // while a command runs, so it does not go through runCommand.
    connect(m_skin, &QCheckBox::toggled, this, &SettingsPage::onSkinToggled);
    // Forwarded on every toggle, so the signal also fires when setPicture1AsIconBox changes the
    // box, before anything is saved.
    connect(m_picture1AsIcon, &QCheckBox::toggled, this, &SettingsPage::picture1AsIconChanged);
    QLineEdit *language = m_language->lineEdit();
    // The validator is parented to the combo's own line edit, which is also the edit it compares
    // against.
    language->setValidator(new OneTypedCharacter(language));
    // Every swatch, the window's included, gets a bold font and this page as its event filter;
    // that filter is how double-clicks reach onSwatchDoubleClick.
    for (QLineEdit *swatch : m_swatches) {
        QFont bold = swatch->font();
        bold.setBold(true);
        swatch->setFont(bold);
        swatch->installEventFilter(this);
    }
}

bool SettingsPage::backupOnClose() const
{
    return m_backupOnClose->isChecked();
}

void SettingsPage::setBackupOnCloseBox(bool checked)
{
    // setChecked emits toggled only when the state changes, so setting a box to the value it
    // already has runs no handler and emits no signal.
    m_backupOnClose->setChecked(checked);
}

void SettingsPage::setPicture1AsIconBox(bool checked)
{
    m_picture1AsIcon->setChecked(checked);
}

void SettingsPage::setSkinBox(bool checked)
{
    m_skin->setChecked(checked);
}

void SettingsPage::onShown()
{
    setOptionsPanelVisible(false);
    setColorPanelVisible(false);
    m_captionEditor->onCancel();
}

QList<QWidget *> SettingsPage::baseCommands() const
{
    if (!m_captionEditor)
        return {}; // not built yet
    // The caption editor's commands come first, then four of this page's buttons; the colour
    // buttons and the swatches are not in the list.
    return m_captionEditor->baseCommands() << m_chooseOptions << m_saveOptions << m_choosePicturesFolder << m_chooseBasesFolder;
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Edits 55 to 79 map to m_swatches[0] to m_swatches[24] through swatch(). A match runs the
        // double-click as a command and consumes the event; any other event goes on to the default
        // filter.
        for (int e = 55; e <= 79; ++e) {
            if (watched == swatch(e)) {
                m_frame.runCommand([this, e] { onSwatchDoubleClick(e); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::setOptionsPanelVisible(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_language, m_languageTitle, m_backupOnClose, m_picture1AsIcon, m_skin, m_saveOptions})
        w->setVisible(visible);
}

void SettingsPage::setColorPanelVisible(bool visible)
{
    // The choose button is hidden while the panel is open, so the panel closes only through save,
    // cancel or onShown.
    m_chooseColors->setVisible(!visible);
    m_saveColors->setVisible(visible);
    m_cancelColors->setVisible(visible);
    for (QLineEdit *swatch : m_swatches)
        swatch->setVisible(visible);
}

void SettingsPage::onChooseOptions()
{
    // The button toggles: if the panel is open, it is simply closed, which also hides the language
    // box.
    if (!m_language->isHidden()) {
        setOptionsPanelVisible(false);
        return;
    }
    m_language->setVisible(true);
    // A stored setting of F shows Français; any other value, empty included, shows English.
    m_language->setEditText(m_frame.state().shell().LanguageSetting == QLatin1String("F") ? QStringLiteral("Français")
                                                                         : QStringLiteral("English"));
    setOptionsPanelVisible(true);
}

void SettingsPage::onSaveOptions()
{
    using namespace shell;
    using namespace language;
    // The language goes into the state first, so the options written take LanguageSetting as the
    // state stored it, not the raw box text.
    const QString language = languageFromBoxText(m_language->currentText());
    m_frame.state().setLanguage(language);
    settings::AppPathsKey key;
    Options o;
    o.backup = m_backupOnClose->isChecked();
    o.picture1AsIcon = m_picture1AsIcon->isChecked();
    o.skin = m_skin->isChecked();
    o.language = m_frame.state().shell().LanguageSetting;
    writeOptions(key, o);
    emit languageSaved();
    setOptionsPanelVisible(false);
}

void SettingsPage::onSkinToggled()
{
    const bool on = m_skin->isChecked();
    // The skin is switched and the state updated before skinToggled is emitted, so receivers see
    // the skin already switched.
    shell::setSkinActive(on);
    m_frame.state().setSkinEnabled(on ? 1 : 0);
    emit skinToggled();
}

void SettingsPage::onChooseColors()
{
    setColorPanelVisible(true);
    // Swatches are painted from the state's current colours, and each slot swatch shows its base
    // caption as a hint.
    paintSwatch(swatch(55), m_frame.state().shell().WindowColor);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        paintSwatch(m_swatches[s], m_frame.state().shell().LabelColors[s]);
        ui::setHint(m_swatches[s], m_session.caption(s));
    }
}

void SettingsPage::onSwatchDoubleClick(int edit)
{
    if (edit < 55 || edit > 79)
        return;
    // The five presets are put back before each choice, replacing any custom colours set in an
    // earlier dialog.
    presetCustomColors();
    const QColor chosen = prompts::current().chooseColor(ui::fromBgr(workingColor(m_frame.state(), edit)));
    // An invalid colour, as from a cancelled dialog, leaves the working colour unchanged; the
    // swatch is repainted either way.
    if (chosen.isValid())
        setWorkingColor(m_frame.state(), edit, ui::toBgr(chosen));
    paintSwatch(swatch(edit), workingColor(m_frame.state(), edit));
}

void SettingsPage::onSaveColors()
{
    // The window applies the working colours before they are written out.
    emit colorsAccepted();
    settings::AppPathsKey key;
    shell::writeColors(key);
    setColorPanelVisible(false);
}

void SettingsPage::onCancelColors()
{
    settings::AppPathsKey key;
    // The saved colours are read back, dropping any working colours that were not saved.
    shell::readColors(key);
    setColorPanelVisible(false);
}

void SettingsPage::onChoosePicturesFolder()
{
    using namespace shell;
    using namespace language;
    // The path edit is visible only while the choice runs and is hidden again at the end.
    m_picturesFolder->setVisible(true);
    m_picturesFolder->setText(m_session.picturesFolder());
    const QString chosen = prompts::current().chooseFolder(m_choosePicturesFolder->text().trimmed(), m_session.picturesFolder());
    // An empty answer leaves the folder as it was.
    if (!chosen.isEmpty()) {
        // The session takes the folder, with a trailing separator, even when the base number is
        // unknown. Only a valid number, say 3, writes it under PathPicturesBase3.
        m_session.setPicturesFolder(withTrailingSeparator(chosen));
        m_picturesFolder->setText(m_session.picturesFolder());
        settings::AppPathsKey key;
        const int n = m_session.number();
        if (bases::isBaseNumber(n))
            key.writeString(QStringLiteral("PathPicturesBase%1").arg(n), m_session.picturesFolder());
        else
            prompts::message(QStringLiteral("Base inconnue.  Erreur 31"));
    }
    m_picturesFolder->setVisible(false);
}

void SettingsPage::onChooseBasesFolder()
{
    using namespace shell;
    using namespace language;
    m_basesFolder->setVisible(true);
    m_basesFolder->setText(m_session.databaseFolder());
    const QString chosen = prompts::current().chooseFolder(m_chooseBasesFolder->text().trimmed(), QString());
    if (!chosen.isEmpty()) {
        const QString folder = withTrailingSeparator(chosen);
        // The folder is kept only when missingBaseFile finds nothing missing; otherwise the list
        // of required files is shown and nothing is written.
        if (!missingBaseFile(folder).isEmpty()) {
            prompts::error(tr2(
                QStringLiteral("Les fichiers suivants doivent être copiés dans le repertoire choisi :\n\n"
                               "- COLLECT1.DB + COLLECT1.MB \n- COLLECT2.DB + COLLECT2.MB \n"
                               "- COLLECT3.DB + COLLECT3.MB \n- COLLECT4.DB + COLLECT4.MB \n"
                               "- COLLECT5.DB + COLLECT5.MB \n- COLLECT6.DB + COLLECT6.MB \n"
                               "- COLLECT7.DB + COLLECT7.MB"),
                QStringLiteral("The following files must be copied in the selected directory :\n\n"
                               "- COLLECT1.DB + COLLECT1.MB \n- COLLECT2.DB + COLLECT2.MB \n"
                               "- COLLECT3.DB + COLLECT3.MB \n- COLLECT4.DB + COLLECT4.MB \n"
                               "- COLLECT5.DB + COLLECT5.MB \n- COLLECT6.DB + COLLECT6.MB \n"
                               "- COLLECT7.DB + COLLECT7.MB")));
        } else {
            settings::AppPathsKey key;
            // Only the stored path changes here; the open bases keep their folder until the next
            // start, as the message tells the user.
            key.writeString(QStringLiteral("PathDatabase"), folder);
            m_basesFolder->setText(folder);
            prompts::current().message(
                tr2(QStringLiteral("Le repertoire pour les bases de données a été modifié.\n"
                                   "Cette modification prendra effet au prochain lancement de Vitrorama"),
                    QStringLiteral("The directory for databases has been modified.\n"
                                   "This modification will be active when Vitrorama will be restarted")),
                prompts::Icon::Information);
        }
    }
    m_basesFolder->setVisible(false);
}
