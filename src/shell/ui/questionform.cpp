/*
 * Builds the overwrite question dialog at its designed fixed places and registers it as the asker
 * that overwrite questions go through. ask fills four of its labels, the two button captions and
 * possibly the title from the question, then shows the dialog modally through the prompts service.
 * The buttons close it through a table of results kept per button. Every way out other than the
 * overwrite button also calls overwrite::cancel, and Escape is swallowed so it closes nothing.
 */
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
    // The label shows its object name until ask sets its text; adjustSize fits the label to
    // whatever text it holds.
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
    // Drawn on a transparent 36 x 36 pixmap, the same size as the label that shows it.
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
    m_fileKind = boldLabel(this, QStringLiteral("Label01"), 129, 18);
    m_path = boldLabel(this, QStringLiteral("Label02"), 129, 39);
    m_existsLine = boldLabel(this, QStringLiteral("Label03"), 129, 60);
    m_spareLine = boldLabel(this, QStringLiteral("Label04"), 129, 84);
    m_spareLine->setVisible(false);
    m_question = boldLabel(this, QStringLiteral("Label05"), 129, 108);
    m_overwrite = new QPushButton(QStringLiteral("BitBtn01"), this);
    m_overwrite->setObjectName(QStringLiteral("BitBtn01"));
    m_overwrite->setGeometry(174, 147, 97, 25);
    m_cancel = new QPushButton(QStringLiteral("BitBtn02"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn02"));
    m_cancel->setGeometry(294, 147, 88, 25);
    setTabOrder(m_overwrite, m_cancel);
    m_warningPicture = new QLabel(this);
    m_warningPicture->setObjectName(QStringLiteral("Image_1"));
    m_warningPicture->setGeometry(39, 54, 36, 36);
    m_warningPicture->setPixmap(warningPicture());
    connect(m_overwrite, &QPushButton::clicked, this, [this] { buttonClicked(m_overwrite); });
    // The cancel button cancels the command first and then closes through its result.
    // buttonClicked calls QDialog::reject directly, so the overridden reject, and with it
    // onCancel, does not run a second time.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        onCancel();
        buttonClicked(m_cancel);
    });
    // The newest form replaces any asker registered earlier.
    overwrite::installAsker(this);
}

QuestionForm::~QuestionForm()
{
    // The asker is cleared only if it is still this form, so a form made later keeps its
    // registration when this one is destroyed.
    if (overwrite::asker() == this)
        overwrite::installAsker(nullptr);
}

void QuestionForm::ask(const overwrite::Question &q)
{
    // The results are set again on each ask, before the dialog shows.
    setModalResult(m_overwrite, QDialog::Accepted);
    setModalResult(m_cancel, QDialog::Rejected);
    const std::pair<QLabel *, QString> lines[] = {
        {m_fileKind, q.fileKind}, {m_path, q.path}, {m_existsLine, q.existsLine}, {m_question, q.question}};
    for (const auto &[label, text] : lines) {
        label->setText(text);
        label->adjustSize();
    }
    m_overwrite->setText(q.overwriteText);
    m_cancel->setText(q.cancelText);
    // An empty title leaves whichever title the window had last.
    if (!q.title.isEmpty())
        setWindowTitle(q.title);
    m_overwrite->setFocus();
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
    // Any result other than Accepted closes the dialog as a rejection.
    if (*it == QDialog::Accepted)
        accept();
    else
        QDialog::reject();
}

void QuestionForm::onCancel()
{
    overwrite::cancel();
}

void QuestionForm::reject()
{
    // Reached when the window is closed other than through its buttons; the command is cancelled
    // before the dialog closes.
    onCancel();
    QDialog::reject();
}

void QuestionForm::keyPressEvent(QKeyEvent *event)
{
    // Neither button cancels: Escape does nothing here.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps QDialog from turning Escape into reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
