// The shell's handlers on the main window's frame: colours, hints, the
// management page's show handler, and closing.

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QLabel>
#include <QStatusBar>

void TForm1::ApplyColors()
{
    // Colours are kept as 0x00BBGGRR values, hence fromBgr before use.
    ui::setBackground(this, ui::fromBgr(shell::WindowColor));
    for (const fields::Slot &s : fields::SlotOrder) {
        const QColor c = ui::fromBgr(shell::LabelColors[s.number]);
        // A slot may lack some of its four labels; an empty name skips that one.
        for (const char *name : {s.masterLabel, s.modifLabel, s.createLabel, s.searchLabel})
            if (*name)
                ui::setTextColor(control(QLatin1String(name)), c);
    }
}

void TForm1::ShowApplicationHint(const QString &hint)
{
    const QString text = ui::longHint(hint);
    // The status bar always gets the hint; the line above the base buttons shows it only while the
    // pointer is over a base button, and is cleared otherwise.
    ctl<QLabel>(QStringLiteral("Label117"))->setText(shell::HintOverBaseButton ? text : QString());
    ctl<QStatusBar>(QStringLiteral("StatusBar1"))->showMessage(text);
}

void TForm1::BitBtn33_39MouseMove()
{
    // Cleared again by FormMouseMove once the pointer is over the bare form.
    shell::HintOverBaseButton = true;
}

void TForm1::FormMouseMove()
{
    shell::HintOverBaseButton = false;
}

void TForm1::_GestionShow()
{
}

void TForm1::FormCloseQuery()
{
}

void TForm1::FormClose()
{
    DM->closeBaseDatasets();
}
