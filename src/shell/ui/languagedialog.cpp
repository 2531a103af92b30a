#include "shell/ui/languagedialog.h"
#include "platform/settingsstore.h"
#include "shell/interface.h"
#include "shell/pagekit/pageframe.h"
#include "shell/appstate.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace {

// The small title bar the dialog draws above its client area.
constexpr int TitleBarHeight = 18;
constexpr int ClientWidth = 216;
constexpr int ClientHeight = 146;

} // namespace

LanguageDialog::LanguageDialog(PageFrame &frame, QWidget *parent)
    : QDialog(parent),
      m_frame(frame)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Vitrorama"));
    // A small tool window on top of the others with no title-bar buttons.
    // The window manager learns which buttons a window wants only when it
    // wants at least one; wanting none, it gets them all from most managers.
    // So the desktop draws no frame here: the dialog draws its own title,
    // which moves it as a title bar does. Escape and a close request (Alt+F4)
    // leave it open, the user's choice being still to make.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(ClientWidth, TitleBarHeight + ClientHeight);
    setFont(shell::interfaceFont());
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::red);
    setPalette(p);
    setAutoFillBackground(true);

    m_title = new QLabel(windowTitle(), this);
    m_title->setGeometry(0, 0, ClientWidth, TitleBarHeight);
    m_title->setIndent(4);
    m_title->setAutoFillBackground(true);
    QPalette titleColours = m_title->palette();
    titleColours.setColor(QPalette::Window, titleColours.color(QPalette::Active, QPalette::Highlight));
    titleColours.setColor(QPalette::WindowText, titleColours.color(QPalette::Active, QPalette::HighlightedText));
    m_title->setPalette(titleColours);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->installEventFilter(this);
    auto *client = new QWidget(this);
    client->setGeometry(0, TitleBarHeight, ClientWidth, ClientHeight);

    m_group = new QGroupBox(QStringLiteral("Language"), client);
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
    connect(m_items, &QButtonGroup::idClicked, this, [this] { onLanguagePicked(); });

    m_button = new QPushButton(QStringLiteral("   OK"), client);
    m_button->setObjectName(QStringLiteral("BitBtn1"));
    m_button->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_button->setGeometry(64, 99, 90, 25);
    m_button->setEnabled(false);
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, [this] { m_frame.runCommand([this] { onSave(); }); });
    setTabOrder(m_group, m_button);

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

LanguageDialog::~LanguageDialog() = default;

int LanguageDialog::itemIndex() const
{
    return m_items->checkedId();
}

void LanguageDialog::onLanguagePicked()
{
    m_button->setEnabled(true);
    m_button->setText(itemIndex() == 0 ? QStringLiteral("Save") : QStringLiteral("Sauvegarder"));
}

void LanguageDialog::onSave()
{
    {
        settings::AppPathsKey key;
        const bool french = itemIndex() == 1;
        key.writeString(QStringLiteral("Language"), french ? QStringLiteral("F") : QStringLiteral("E"));
        m_frame.state().setLanguage(french ? QStringLiteral("F") : QStringLiteral("E"));
    }
    emit languageSaved();
    hide();
    emit closed();
}

void LanguageDialog::reject()
{
}

void LanguageDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

bool LanguageDialog::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != m_title
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QDialog::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        // The desktop moves the window where it can; elsewhere the dialog
        // follows the pointer itself.
        m_dragging = !(windowHandle() && windowHandle()->startSystemMove());
        m_dragFrom = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    case QEvent::MouseMove:
        if (m_dragging && (mouse->buttons() & Qt::LeftButton))
            move(mouse->globalPosition().toPoint() - m_dragFrom);
        return true;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
