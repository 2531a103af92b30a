#include "card/ui/picturewindow.h"
#include "card/pictures.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

PictureWindow::PictureWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Form4"));
    resize(455, 360);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(0, 0);
    Image1->installEventFilter(this);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

PictureWindow::~PictureWindow() = default;

void PictureWindow::clearPicture()
{
    Image1->clear();
    Image1->resize(0, 0);
}

void PictureWindow::showPicture(const QPixmap &picture, const QString &path)
{
    setPicture(picture);
    setWindowTitle(path);
}

void PictureWindow::showWindow()
{
    show();
    raise();
}

bool PictureWindow::hasPicture() const
{
    return !Image1->pixmap().isNull();
}

void PictureWindow::setPicture(const QPixmap &picture)
{
    Image1->setPixmap(picture);
    Image1->resize(picture.size());
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const QRect outer = pictureWindowGeometry(picture.size(), area, frameGeometry().topLeft());
    m_outer = outer.size();
    applyOuterSize();
    move(outer.topLeft());
}

void PictureWindow::applyOuterSize()
{
    if (m_outer.isEmpty())
        return;
    // The frame is the window manager's, known once the window is shown:
    // what is left of the outer size after it is the picture's room.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(m_outer - frame);
}

void PictureWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    else
        QWidget::keyPressEvent(event);
}

void PictureWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyOuterSize();
}

void PictureWindow::Image1DblClick()
{
    hide();
}

bool PictureWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
