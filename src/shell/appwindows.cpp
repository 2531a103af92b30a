/*
 * Builds the main form with its six child windows parented to it; start creates the form's
 * content, then shows it.
 */
#include "shell/appwindows.h"

#include "shell/interface.h"

namespace shell {

AppWindows::InterfaceFont::InterfaceFont()
{
    useInterfaceFont();
}

AppWindows::AppWindows()
    : form4(&form), form5(&form), form6(&form), form8(&form), form9(&form), form10(&form)
{
}

void AppWindows::create()
{
    form.runCommand([this] { form.FormCreate(); });
}

void AppWindows::start()
{
    create();
    form.show();
}

} // namespace shell
