#include "shell/ui/languagedialog.h"
#include "platform/settingsstore.h"
#include "card/ui/mainlistview.h"
#include "shell/interface.h"
#include "shell/ui/mainwindow.h"
#include "shell/appstate.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>

TForm8::TForm8(TForm1 &form)
    : QDialog(&form),
      m_form(form)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Vitrorama"));
    // A small tool window on top of the others, with a title but no buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(216, 146);
    setFont(shell::interfaceFont());
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::red);
    setPalette(p);
    setAutoFillBackground(true);

    m_group = new QGroupBox(QStringLiteral("Language"), this);
    m_group->setObjectName(QStringLiteral("RadioGroup1"));
    m_group->setGeometry(61, 22, 93, 65);
    QFont bold = m_group->font();
    bold.setBold(true);
    m_group->setFont(bold);
    // The caption only is yellow; the items keep the window's text colour.
    m_group->setStyleSheet(QStringLiteral("QGroupBox::title { color: yellow; }"));
    m_items = new QButtonGroup(this);
    const char *const items[] = {"English", "Français"};
    for (int i = 0; i < 2; ++i) {
        auto *item = new QRadioButton(QString::fromUtf8(items[i]), m_group);
        item->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        item->setFont(font());
        item->setGeometry(8, 18 + i * 20, 80, 18);
        m_items->addButton(item, i);
    }
    connect(m_items, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });

    m_button = new QPushButton(QStringLiteral("   OK"), this);
    m_button->setObjectName(QStringLiteral("BitBtn1"));
    m_button->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_button->setGeometry(64, 99, 90, 25);
    m_button->setEnabled(false);
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, [this] { m_form.runCommand([this] { BitBtn1Click(); }); });
    setTabOrder(m_group, m_button);

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm8::~TForm8() = default;

int TForm8::itemIndex() const
{
    return m_items->checkedId();
}

void TForm8::RadioGroup1Click()
{
    m_button->setEnabled(true);
    m_button->setText(itemIndex() == 0 ? QStringLiteral("Save") : QStringLiteral("Sauvegarder"));
}

void TForm8::BitBtn1Click()
{
    {
        settings::AppPathsKey key;
        const bool french = itemIndex() == 1;
        key.writeString(QStringLiteral("Language"), french ? QStringLiteral("F") : QStringLiteral("E"));
        app().setLanguage(french ? QStringLiteral("F") : QStringLiteral("E"));
    }
    m_form.ApplyLanguageTexts();
    hide();
    m_form.mainList()->grid()->setFocus();
}

void TForm8::reject()
{
}

void TForm8::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
