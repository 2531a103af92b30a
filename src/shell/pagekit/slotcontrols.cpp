/*
 * Maps each user field slot to the object names of the controls that show it on every page, in one
 * fixed table. Row n - 1 belongs to slot n. The rows follow slot order, not the numbers in the
 * names: slot 5's caption, for example, is Label122. Pages find their per-field controls by these
 * names, so renaming a control means renaming it here as well.
 */
#include "shell/pagekit/slotcontrols.h"

#include <array>

namespace ui {

namespace {

// In slot order.
const std::array<SlotControls, fields::SlotCount> Controls = {{
    {"Label1", "Label49", "Label68", "Label10", "DBText1", "DBEdit1", "Edit17", "Edit1", "Edit56"},
    {"Label2", "Label50", "Label69", "Label11", "DBText2", "ComboBox10", "ComboBox12", "Edit2", "Edit57"},
    {"Label3", "Label51", "Label70", "Label12", "DBText3", "ComboBox3", "ComboBox2", "Edit3", "Edit58"},
    {"Label4", "Label52", "Label71", "Label13", "DBText4", "ComboBox14", "ComboBox26", "Edit4", "Edit59"},
    {"Label122", "Label126", "Label130", "Label132", "DBText23", "ComboBox23", "ComboBox35", "Edit51", "Edit60"},
    {"Label36", "Label64", "Label83", "Label94", "DBText16", "ComboBox24", "ComboBox36", "Edit42", "Edit61"},
    {"Label5", "Label53", "Label72", "Label14", "DBText5", "ComboBox25", "ComboBox37", "Edit5", "Edit62"},
    {"Label8", "Label56", "Label75", "Label17", "DBText8", "ComboBox5", "ComboBox4", "Edit8", "Edit63"},
    {"Label30", "Label58", "Label77", "Label40", "DBText10", "ComboBox15", "ComboBox27", "Edit11", "Edit64"},
    {"Label31", "Label59", "Label78", "Label41", "DBText11", "ComboBox7", "ComboBox6", "Edit12", "Edit65"},
    {"Label32", "Label60", "Label79", "Label42", "DBText12", "ComboBox9", "ComboBox8", "Edit13", "Edit66"},
    {"Label33", "Label61", "Label80", "Label88", "DBText13", "ComboBox16", "ComboBox28", "Edit36", "Edit67"},
    {"Label34", "Label62", "Label81", "Label89", "DBText14", "ComboBox17", "ComboBox29", "Edit37", "Edit68"},
    {"Label35", "Label63", "Label82", "Label43", "DBText15", "ComboBox18", "ComboBox30", "Edit14", "Edit69"},
    {"Label37", "Label65", "Label84", "Label91", "DBText17", "ComboBox11", "ComboBox13", "Edit39", "Edit70"},
    {"Label38", "Label66", "Label85", "Label92", "DBText18", "ComboBox19", "ComboBox31", "Edit40", "Edit71"},
    {"Label39", "Label67", "Label86", "Label93", "DBText19", "ComboBox20", "ComboBox32", "Edit41", "Edit72"},
    {"Label119", "Label123", "Label127", "Label29", "DBText20", "ComboBox21", "ComboBox33", "Edit49", "Edit73"},
    {"Label120", "Label124", "Label128", "Label131", "DBText21", "ComboBox22", "ComboBox34", "Edit50", "Edit74"},
    {"Label9", "Label57", "Label76", "Label18", "DBText9", "DBEdit7", "Edit25", "Edit9", "Edit75"},
    {"Label6", "Label54", "Label73", "Label15", "DBText6", "Edit15", "Edit22", "Edit6", "Edit76"},
    {"Label7", "Label55", "Label74", "Label16", "DBText7", "Edit16", "Edit23", "Edit7", "Edit77"},
    {"Label121", "Label125", "Label129", "Label133", "DBText22", "Edit53", "Edit27", "Edit52", "Edit78"},
    {"Label90", "", "", "", "DBMemo1", "DBMemo2", "Memo1", "Edit38", "Edit79"},
}};

} // namespace

// Returns a reference into a static table, which stays valid for the whole run. The Note's row
// holds empty strings for its Modification, creation and search labels, and a lookup by those
// names finds no control.
const SlotControls &slotControls(int slot)
{
    // Slots are 1-based. The check runs only in debug builds, so callers must keep slot within
    // 1..fields::SlotCount.
    Q_ASSERT(slot >= 1 && slot <= fields::SlotCount);
    // For example, slot 24 gives Controls[23], the Note's row, whose card control is DBMemo1.
    return Controls[size_t(slot - 1)];
}

} // namespace ui
