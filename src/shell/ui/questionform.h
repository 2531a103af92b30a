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
//
// Object names -> members:
//   Label01, Label02, Label03, Label05 -> m_fileKind, m_path, m_existsLine, m_question
//   Label04  -> m_spareLine (designed, never shown)
//   BitBtn01, BitBtn02 -> m_overwrite, m_cancel
//   Image_1  -> m_warningPicture
class QuestionForm : public QDialog, public overwrite::Asker
{
    Q_OBJECT
public:
    explicit QuestionForm(QWidget *parent = nullptr);
    ~QuestionForm() override;

    // Shows the question's lines and captions and waits for an answer.
    void ask(const overwrite::Question &question) override;

    // The result a button closes the window with; a button never given one
    // leaves it open.
    void setModalResult(QPushButton *button, int result);

    // The cancel button and the window's close: the command that asked
    // stops without writing.
    void onCancel();

    // Closing the window other than by the overwrite button is a cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buttonClicked(QPushButton *button);
    QHash<QPushButton *, int> m_results;
    QLabel *m_fileKind = nullptr;
    QLabel *m_path = nullptr;
    QLabel *m_existsLine = nullptr;
    QLabel *m_spareLine = nullptr;
    QLabel *m_question = nullptr;
    QPushButton *m_overwrite = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_warningPicture = nullptr;
};
