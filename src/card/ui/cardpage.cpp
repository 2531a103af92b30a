#include "bases/ui/basewindow.h"
#include "card/ui/cardpage.h"

#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/editinputs.h"
#include "card/fieldtooltips.h"
#include "card/openfiles.h"
#include "card/recordview.h"
#include "platform/prompts.h"
#include "reports/cardrange.h"
#include "shell/ui/controltexts.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/pageicons.h"
#include "shell/ui/slotcontrols.h"
#include "shell/ui/widgets.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

void bold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

void setPictureFlags(PictureChoice choice)
{
    app().setPictureFlags(choice == PictureChoice::Picture1, choice == PictureChoice::Picture2,
                          choice == PictureChoice::Schema);
}

} // namespace

CardPage::CardPage(TForm1 &form)
    : m_form(form)
{
}

void CardPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void CardPage::build()
{
    TForm1 &f = m_form;
    DBText25 = ui::label(this, QStringLiteral("DBText25"), QRect(24, 6, 80, 16));
    bold(DBText25);
    ui::setTextColor(DBText25, Qt::red);
    // The second-column buttons of the main list stand in the free margin
    // at the left of each line; the main list puts them there.
    int y = 28;
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == fields::SlotCount)
            break;
        m_captions[s.number - 1] = ui::label(this, QLatin1String(ui::slotControls(s.number).masterLabel), QRect(24, y, 110, 16),
                                             QString::fromUtf8(s.designCaption));
        QLabel *value = ui::label(this, QLatin1String(ui::slotControls(s.number).cardValue), QRect(138, y, 240, 16));
        m_values[s.number - 1] = value;
        if (s.number == 1)
            bold(value);
        if (s.number >= 21) {
            const char *open = s.number == 21 ? "BitBtn50" : s.number == 22 ? "BitBtn51" : "BitBtn25";
            QPushButton *b = ui::button(this, QLatin1String(open), QRect(382, y, 21, 16), QStringLiteral("..."));
            b->setCursor(Qt::PointingHandCursor);
            b->setVisible(false);
            (s.number == 21 ? BitBtn50 : s.number == 22 ? BitBtn51 : BitBtn25) = b;
        }
        y += 21;
    }
    // The Note has no caption line here: its value fills the rest of the card.
    DBMemo1 = ui::memo(this, QLatin1String(ui::slotControls(fields::SlotCount).cardValue),
                       QRect(4, y + 4, 400, 630 - y - 40), true);
    QPalette p = DBMemo1->palette();
    p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Text, Qt::yellow);
    DBMemo1->setPalette(p);

    Image1 = ui::label(this, QStringLiteral("Image1"), QRect(410, 6, 320, 320));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setCursor(Qt::PointingHandCursor);
    BitBtn48 = ui::button(this, QStringLiteral("BitBtn48"), QRect(410, 332, 40, 22), QStringLiteral("1"));
    BitBtn49 = ui::button(this, QStringLiteral("BitBtn49"), QRect(454, 332, 40, 22), QStringLiteral("2"));
    BitBtn54 = ui::button(this, QStringLiteral("BitBtn54"), QRect(498, 332, 40, 22), QStringLiteral("3"));
    BitBtn46 = ui::button(this, QStringLiteral("BitBtn46"), QRect(690, 332, 40, 22), QString());
    BitBtn46->setIcon(shell::buttonIcon(shell::ButtonPicture::Print));

    const std::pair<QPushButton *, void (CardPage::*)()> commands[] = {
        {BitBtn48, &CardPage::BitBtn48Click}, {BitBtn49, &CardPage::BitBtn49Click},
        {BitBtn54, &CardPage::BitBtn54Click}, {BitBtn50, &CardPage::BitBtn50Click},
        {BitBtn51, &CardPage::BitBtn51Click}, {BitBtn25, &CardPage::BitBtn25Click},
        {BitBtn46, &CardPage::BitBtn46Click},
    };
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] {
            m_form.runCommand([this, handler] { (this->*handler)(); });
        });
    Image1->installEventFilter(this);
    // A line too narrow for its value shows it whole under the pointer.
    for (QLabel *line : m_values) {
        line->setMouseTracking(true);
        line->installEventFilter(this);
    }
}

bool CardPage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == Image1) {
            m_form.runCommand([this] { Image1DblClick(); });
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
        for (int i = 0; i < int(m_values.size()); ++i)
            if (watched == m_values[i]) {
                m_pointerCame[i] = true;
                SetFieldTooltip(QLatin1String(fields::slot(i + 1).field));
            }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *CardPage::valueControl(int slot) const
{
    if (slot == fields::SlotCount)
        return DBMemo1;
    return m_values.at(slot - 1);
}

void CardPage::showCurrentRecord()
{
    if (!app().base().cardFollowsList)
        return;
    const bool has = app().base().mainList.isActive() && app().base().mainList.currentRow() >= 0;
    const CollectionRecord r = has ? app().base().mainList.currentRecord() : CollectionRecord();
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString value = r.text(QLatin1String(s.field));
        if (s.number == fields::SlotCount)
            DBMemo1->setPlainText(value);
        else
            m_values[s.number - 1]->setText(value);
        // A line the pointer has been over follows the record shown; the
        // others keep their designed hint until the pointer comes.
        if (s.number != fields::SlotCount && m_pointerCame[s.number - 1])
            setFieldTooltip(QLatin1String(s.field), value);
    }
    DBText25->setText(has ? r.text(QStringLiteral("IndexUn")) : QString());
    emit currentRecordShown(r);
}

void CardPage::followCurrentRecord()
{
    if (!app().base().cardFollowsList)
        return;
    showCurrentRecord();
    emit recordRefreshed(card::currentOrEmpty());
}

void CardPage::RefreshRecordView()
{
    BitBtn25->setVisible(false);
    BitBtn50->setVisible(false);
    BitBtn51->setVisible(false);
    card::openShownList();

    showCurrentRecord();
    const CollectionRecord r = card::currentOrEmpty();
    const QString picture1 = r.text(QStringLiteral("Picture1"));
    const QString picture2 = r.text(QStringLiteral("Picture2"));
    const QString schema = r.text(QStringLiteral("Schema2"));
    BitBtn48->setVisible(isDisplayable(picture1));
    BitBtn49->setVisible(isDisplayable(picture2));
    BitBtn54->setVisible(isDisplayable(schema));
    showChosenPicture(r);

    emit recordRefreshed(r);
    BitBtn25->setVisible(!schema.isEmpty());
    BitBtn50->setVisible(!picture1.isEmpty() && QFileInfo(joinPicturePath(app().session().picturesFolder(), picture1)).isFile());
    BitBtn51->setVisible(!picture2.isEmpty() && QFileInfo(joinPicturePath(app().session().picturesFolder(), picture2)).isFile());

    // No pending input is handled here: a queued click would run in the
    // middle of the refresh, on a card half brought up to date.
    QStringList shownCaptions;
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        shownCaptions << basewindow::masterCaption(m_form, slot);
    for (const fields::Slot &s : fields::SlotOrder)
        if (s.number != 1)
            valueControl(s.number)->setVisible(!shownCaptions.at(s.number - 1).isEmpty());
    emit captionsShown(shownCaptions);
}

void CardPage::ChooseShownPicture()
{
    const CollectionRecord r = card::currentOrEmpty();
    setPictureFlags(choosePicture(r.text(QStringLiteral("Picture1")), r.text(QStringLiteral("Picture2")),
                                  r.text(QStringLiteral("Schema2"))));
    RefreshRecordView();
}

void CardPage::_FicheShow()
{
    // The first refresh opens the base, so that there is a record to choose from.
    RefreshRecordView();
    ChooseShownPicture();
}

void CardPage::showPictureField(const char *field, PictureChoice choice)
{
    if (card::currentOrEmpty().text(QLatin1String(field)).isEmpty())
        return;
    setPictureFlags(choice);
    RefreshRecordView();
}

void CardPage::BitBtn48Click()
{
    showPictureField("Picture1", PictureChoice::Picture1);
}

void CardPage::BitBtn49Click()
{
    showPictureField("Picture2", PictureChoice::Picture2);
}

void CardPage::BitBtn54Click()
{
    showPictureField("Schema2", PictureChoice::Schema);
}

void CardPage::showChosenPicture(const CollectionRecord &r)
{
    const ShownPicture chosen = shownPicture(r, app().session().picturesFolder(), m_picture1AsIcon);
    m_currentPicturePath = chosen.path;

    Image1->clear();
    emit pictureCleared();
    ui::setHint(Image1, QString());

    // "Is a file": the picture folder itself (an empty field) is no picture.
    if (chosen.path.isEmpty() || !QFileInfo(chosen.path).isFile()) {
        emit pictureMissing();
        return;
    }
    const PictureFormat format = pictureFormat(chosen.path);
    if (format == PictureFormat::None)
        return;
    QImageReader reader(chosen.path, pictureReaderFormat(format));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        prompts::beep();
        if (format == PictureFormat::Jpeg)
            prompts::message(QStringLiteral("2"));
        return;
    }
    const QPixmap full = QPixmap::fromImage(picture);
    const QSize shown = fittedPictureSize(full.size(), Image1->size(), chosen.stretch);
    Image1->setPixmap(shown == full.size() ? full : full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit pictureLoaded(full, chosen.path);
    ui::setHint(Image1, chosen.path);
}

void CardPage::Image1DblClick()
{
    emit pictureWindowAsked();
}

// Opens the named field of the current record; the pictures and a relative
// attached file are found in the base's picture folder (beside the base
// files when the base has none). The process's current folder is never
// changed.
void CardPage::OpenRecordFile(const QString &field)
{
    const QString stored = card::currentOrEmpty().text(field);
    if (stored.isEmpty()) {
        prompts::beep();
        prompts::beep();
        return;
    }
    const QString folder = app().session().picturesFolder().isEmpty() ? app().session().databaseFolder() : app().session().picturesFolder();
    const card::OpenResult result = card::openFile(card::recordFilePath(stored, folder));
    if (result != card::Opened)
        prompts::error(card::openFailureMessage(result, stored, language::french()));
}

void CardPage::BitBtn50Click()
{
    OpenRecordFile(QStringLiteral("Picture1"));
}

void CardPage::BitBtn51Click()
{
    OpenRecordFile(QStringLiteral("Picture2"));
}

void CardPage::BitBtn25Click()
{
    OpenRecordFile(QStringLiteral("Schema2"));
}

void CardPage::BitBtn46Click()
{
    const QString field = reports::sortFieldOf(app().card().MainListSortColumn);
    const CollectionRecord current = card::currentOrEmpty();
    emit printDialogAsked(current.indexUn(), current.text(QStringLiteral("Reference")),
                          app().base().mainList.title(fields::tableIndexOf(field)), current.text(field));
}

void CardPage::SetFieldTooltip(const QString &field)
{
    setFieldTooltip(field, card::currentOrEmpty().text(field));
}

void CardPage::setFieldTooltip(const QString &field, const QString &value)
{
    const fields::Slot *s = fields::slotByField(field);
    if (!s || s->number == fields::SlotCount)
        return;
    ui::setPlainHint(m_values[s->number - 1], card::fieldTooltip(field, value, language::french()));
}
