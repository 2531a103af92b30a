#pragma once
// The fixed texts of the interface in French and in English: one table of
// window, control, property and the two texts, applied as a whole when the
// language is set. Texts a command builds when it runs are not here.

#include <QString>
#include <QStringList>
#include <vector>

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

} // namespace langtexts
