#pragma once
// The question asked before a command writes a file over an existing one,
// and the writing of the new file beside the old one.

#include <QString>

namespace shell {

// The texts of one overwrite question, in the caller's language.
struct OverwriteQuestion {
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
OverwriteQuestion overwriteQuestion(const QString &fileKindFr, const QString &fileKindEn, const QString &path);

// The window that asks an overwrite question: its cancel button sets the
// callers' cancel flags (SqlOverwriteCancelled and ZipOverwriteCancelled).
class OverwriteAsker
{
public:
    virtual ~OverwriteAsker() = default;
    virtual void ask(const OverwriteQuestion &question) = 0;
};
// Puts an asker in (not owned); nullptr takes it out.
void installOverwriteAsker(OverwriteAsker *asker);
OverwriteAsker *overwriteAsker();

// Asks through the asker whether to overwrite question.path. cancelFlag is
// the caller's own cancel flag (SqlOverwriteCancelled or
// ZipOverwriteCancelled): it is cleared before asking and read after.
// Returns true at once when the file does not exist, and otherwise true only
// when the user chose to overwrite. Throws VitroError when there is no asker.
//
// A caller that gets true must not remove the old file first: it writes the
// new file beside it (newFileBeside) and then puts it in place with
// replaceFile, so a failed write leaves the old file whole.
bool askOverwrite(const OverwriteQuestion &question, bool &cancelFlag);

// A free path in the folder of target for writing its replacement.
QString newFileBeside(const QString &target);

// Puts the fully written file in place of target in one step (the old file,
// if any, is replaced, never removed beforehand). Throws VitroError when the
// file cannot be put in place; the written file is then left where it is.
void replaceFile(const QString &written, const QString &target);

} // namespace shell
