#pragma once
// A page of the window. The frame makes every page of its page list the
// same way: it puts the page on its tab, writes the language's texts on it
// and tells it when its tab comes to the front or leaves it. A page asks
// nothing of the frame but through PageFrame.

#include <QWidget>

class FramePage : public QWidget
{
    Q_OBJECT
public:
    explicit FramePage(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

    // Writes the interface language's fixed texts on the page's controls:
    // by default the rows of the language table that name them.
    virtual void retranslate(bool french);
    // The page's tab came to the front; the page's tab left the front.
    // An error they throw is shown, and the page is shown all the same.
    virtual void onShown() {}
    virtual void onHidden() {}
};
