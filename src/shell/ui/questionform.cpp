#include "shell/ui/questionform.h"

#include "platform/prompts.h"
#include "shell/interface.h"
#include "shell/appstate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

QLabel *boldLabel(QWidget *parent, const QString &name, int left, int top)
{
    auto *l = new QLabel(name, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->move(left, top);
    l->adjustSize();
    return l;
}

// A yellow warning triangle with a black exclamation mark.
QPixmap warningPicture()
{
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(18, 2);
    triangle.lineTo(34, 32);
    triangle.lineTo(2, 32);
    triangle.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(255, 214, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(16.2, 11, 3.6, 12), 1.5, 1.5);
    p.drawEllipse(QRectF(16, 25, 4, 4));
    return pixmap;
}

} // namespace

QuestionForm::QuestionForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Form9"));
    setFont(shell::interfaceFont());
    // The designed size and place.
    setGeometry(237, 241, 567, 222);
    Label01 = boldLabel(this, QStringLiteral("Label01"), 129, 18);
    Label02 = boldLabel(this, QStringLiteral("Label02"), 129, 39);
    Label03 = boldLabel(this, QStringLiteral("Label03"), 129, 60);
    Label04 = boldLabel(this, QStringLiteral("Label04"), 129, 84);
    Label04->setVisible(false);
    Label05 = boldLabel(this, QStringLiteral("Label05"), 129, 108);
    BitBtn01 = new QPushButton(QStringLiteral("BitBtn01"), this);
    BitBtn01->setObjectName(QStringLiteral("BitBtn01"));
    BitBtn01->setGeometry(174, 147, 97, 25);
    BitBtn02 = new QPushButton(QStringLiteral("BitBtn02"), this);
    BitBtn02->setObjectName(QStringLiteral("BitBtn02"));
    BitBtn02->setGeometry(294, 147, 88, 25);
    setTabOrder(BitBtn01, BitBtn02);
    Image_1 = new QLabel(this);
    Image_1->setObjectName(QStringLiteral("Image_1"));
    Image_1->setGeometry(39, 54, 36, 36);
    Image_1->setPixmap(warningPicture());
    connect(BitBtn01, &QPushButton::clicked, this, [this] { buttonClicked(BitBtn01); });
    connect(BitBtn02, &QPushButton::clicked, this, [this] {
        BitBtn02Click();
        buttonClicked(BitBtn02);
    });
    overwrite::installAsker(this);
}

QuestionForm::~QuestionForm()
{
    if (overwrite::asker() == this)
        overwrite::installAsker(nullptr);
}

void QuestionForm::ask(const overwrite::Question &q)
{
    setModalResult(BitBtn01, QDialog::Accepted);
    setModalResult(BitBtn02, QDialog::Rejected);
    const std::pair<QLabel *, QString> lines[] = {
        {Label01, q.fileKind}, {Label02, q.path}, {Label03, q.existsLine}, {Label05, q.question}};
    for (const auto &[label, text] : lines) {
        label->setText(text);
        label->adjustSize();
    }
    BitBtn01->setText(q.overwriteText);
    BitBtn02->setText(q.cancelText);
    if (!q.title.isEmpty())
        setWindowTitle(q.title);
    BitBtn01->setFocus();
    prompts::current().showModal(*this);
}

void QuestionForm::setModalResult(QPushButton *button, int result)
{
    m_results.insert(button, result);
}

void QuestionForm::buttonClicked(QPushButton *button)
{
    // A button given a result closes the window with it; QDialog::Rejected
    // is 0, so being given one is what counts, not the value.
    const auto it = m_results.constFind(button);
    if (it == m_results.constEnd())
        return;
    if (*it == QDialog::Accepted)
        accept();
    else
        QDialog::reject();
}

void QuestionForm::BitBtn02Click()
{
    overwrite::cancel();
}

void QuestionForm::reject()
{
    BitBtn02Click();
    QDialog::reject();
}

void QuestionForm::keyPressEvent(QKeyEvent *event)
{
    // Neither button cancels: Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
