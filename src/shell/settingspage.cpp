// The settings page: the options panel, the colour panel and the two folder
// choices.

#include "shell/settingspage.h"

#include "bases/basestate.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/skin.h"
#include "shell/widgets.h"

#include <QColorDialog>
#include <QEvent>
#include <QFileInfo>
#include <QValidator>

namespace shell {

QString languageFromBoxText(const QString &text)
{
    if (text.isEmpty())
        throw VitroError(tr2(QStringLiteral("Choisissez une langue."), QStringLiteral("Choose a language.")));
    return text.at(0) == QLatin1Char('F') ? QStringLiteral("F") : QStringLiteral("E");
}

void writeOptions(settings::AppPathsKey &key, const Options &o)
{
    key.writeInteger(QStringLiteral("Backup"), o.backup ? 1 : 0);
    key.writeInteger(QStringLiteral("Ima1_icone"), o.picture1AsIcon ? 1 : 0);
    key.writeInteger(QStringLiteral("Skin"), o.skin ? 1 : 0);
    key.writeString(QStringLiteral("Language"), o.language);
}

namespace {
QString colorValueName(int slot)
{
    return QStringLiteral("L%1Color").arg(fields::twoDigits(slot));
}
} // namespace

void writeColors(settings::AppPathsKey &key)
{
    key.writeInteger(QStringLiteral("Color"), qint32(WindowColor));
    for (int s = 1; s <= fields::SlotCount; ++s)
        key.writeInteger(colorValueName(s), qint32(LabelColors[s]));
}

void readColors(settings::AppPathsKey &key)
{
    WindowColor = quint32(key.readInteger(QStringLiteral("Color")));
    for (int s = 1; s <= fields::SlotCount; ++s)
        LabelColors[s] = quint32(key.readInteger(colorValueName(s)));
}

void presetCustomColors()
{
    const quint32 presets[] = {0xC0DCC0, 0xA9FFF8, 0xF8F8B8, 0xE3E3FC, 0xFF0404};
    for (int i = 0; i < 5; ++i)
        QColorDialog::setCustomColor(i, ui::fromBgr(presets[i]));
}

QString missingBaseFile(const QString &folder)
{
    for (int n = 1; n <= 7; ++n) {
        const QString path = basestore::baseFilePath(folder, basestore::tableName(n));
        if (!QFileInfo(path).isFile())
            return basestore::baseFileName(n);
    }
    return QString();
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace shell

namespace {

const char *const OptionControls[] = {"ComboBox1", "Label144", "CheckBox2", "CheckBox3", "CheckBox4", "BitBtn42"};

void setOptionsPanelVisible(TForm1 &f, bool visible)
{
    for (const char *name : OptionControls)
        f.control(QLatin1String(name))->setVisible(visible);
}

QString swatchName(int edit)
{
    return QStringLiteral("Edit%1").arg(edit);
}

void setColorPanelVisible(TForm1 &f, bool visible)
{
    f.control(QStringLiteral("BitBtn30"))->setVisible(!visible);
    f.control(QStringLiteral("BitBtn40"))->setVisible(visible);
    f.control(QStringLiteral("BitBtn41"))->setVisible(visible);
    for (int e = 55; e <= 79; ++e)
        f.control(swatchName(e))->setVisible(visible);
}

quint32 &workingColor(int edit)
{
    return edit == 55 ? shell::WindowColor : shell::LabelColors[edit - 55];
}

void paintSwatch(QWidget *swatch, quint32 bgr)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Base, ui::fromBgr(bgr));
    p.setColor(QPalette::Window, ui::fromBgr(bgr));
    swatch->setPalette(p);
}

// The language box takes one typed character; the item texts it shows are
// longer, and may still be shortened or replaced.
class OneTypedCharacter : public QValidator
{
public:
    OneTypedCharacter(QLineEdit *edit)
        : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &) const override
    {
        return input.size() <= 1 || input.size() < m_edit->text().size() ? Acceptable : Invalid;
    }

private:
    QLineEdit *m_edit;
};

// Double clicks on the colour swatches.
class SwatchClicks : public QObject
{
public:
    SwatchClicks(TForm1 &form)
        : QObject(&form), m_form(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const int edit = watched->objectName().mid(4).toInt();
            m_form.runCommand([this, edit] { m_form.Edit55_79DblClick(edit); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
};

} // namespace

namespace shell {

void wireSettingsPage(TForm1 &f)
{
    ui::onClicks(f, {{"BitBtn21", &TForm1::BitBtn21Click}, {"BitBtn42", &TForm1::BitBtn42Click}, {"BitBtn30", &TForm1::BitBtn30Click},
                     {"BitBtn40", &TForm1::BitBtn40Click}, {"BitBtn41", &TForm1::BitBtn41Click}, {"BitBtn20", &TForm1::BitBtn20Click},
                     {"BitBtn70", &TForm1::BitBtn70Click}});
    // The skin follows the box on every change, also one made by start-up
    // while a command runs, so it does not go through runCommand.
    QObject::connect(f.ctl<QCheckBox>(QStringLiteral("CheckBox4")), &QCheckBox::toggled, &f,
                     [&f] { f.CheckBox4Click(); });
    QLineEdit *language = f.ctl<QComboBox>(QStringLiteral("ComboBox1"))->lineEdit();
    language->setValidator(new OneTypedCharacter(language));
    auto *clicks = new SwatchClicks(f);
    for (int e = 55; e <= 79; ++e) {
        QWidget *swatch = f.control(swatchName(e));
        QFont bold = swatch->font();
        bold.setBold(true);
        swatch->setFont(bold);
        swatch->installEventFilter(clicks);
    }
}

} // namespace shell

void TForm1::BitBtn21Click()
{
    auto *box = ctl<QComboBox>(QStringLiteral("ComboBox1"));
    if (!box->isHidden()) {
        setOptionsPanelVisible(*this, false);
        return;
    }
    box->setVisible(true);
    box->setEditText(shell::LanguageSetting == QLatin1String("F") ? QStringLiteral("Français")
                                                                   : QStringLiteral("English"));
    setOptionsPanelVisible(*this, true);
}

void TForm1::BitBtn42Click()
{
    using namespace shell;
    const QString language = languageFromBoxText(ctl<QComboBox>(QStringLiteral("ComboBox1"))->currentText());
    LanguageSetting = language;
    LanguageCode = language.at(0);
    settings::AppPathsKey key;
    Options o;
    o.backup = ctl<QCheckBox>(QStringLiteral("CheckBox2"))->isChecked();
    o.picture1AsIcon = ctl<QCheckBox>(QStringLiteral("CheckBox3"))->isChecked();
    o.skin = ctl<QCheckBox>(QStringLiteral("CheckBox4"))->isChecked();
    o.language = LanguageSetting;
    writeOptions(key, o);
    ApplyLanguageTexts();
    setOptionsPanelVisible(*this, false);
}

void TForm1::CheckBox4Click()
{
    const bool on = ctl<QCheckBox>(QStringLiteral("CheckBox4"))->isChecked();
    shell::setSkinActive(on);
    shell::SkinEnabled = on ? 1 : 0;
}

void TForm1::BitBtn30Click()
{
    setColorPanelVisible(*this, true);
    paintSwatch(control(swatchName(55)), shell::WindowColor);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        QWidget *swatch = control(QLatin1String(fields::slot(s).swatch));
        paintSwatch(swatch, shell::LabelColors[s]);
        ui::setHint(swatch, masterCaption(s));
    }
}

void TForm1::Edit55_79DblClick(int edit)
{
    if (edit < 55 || edit > 79)
        return;
    quint32 &working = workingColor(edit);
    shell::presetCustomColors();
    const QColor chosen = prompts::current().chooseColor(ui::fromBgr(working));
    if (chosen.isValid())
        working = ui::toBgr(chosen);
    paintSwatch(control(swatchName(edit)), working);
}

void TForm1::BitBtn40Click()
{
    ApplyColors();
    settings::AppPathsKey key;
    shell::writeColors(key);
    setColorPanelVisible(*this, false);
}

void TForm1::BitBtn41Click()
{
    settings::AppPathsKey key;
    shell::readColors(key);
    setColorPanelVisible(*this, false);
}

void TForm1::BitBtn20Click()
{
    using namespace shell;
    auto *box = ctl<QLineEdit>(QStringLiteral("Edit43"));
    box->setVisible(true);
    box->setText(PicturesPath);
    const QString chosen = prompts::current().chooseFolder(ctl<QPushButton>(QStringLiteral("BitBtn20"))->text().trimmed(),
                                                           PicturesPath);
    if (!chosen.isEmpty()) {
        PicturesPath = withTrailingSeparator(chosen);
        box->setText(PicturesPath);
        settings::AppPathsKey key;
        const int n = bases::CurrentBase;
        if (n >= 1 && n <= 7)
            key.writeString(QStringLiteral("PathPicturesBase%1").arg(n), PicturesPath);
        else
            prompts::message(QStringLiteral("Base inconnue.  Erreur 31"));
    }
    box->setVisible(false);
}

void TForm1::BitBtn70Click()
{
    using namespace shell;
    auto *box = ctl<QLineEdit>(QStringLiteral("Edit19"));
    box->setVisible(true);
    box->setText(DatabasePath);
    const QString chosen = prompts::current().chooseFolder(ctl<QPushButton>(QStringLiteral("BitBtn70"))->text().trimmed(),
                                                           QString());
    if (!chosen.isEmpty()) {
        const QString folder = withTrailingSeparator(chosen);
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
            key.writeString(QStringLiteral("PathDatabase"), folder);
            box->setText(folder);
            prompts::current().message(
                tr2(QStringLiteral("Le repertoire pour les bases de données a été modifié.\n"
                                   "Cette modification prendra effet au prochain lancement de Vitrorama"),
                    QStringLiteral("The directory for databases has been modified.\n"
                                   "This modification will be active when Vitrorama will be restarted")),
                prompts::Icon::Information);
        }
    }
    box->setVisible(false);
}
