#pragma once
// The help page: six sheets of help text that the user may write on but
// that are never saved.

#include <QStringList>
#include <QWidget>

#include <array>

class QTabWidget;
class QTextEdit;
class TForm1;

class HelpPage : public QWidget
{
    Q_OBJECT
public:
    // Builds the page's controls and registers them in the window's name
    // lookup.
    explicit HelpPage(TForm1 &form);

    static constexpr int SheetCount = 6;

    // Loads the help files of the language into the sheets and titles their
    // tabs in it; returns the paths of the files that could not be read, so
    // that the caller reports them once the rest of its work is done.
    QStringList loadHelpFiles(const QString &folder, bool french);
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void _AideShow();

private:
    TForm1 &m_form;
    QTabWidget *PageControl2 = nullptr;
    std::array<QTextEdit *, SheetCount> RichEdit{};
};
