#pragma once
// The question asked before a command writes a file over an existing one,
// and the writing of the new file beside the old one.

#include <QString>

namespace overwrite {

// The texts of one overwrite question, in the caller's language.
struct Question {
    QString fileKind;      // first line: which kind of file
    QString path;          // second line: the file's full path
    QString existsLine;    // third line: that it exists already
    QString question;      // the question whether to go on
    QString overwriteText; // caption of the overwrite button
    QString cancelText;    // caption of the cancel button
    QString title;         // window title; empty keeps the last one given
};

// The question's usual texts, in the language of the messages, for a file
// of one kind ("Le fichier Zip :" / "The Zip file :"), titled "Vitrorama".
Question question(const QString &fileKindFr, const QString &fileKindEn, const QString &path);

// The cancel flags of the two commands that ask: saving an .sql file and
// writing a zip archive. Each is cleared before its own question and read
// after it; the asker's cancel button sets both.
struct CancelFlags {
    bool sql = false;
    bool zip = false;
};
CancelFlags &cancelFlags();
// What the asker's cancel button does.
void cancel();

// The window that asks an overwrite question: its cancel button calls
// cancel().
class Asker
{
public:
    virtual ~Asker() = default;
    virtual void ask(const Question &question) = 0;
};
// Puts an asker in (not owned); nullptr takes it out.
void installAsker(Asker *asker);
Asker *asker();

// Asks through the asker whether to overwrite question.path. cancelFlag is
// the caller's own cancel flag (one of cancelFlags()): it is cleared before
// asking and read after.
// Returns true at once when the file does not exist, and otherwise true only
// when the user chose to overwrite. Throws VitroError when there is no asker.
//
// A caller that gets true must not remove the old file first: it writes the
// new file beside it (newFileBeside) and then puts it in place with
// replaceFile, so a failed write leaves the old file whole.
bool ask(const Question &question, bool &cancelFlag);

// A free path in the folder of target for writing its replacement.
QString newFileBeside(const QString &target);

// Puts the fully written file in place of target in one step (the old file,
// if any, is replaced, never removed beforehand). Throws VitroError when the
// file cannot be put in place; the written file is then left where it is.
void replaceFile(const QString &written, const QString &target);

} // namespace overwrite
