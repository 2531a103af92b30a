#include "bases/ui/captioneditor.h"

#include "shell/appstate.h"
#include "bases/fields.h"
#include "platform/settingsstore.h"
#include "bases/basesession.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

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

CaptionEditor::CaptionEditor(BaseSession &session, PageFrame &frame, QWidget *page)
    : QObject(page), m_session(session), m_frame(frame), m_page(page)
{
    connect(&session, &BaseSession::nameChanged, this, &CaptionEditor::setBaseName);
    // An emptied base has no captions left to edit.
    connect(&session, &BaseSession::emptied, this, [this] {
        setBaseName(m_session.name());
        clearCaptions();
        onCancel();
    });
}

void CaptionEditor::build()
{
    m_open = ui::button(m_page, QStringLiteral("BitBtn27"), QRect(25, 132, 161, 25), QStringLiteral(" Choix des libellés"));
    m_grid = ui::stringGrid(m_page, QStringLiteral("SG1"), QRect(228, 81, 325, 125), 3, 25);
    // The length column takes six pixels of the number column, for "LONGUEUR".
    m_grid->setColumnWidth(0, 58);
    m_grid->setColumnWidth(1, 70);
    m_grid->setColumnWidth(2, 171);
    m_grid->verticalHeader()->setDefaultSectionSize(16);
    // Out of the tab order, but a click still gives it the keys to edit.
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setTextElideMode(Qt::ElideNone);
    m_grid->setVisible(false);
    m_nameTitle = ui::label(m_page, QStringLiteral("Label143"), QRect(574, 98, 141, 14), QStringLiteral("Nom de cette base"));
    m_nameTitle->setVisible(false);
    m_name = ui::edit(m_page, QStringLiteral("Edit54"), QRect(574, 116, 141, 21));
    m_name->setVisible(false);
    m_save = ui::button(m_page, QStringLiteral("BitBtn28"), QRect(640, 155, 75, 25), QStringLiteral("Enregistrer"));
    ui::setBoldTextColor(m_save, Qt::red);
    m_save->setFocusPolicy(Qt::NoFocus);
    m_cancel = ui::button(m_page, QStringLiteral("BitBtn29"), QRect(640, 179, 75, 25), QStringLiteral("Abandonner"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setVisible(false);
    ui::onClick(m_frame, m_open, this, &CaptionEditor::onOpen);
    ui::onClick(m_frame, m_save, this, &CaptionEditor::onSave);
    ui::onClick(m_frame, m_cancel, this, &CaptionEditor::onCancel);
    // What the user types names the base at once (an emptying's or an
    // import's warning says it), though it is stored only by the save.
    connect(m_name, &QLineEdit::textChanged, &m_session, &BaseSession::typeName);
}

void CaptionEditor::setBaseName(const QString &name)
{
    m_name->setText(name);
}

void CaptionEditor::clearCaptions()
{
    for (int row = 1; row <= fields::SlotCount; ++row)
        if (QTableWidgetItem *item = m_grid->item(row, 2))
            item->setText(QString());
}

void CaptionEditor::showEditor(bool open)
{
    m_open->setVisible(!open);
    for (QWidget *w : std::initializer_list<QWidget *>{m_save, m_cancel, m_nameTitle, m_name, m_grid})
        w->setVisible(open);
}

void CaptionEditor::onOpen()
{
    const bool french = m_frame.state().shell().LanguageSetting == QLatin1String("F");
    const QStringList header = french ? QStringList{QStringLiteral("CHAMP"), QStringLiteral("LONGUEUR"), QStringLiteral("LIBELLÉ")}
                                      : QStringList{QStringLiteral("FIELD"), QStringLiteral("LENGTH"), QStringLiteral("LABEL")};
    for (int c = 0; c < header.size(); ++c)
        setCell(m_grid, 0, c, header[c]);
    for (int s = 1; s <= fields::SlotCount; ++s) {
        const fields::Slot &slot = fields::slot(s);
        setCell(m_grid, s, 0, QString::number(s));
        setCell(m_grid, s, 1, QString::fromUtf8(french ? slot.lengthFr : slot.lengthEn));
        // The live captions, not the stored ones.
        setCell(m_grid, s, 2, m_session.caption(s));
    }
    // The name box keeps what the last base opening or the user put there.
    showEditor(true);
}

void CaptionEditor::onSave()
{
    // The grid holds nothing to save until the editor has been opened.
    if (m_grid->isHidden())
        return;
    ui::commitOpenEditor(m_grid);
    QStringList captions;
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << cellText(m_grid, s, 2);
    m_session.saveCaptions(captions, m_name->text());
    showEditor(false);
}

QList<QWidget *> CaptionEditor::baseCommands() const
{
    return {m_open, m_save};
}

void CaptionEditor::onCancel()
{
    showEditor(false);
}
