#pragma once
// The fixed texts of the interface in French and in English: one table of
// window, control, property and the two texts, applied as a whole when the
// language is set. Texts a command builds when it runs are not here.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace langtexts {

enum class Window { Main, Print };
enum class Property { Caption, Hint };

struct Row {
    Window window;
    QString control;
    Property property;
    QString french;
    QString english;
    QString text(bool french) const { return french ? this->french : english; }
};

// Every row of the two sets, one per control and property.
const std::vector<Row> &rows();
// The captions of the six help pages' tabs, applied after the pages load.
const std::vector<Row> &helpTabRows();

// The control texts are French only for the stored setting "F" exactly.
bool frenchTexts(const QString &languageSetting);

// "HelpTab<k>.rtf" or "HelpTab<k>_Eng.rtf".
QString helpFileName(int page, bool french);

// Finds a control of a window by its name, nullptr when there is none.
using Finder = std::function<QWidget *(Window, const QString &)>;

// Writes one set: the caption or text, or the hint, of every row.
void applyRows(const std::vector<Row> &rows, bool french, const Finder &find);

// The caption of a control as the sets mean it: a tab sheet's tab text, a
// label's, button's or edit box's text.
void setCaption(QWidget *w, const QString &text);
QString caption(const QWidget *w);

} // namespace langtexts

class QTextEdit;

namespace langtexts {

// Replaces a help page's content by a file: rich text, or plain text in the
// Windows code page when the file is not rich text. False, leaving the page
// as it was, when the file cannot be read.
bool loadHelpPage(QTextEdit *page, const QString &path);

} // namespace langtexts
