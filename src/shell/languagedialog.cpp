/*
 * Keeps Form8 pointing at the latest dialog; its destructor clears Form8 only if it is still this
 * dialog.
 */
#include "shell/languagedialog.h"

TForm8 *Form8 = nullptr;

TForm8::TForm8(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Vitrorama"));
    Form8 = this;
}

TForm8::~TForm8()
{
    if (Form8 == this)
        Form8 = nullptr;
}
