/*
 * Retitles the page's controls from the main window's text rows.
 */
#include "shell/ui/framepage.h"

#include "shell/ui/controltexts.h"

void FramePage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}
