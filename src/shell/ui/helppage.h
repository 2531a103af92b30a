#pragma once
// The help page: six sheets of help text that the user may write on but
// that are never saved.
//
// Object names -> members:
//   _Aide                    -> the page itself
//   PageControl2             -> m_sheets
//   RichEdit_0 .. RichEdit_5 -> m_texts (TabSheet1 .. TabSheet6 hold them)

#include "shell/pagekit/framepage.h"
#include <QStringList>
#include <QWidget>

#include <array>

class BaseSession;
class PageFrame;
class QTabWidget;
class QTextEdit;

class HelpPage : public FramePage
{
    Q_OBJECT
public:
    HelpPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);

    static constexpr int SheetCount = 6;

    // Loads the help files of the language into the sheets and titles their
    // tabs in it; returns the paths of the files that could not be read, so
    // that the caller reports them once the rest of its work is done.
    QStringList loadHelpFiles(const QString &folder, bool french);
    // The first sheet comes to the front, its tab marked.
    void onShown() override;

private:
    QTabWidget *m_sheets = nullptr;
    std::array<QTextEdit *, SheetCount> m_texts{};
};
