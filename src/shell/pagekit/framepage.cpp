/*
 * By default, writes the main window's rows for the controls inside this page.
 */
#include "shell/pagekit/framepage.h"

#include "shell/pagekit/controltexts.h"

void FramePage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}
