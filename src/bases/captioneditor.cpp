// The caption editor of the settings page: the 24 captions and the name of
// the open base.

#include "bases/baseswitch.h"
#include "bases/basestate.h"
#include "bases/captions.h"
#include "bases/fields.h"
#include "platform/settingsstore.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QLineEdit>
#include <QTableWidget>

namespace {

QString captionValueName(int n, int slot)
{
    // Base 2, slot 5 gives "2L05".
    return QStringLiteral("%1L%2").arg(n).arg(fields::twoDigits(slot));
}

} // namespace

namespace bases {

QStringList readBaseCaptions(const settings::AppPathsKey &key, int n)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        // Each read passes through the shared LabelTextBuffer, so the buffer holds the 24th
        // caption afterwards.
        LabelTextBuffer = key.readString(captionValueName(n, s));
        captions << LabelTextBuffer;
    }
    return captions;
}

QStringList importedCaptions(const QStringList &source)
{
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        // A width of 0 or less falls back to CaptionWidth.
        const int width = fields::TableOrder[fields::slot(s).tableIndex].width;
        QString caption = source.value(s - 1).left(width > 0 ? width : CaptionWidth);
        // left counts UTF-16 units and can split a surrogate pair. With width 3, "ab" followed by
        // an emoji keeps a lone high surrogate, which is dropped here, leaving "ab".
        if (!caption.isEmpty() && caption.back().isHighSurrogate())
            caption.chop(1);
        captions << caption;
    }
    return captions;
}

void writeBaseCaptions(settings::AppPathsKey &key, int n, const QStringList &captions, const QString &name)
{
    // One write of the file: the captions never go half old, half new.
    QList<QPair<QString, QString>> values;
    for (int s = 1; s <= fields::SlotCount; ++s)
        values.append({captionValueName(n, s), captions.value(s - 1)});
    values.append({QStringLiteral("NameBase%1").arg(n), name});
    key.writeStrings(values);
}

} // namespace bases

namespace {

const char *const EditorControls[] = {"BitBtn28", "BitBtn29", "Label143", "Edit54", "SG1"};

void showEditor(TForm1 &form, bool open)
{
    // The open button hides while the editor's controls show, and the other way round.
    form.control(QStringLiteral("BitBtn27"))->setVisible(!open);
    for (const char *name : EditorControls)
        form.control(QLatin1String(name))->setVisible(open);
}

// A cell of the grid; the fixed ones (row 0, columns 0 and 1) are lime and
// cannot be edited.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    // A cell that was never set has no item yet, so one is made and handed to the grid.
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    // The flags are set both ways, since a reused item may carry either state.
    if (row == 0 || column < 2) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setBackground(QColor(0x00, 0xFF, 0x00));
    } else {
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A cell with no item reads as empty.
    return item ? item->text() : QString();
}

} // namespace

void TForm1::BitBtn27Click()
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG1"));
    // Only "F" gives the French headings and lengths; any other setting gives English.
    const bool french = shell::LanguageSetting == QLatin1String("F");
    const QStringList header = french ? QStringList{QStringLiteral("CHAMP"), QStringLiteral("LONGUEUR"), QStringLiteral("LIBELLÉ")}
                                      : QStringList{QStringLiteral("FIELD"), QStringLiteral("LENGTH"), QStringLiteral("LABEL")};
    for (int c = 0; c < header.size(); ++c)
        setCell(grid, 0, c, header[c]);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        // Rows 1 to 24 hold the slots; row 0 holds the headings.
        setCell(grid, s, 0, QString::number(s));
        setCell(grid, s, 1, QString::fromUtf8(french ? slot.lengthFr : slot.lengthEn));
        // The live captions, not the stored ones.
        setCell(grid, s, 2, masterCaption(s));
    }
    // The name box keeps what the last base opening or the user put there.
    showEditor(*this, true);
}

void TForm1::BitBtn28Click()
{
    auto *grid = ctl<QTableWidget>(QStringLiteral("SG1"));
    // The grid holds nothing to save until the editor has been opened.
    if (grid->isHidden())
        return;
    ui::commitOpenEditor(grid);
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << cellText(grid, s, 2);
    const QString name = ctl<QLineEdit>(QStringLiteral("Edit54"))->text();
    // The captions go to the base now open. An unknown number shows the error with code 36 and
    // stores nothing, yet the labels, title and private fields below still take the grid's values.
    const int n = bases::CurrentBase;
    {
        // The key lives only across the write.
        settings::AppPathsKey key;
        if (bases::BaseNumberSwitch(n, 36)) {
            bases::writeBaseCaptions(key, n, captions, name);
            bases::BaseName[n] = name;
            // Base n's own button gets the name as its hint; for example, base 3 gives BitBtn35.
            control(QStringLiteral("BitBtn%1").arg(32 + n))->setProperty("hint", bases::BaseName[n]);
        }
    }
    ApplyFieldLabels(captions, false);
    setWindowTitle(name);
    UpdatePrivateFields();
    showEditor(*this, false);
}

void TForm1::BitBtn29Click()
{
    // Cancel hides the editor without saving; the grid keeps its text until the next opening fills
    // it again.
    showEditor(*this, false);
}
