// The captions and hints of the Modification and Création pages in the
// interface language.

#include "bases/fields.h"
#include "card/editingwiring.h"
#include "shell/mainwindow.h"
#include "shell/widgets.h"

#include <QAbstractButton>
#include <QTabWidget>

namespace card {

// Sets the tab titles, button captions and hints of both editing pages in one language. pick
// chooses the French or English text, and each control is looked up by its object name on the
// form.
void applyEditingTexts(TForm1 &form, bool french)
{
    auto pick = [french](const char *fr, const char *en) { return QString::fromUtf8(french ? fr : en); };
    auto caption = [&form](const char *name, const QString &text) {
        form.ctl<QAbstractButton>(QLatin1String(name))->setText(text);
    };
    auto hint = [&form](const char *name, const QString &text) { ui::setHint(form.control(QLatin1String(name)), text); };

    QTabWidget *tabs = form.pageControl1();
    // The Modification tab has the same title in both languages; only the Création tab's accent
    // differs.
    tabs->setTabText(tabs->indexOf(form.control(QStringLiteral("_Modification"))), QStringLiteral("Modification"));
    tabs->setTabText(tabs->indexOf(form.control(QStringLiteral("_Creation"))), pick("Création", "Creation"));

    caption("BitBtn8", pick("Validation modif.", "Validate modif."));
    hint("BitBtn8", pick("Sauvegarde les modifications faites sur la fiche selectionnée", "Save modifications made"));
    caption("BitBtn9", pick("Annulation modif.", "Cancel modif."));
    hint("BitBtn9", pick("Remet la fiche dans son êtat initial", "Restore original card"));
    caption("BitBtn10", pick("Suppression fiche", "Destroy card"));
    hint("BitBtn10", pick("Supprime la fiche selectionnée", "Suppress the selected card"));
    caption("BitBtn13", pick("Effacer", "Erase"));
    hint("BitBtn13", pick("Efface les zones ci-dessus (Ne modifie pas la base)", "Erase above boxes (Do not modify database)"));
    caption("BitBtn43", pick("Dupliquer", "Duplicate"));
    hint("BitBtn43", pick("Duplique les valeurs contenues dans la fiche actuellement selectionnée",
                          "Duplicates values from the currently selected record-card"));
    caption("BitBtn15", pick("Abandon création", "Cancel creation"));
    hint("BitBtn15", pick("Abandonne la création sans modifier la base", "Leave creation without modifying the database"));
    caption("BitBtn14", pick("Valider création", "Validate creation"));
    hint("BitBtn14", pick("Ecrit dans la base cette nouvelle fiche", "Write this new card in the database"));

    // The four picture buttons share one hint, and the two attached-file buttons share another.
    for (const char *name : {"BitBtn6", "BitBtn7", "BitBtn11", "BitBtn12"})
        hint(name, pick("Cliquez ici pour choisir un fichier Jpg ou Bmp", "Click here to choose a Jpg or Bmp file"));
    for (const char *name : {"BitBtn26", "BitBtn31"})
        hint(name, pick("Cliquez ici pour choisir un fichier (exe, zip, html, bmp, jpg...)",
                        "Click here to choose a file (exe, zip, html, bmp, jpg...)"));

    const QString chars150 = pick("150 caractères maximum", "150 characters maximum");
    const QString chars200 = pick("200 caractères maximum", "200 characters maximum");
    const QString numeric = pick("Valeur numèrique seulement", "Numerical values only");
    // Each slot but 24 gets the same hint on its Modification and Création input. Slot 20 gets the
    // numeric hint, slots 21 and up get 200 characters, and the rest get 150.
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == 24)
            continue;
        const QString text = s.number == 20 ? numeric : s.number >= 21 ? chars200 : chars150;
        hint(s.modifInput, text);
        hint(s.createInput, text);
    }
}

} // namespace card
