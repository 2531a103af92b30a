#include "bases/ui/captioneditor.h"

#include "shell/appstate.h"
#include "bases/fields.h"
#include "platform/settingsstore.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/widgets.h"

#include <QHeaderView>

namespace {

// A cell of the grid; the fixed ones (row 0, columns 0 and 1) are lime and
// cannot be edited.
void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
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
    return item ? item->text() : QString();
}

} // namespace

CaptionEditor::CaptionEditor(TForm1 &form, QWidget *page)
    : QObject(page), m_form(form), m_page(page)
{
}

void CaptionEditor::build()
{
    TForm1 &f = m_form;
    BitBtn27 = ui::button(m_page, QStringLiteral("BitBtn27"), QRect(25, 132, 161, 25), QStringLiteral(" Choix des libellés"));
    SG1 = ui::stringGrid(m_page, QStringLiteral("SG1"), QRect(228, 81, 325, 125), 3, 25);
    // The length column takes six pixels of the number column, for "LONGUEUR".
    SG1->setColumnWidth(0, 58);
    SG1->setColumnWidth(1, 70);
    SG1->setColumnWidth(2, 171);
    SG1->verticalHeader()->setDefaultSectionSize(16);
    // Out of the tab order, but a click still gives it the keys to edit.
    SG1->setFocusPolicy(Qt::ClickFocus);
    SG1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    SG1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    SG1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SG1->setTextElideMode(Qt::ElideNone);
    SG1->setVisible(false);
    Label143 = ui::label(m_page, QStringLiteral("Label143"), QRect(574, 98, 141, 14), QStringLiteral("Nom de cette base"));
    Label143->setVisible(false);
    Edit54 = ui::edit(m_page, QStringLiteral("Edit54"), QRect(574, 116, 141, 21));
    Edit54->setVisible(false);
    BitBtn28 = ui::button(m_page, QStringLiteral("BitBtn28"), QRect(640, 155, 75, 25), QStringLiteral("Enregistrer"));
    ui::setBoldTextColor(BitBtn28, Qt::red);
    BitBtn28->setFocusPolicy(Qt::NoFocus);
    BitBtn29 = ui::button(m_page, QStringLiteral("BitBtn29"), QRect(640, 179, 75, 25), QStringLiteral("Abandonner"));
    BitBtn29->setFocusPolicy(Qt::NoFocus);
    BitBtn29->setVisible(false);
    ui::onClick(m_form, BitBtn27, this, &CaptionEditor::BitBtn27Click);
    ui::onClick(m_form, BitBtn28, this, &CaptionEditor::BitBtn28Click);
    ui::onClick(m_form, BitBtn29, this, &CaptionEditor::BitBtn29Click);
    // What the user types names the base at once (an emptying's or an
    // import's warning says it), though it is stored only by the save.
    connect(Edit54, &QLineEdit::textChanged, &app().session(), &BaseSession::typeName);
}

void CaptionEditor::setBaseName(const QString &name)
{
    Edit54->setText(name);
}

void CaptionEditor::clearCaptions()
{
    for (int row = 1; row <= fields::SlotCount; ++row)
        if (QTableWidgetItem *item = SG1->item(row, 2))
            item->setText(QString());
}

void CaptionEditor::showEditor(bool open)
{
    BitBtn27->setVisible(!open);
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn28, BitBtn29, Label143, Edit54, SG1})
        w->setVisible(open);
}

void CaptionEditor::BitBtn27Click()
{
    const bool french = app().shell().LanguageSetting == QLatin1String("F");
    const QStringList header = french ? QStringList{QStringLiteral("CHAMP"), QStringLiteral("LONGUEUR"), QStringLiteral("LIBELLÉ")}
                                      : QStringList{QStringLiteral("FIELD"), QStringLiteral("LENGTH"), QStringLiteral("LABEL")};
    for (int c = 0; c < header.size(); ++c)
        setCell(SG1, 0, c, header[c]);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        setCell(SG1, s, 0, QString::number(s));
        setCell(SG1, s, 1, QString::fromUtf8(french ? slot.lengthFr : slot.lengthEn));
        // The live captions, not the stored ones.
        setCell(SG1, s, 2, app().session().caption(s));
    }
    // The name box keeps what the last base opening or the user put there.
    showEditor(true);
}

void CaptionEditor::BitBtn28Click()
{
    // The grid holds nothing to save until the editor has been opened.
    if (SG1->isHidden())
        return;
    ui::commitOpenEditor(SG1);
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << cellText(SG1, s, 2);
    app().session().saveCaptions(captions, Edit54->text());
    showEditor(false);
}

QList<QWidget *> CaptionEditor::baseCommands() const
{
    return {BitBtn27, BitBtn28};
}

void CaptionEditor::BitBtn29Click()
{
    showEditor(false);
}
