// The abort commands of the exchange page, and the wiring of its buttons.

#include "exchange/exchangestate.h"
#include "exchange/exchangewiring.h"
#include "shell/mainwindow.h"

#include <QPushButton>

void TForm1::BitBtn18Click()
{
    exchange::ExportAbortRequested = true;
}

void TForm1::BitBtn23Click()
{
    exchange::ImportAbortRequested = true;
}

namespace exchange {

void wireAbortButtons(TForm1 &form)
{
    // The abort buttons act while their command runs, from inside its
    // progress step: they are not commands of their own, which would be
    // refused while another runs.
    for (const char *name : {"BitBtn18", "BitBtn64"})
        QObject::connect(form.ctl<QPushButton>(QLatin1String(name)), &QPushButton::clicked, &form,
                         [&form] { form.BitBtn18Click(); });
    for (const char *name : {"BitBtn23", "BitBtn65", "BitBtn68"})
        QObject::connect(form.ctl<QPushButton>(QLatin1String(name)), &QPushButton::clicked, &form,
                         [&form] { form.BitBtn23Click(); });
}

} // namespace exchange
