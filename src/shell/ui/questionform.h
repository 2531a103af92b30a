#pragma once
// The shared question asked before a command writes a file over an existing
// one. The callers fill its lines and button captions each time.

#include "platform/overwrite.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;

// The last one made asks the overwrite questions of overwrite::ask
// while it lives.
class QuestionForm : public QDialog, public overwrite::Asker
{
    Q_OBJECT
public:
    explicit QuestionForm(QWidget *parent = nullptr);
    ~QuestionForm() override;

    // Shows the question's lines and captions and waits for an answer.
    void ask(const overwrite::Question &question) override;

    QLabel *Label01;
    QLabel *Label02;
    QLabel *Label03;
    QLabel *Label04;
    QLabel *Label05;
    QPushButton *BitBtn01;
    QPushButton *BitBtn02;
    QLabel *Image_1;

    // The result a button closes the window with; a button never given one
    // leaves it open.
    void setModalResult(QPushButton *button, int result);

    void BitBtn02Click();

    // Closing the window other than by the overwrite button is a cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buttonClicked(QPushButton *button);
    QHash<QPushButton *, int> m_results;
};
