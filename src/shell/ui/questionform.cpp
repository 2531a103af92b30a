#include "shell/ui/questionform.h"

#include "platform/errors.h"
#include "platform/prompts.h"
#include "shell/interface.h"
#include "shell/appstate.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cstdio>

TForm9 *Form9 = nullptr;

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

TForm9::TForm9(QWidget *parent)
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
    Form9 = this;
}

TForm9::~TForm9()
{
    if (Form9 == this)
        Form9 = nullptr;
}

void TForm9::setModalResult(QPushButton *button, int result)
{
    m_results.insert(button, result);
}

void TForm9::buttonClicked(QPushButton *button)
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

void TForm9::BitBtn02Click()
{
    app().shell.SqlOverwriteCancelled = true;
    app().shell.ZipOverwriteCancelled = true;
}

void TForm9::reject()
{
    BitBtn02Click();
    QDialog::reject();
}

void TForm9::keyPressEvent(QKeyEvent *event)
{
    // Neither button cancels: Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace shell {

OverwriteQuestion overwriteQuestion(const QString &fileKindFr, const QString &fileKindEn, const QString &path)
{
    OverwriteQuestion q;
    q.fileKind = tr2(fileKindFr, fileKindEn);
    q.path = path;
    q.existsLine = tr2(QStringLiteral("existe déja."), QStringLiteral("already exists."));
    q.question = tr2(QStringLiteral("Voulez vous continuer ?"), QStringLiteral("Do you want to carry-on ?"));
    q.overwriteText = tr2(QStringLiteral("Ecraser ce fichier"), QStringLiteral("Overwrite this file"));
    q.cancelText = tr2(QStringLiteral("Annuler"), QStringLiteral("Cancel"));
    q.title = QStringLiteral("Vitrorama");
    return q;
}

bool askOverwrite(const OverwriteQuestion &q, bool &cancelFlag)
{
    if (!QFileInfo::exists(q.path))
        return true;
    TForm9 *form = Form9;
    if (!form)
        throw VitroError(QStringLiteral("Form9 absent"));
    form->setModalResult(form->BitBtn01, QDialog::Accepted);
    form->setModalResult(form->BitBtn02, QDialog::Rejected);
    const std::pair<QLabel *, QString> lines[] = {
        {form->Label01, q.fileKind}, {form->Label02, q.path}, {form->Label03, q.existsLine}, {form->Label05, q.question}};
    for (const auto &[label, text] : lines) {
        label->setText(text);
        label->adjustSize();
    }
    form->BitBtn01->setText(q.overwriteText);
    form->BitBtn02->setText(q.cancelText);
    cancelFlag = false;
    prompts::beep();
    if (!q.title.isEmpty())
        form->setWindowTitle(q.title);
    form->BitBtn01->setFocus();
    prompts::current().showModal(*form);
    return !cancelFlag;
}

QString newFileBeside(const QString &target)
{
    QString candidate = target + QStringLiteral(".new");
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = target + QStringLiteral(".new%1").arg(i);
    return candidate;
}

void replaceFile(const QString &written, const QString &target)
{
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
        throw VitroError(tr2(QStringLiteral("Impossible de remplacer le fichier %1"),
                             QStringLiteral("Cannot replace the file %1"))
                             .arg(target));
}

} // namespace shell
