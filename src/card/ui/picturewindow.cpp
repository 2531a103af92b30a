/*
 * Shows a picture at its natural size in a tool window that stays on top, first centred on the
 * primary screen. setPicture puts the pixmap in the label and gets the window's outer rectangle,
 * frame included, from pictureWindowGeometry. It keeps that size in m_outer and applies it less
 * the frame. showEvent applies it again, since the frame is only known once the window is shown.
 * Escape, or a double click on the label, hides the window.
 */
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
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->move(0, 0);
    m_picture->installEventFilter(this);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

PictureWindow::~PictureWindow() = default;

void PictureWindow::clearPicture()
{
    m_picture->clear();
    m_picture->resize(0, 0);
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
    return !m_picture->pixmap().isNull();
}

void PictureWindow::setPicture(const QPixmap &picture)
{
    m_picture->setPixmap(picture);
    m_picture->resize(picture.size());
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the area is a square 65536 pixels a side.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // The rectangle depends on the picture's size, the screen's area and the window's current
    // outer top-left corner.
    const QRect outer = pictureWindowGeometry(picture.size(), area, frameGeometry().topLeft());
    m_outer = outer.size();
    applyOuterSize();
    move(outer.topLeft());
}

void PictureWindow::applyOuterSize()
{
    // Empty until a picture is set, so the window keeps its 455 by 360 design size.
    if (m_outer.isEmpty())
        return;
    // The frame is the window manager's, known once the window is shown:
    // what is left of the outer size after it is the picture's room.
    const QSize frame = frameGeometry().size() - geometry().size();
    // E.g. outer 500x400 with a frame 4 wide and 32 high gives a window of 496x368.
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

bool PictureWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the picture hides the window.
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick) {
        hide();
        // True keeps the double click from reaching the label.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
