#include "card/ui/cardpage.h"

#include "bases/basesession.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "card/editinputs.h"
#include "card/fieldtooltips.h"
#include "card/openfiles.h"
#include "card/recordview.h"
#include "platform/prompts.h"
#include "platform/shownvalue.h"
#include "reports/cardrange.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/pageicons.h"
#include "shell/pagekit/slotcontrols.h"
#include "shell/pagekit/widgets.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

void bold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

void setPictureFlags(AppState &state, PictureChoice choice)
{
    state.setPictureFlags(choice == PictureChoice::Picture1, choice == PictureChoice::Picture2,
                          choice == PictureChoice::Schema);
}

// The buttons beside the file lines (Picture1, Picture2, Schema2) that open
// the files.
constexpr const char *OpenFileButtons[card::FileSlotCount] = {"BitBtn50", "BitBtn51", "BitBtn25"};

} // namespace

CardPage::CardPage(BaseSession &session, PageFrame &frame, QWidget *parent)
    : FramePage(parent)
    , m_session(session)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("_Fiche"));
    build();
    connect(&session, &BaseSession::captionsChanged, this, &CardPage::showCaptions);
    connect(&session, &BaseSession::opened, this, &CardPage::onBaseOpened);
    connect(&session, &BaseSession::replaced, this, &CardPage::ChooseShownPicture);
    connect(&session, &BaseSession::emptied, this, [this] {
        if (m_frame.isPageShown(this))
            onShown();
        else
            m_frame.showPage(PageFrame::Page::Card);
    });
    if (session.hasData()) {
        DataModule &data = session.data();
        connect(&data.mainList(), &MainList::currentChanged, this, &CardPage::followCurrentRecord);
        // A stored edit shows as stored, whatever page is in front.
        connect(&data, &DataModule::changesWritten, this, &CardPage::followCurrentRecord);
        // A row or a list read again is not what the card shows: its next
        // showing writes it.
        auto stale = [this] { m_valuesCurrent = false; };
        connect(&data.mainList(), &QAbstractItemModel::dataChanged, this, stale);
        connect(&data.mainList(), &QAbstractItemModel::modelReset, this, stale);
    }
}

void CardPage::showCaptions(const QStringList &captions)
{
    for (int s = 1; s < fields::SlotCount; ++s)
        captionLabel(s)->setText(captions.value(s - 1));
}

void CardPage::onBaseOpened()
{
    // The first of the three files that is named; its kind is not tested.
    const CollectionRecord r = card::currentOrEmpty(m_session.data().mainList());
    const bool picture1 = !r.text(QStringLiteral("Picture1")).isEmpty();
    const bool picture2 = !picture1 && !r.text(QStringLiteral("Picture2")).isEmpty();
    const bool schema = !picture1 && !picture2 && !r.text(QStringLiteral("Schema2")).isEmpty();
    m_frame.state().setPictureFlags(picture1, picture2, schema);
    RefreshRecordView();
}

void CardPage::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Main, french);
}

void CardPage::build()
{
    m_indexLine = ui::label(this, QStringLiteral("DBText25"), QRect(24, 6, 80, 16));
    bold(m_indexLine);
    ui::setTextColor(m_indexLine, Qt::red);
    // The second-column buttons of the main list stand in the free margin
    // at the left of each line; the main list puts them there.
    int y = 28;
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == fields::SlotCount)
            break;
        m_captionLabels[s.number - 1] = ui::label(this, QLatin1String(ui::slotControls(s.number).masterLabel),
                                                  QRect(24, y, 110, 16), QString::fromUtf8(s.designCaption));
        QLabel *value = ui::label(this, QLatin1String(ui::slotControls(s.number).cardValue), QRect(138, y, 240, 16));
        m_valueLines[s.number - 1] = value;
        if (s.number == 1)
            bold(value);
        if (card::isFileSlot(s.number)) {
            QPushButton *open = ui::button(this, QLatin1String(OpenFileButtons[s.number - card::FirstFileSlot]), QRect(382, y, 21, 16), QStringLiteral("..."));
            open->setCursor(Qt::PointingHandCursor);
            open->setVisible(false);
            m_openFileButtons[s.number - card::FirstFileSlot] = open;
        }
        y += 21;
    }
    // The Note has no caption line here: its value fills the rest of the card.
    m_note = ui::memo(this, QLatin1String(ui::slotControls(fields::SlotCount).cardValue),
                      QRect(4, y + 4, 400, 630 - y - 40), true);
    QPalette p = m_note->palette();
    p.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Text, Qt::yellow);
    m_note->setPalette(p);

    m_picture = ui::label(this, QStringLiteral("Image1"), QRect(410, 6, 320, 320));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_showPicture1 = ui::button(this, QStringLiteral("BitBtn48"), QRect(410, 332, 40, 22), QStringLiteral("1"));
    m_showPicture2 = ui::button(this, QStringLiteral("BitBtn49"), QRect(454, 332, 40, 22), QStringLiteral("2"));
    m_showSchema = ui::button(this, QStringLiteral("BitBtn54"), QRect(498, 332, 40, 22), QStringLiteral("3"));
    m_print = ui::button(this, QStringLiteral("BitBtn46"), QRect(690, 332, 40, 22), QString());
    m_print->setIcon(shell::buttonIcon(shell::ButtonPicture::Print));

    const std::pair<QPushButton *, void (CardPage::*)()> commands[] = {
        {m_showPicture1, &CardPage::onShowPicture1}, {m_showPicture2, &CardPage::onShowPicture2},
        {m_showSchema, &CardPage::onShowSchema},     {m_openFileButtons[Picture1File], &CardPage::onOpenPicture1},
        {m_openFileButtons[Picture2File], &CardPage::onOpenPicture2},
        {m_openFileButtons[SchemaFile], &CardPage::onOpenSchema},
        {m_print, &CardPage::onPrint},
    };
    for (const auto &[button, handler] : commands)
        ui::onClick(m_frame, button, this, handler);
    m_picture->installEventFilter(this);
    // A line too narrow for its value shows it whole under the pointer.
    for (QLabel *line : m_valueLines) {
        line->setMouseTracking(true);
        line->installEventFilter(this);
    }
}

bool CardPage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == m_picture) {
            m_frame.runCommand([this] { onPictureDoubleClick(); });
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
        for (int i = 0; i < LineCount; ++i)
            if (watched == m_valueLines[i]) {
                m_pointerCame[i] = true;
                setFieldTooltip(QLatin1String(fields::slot(i + 1).field));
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
        return m_note;
    return m_valueLines.at(slot - 1);
}

void CardPage::showCurrentRecord()
{
    DataModule &data = m_session.data();
    if (!data.cardFollowsList()) {
        m_valuesCurrent = false;
        return;
    }
    const bool has = data.mainList().isActive() && data.mainList().currentRow() >= 0;
    const CollectionRecord r = has ? data.mainList().currentRecord() : CollectionRecord();
    for (const fields::Slot &s : fields::SlotOrder) {
        const QString value = r.text(QLatin1String(s.field));
        if (s.number == fields::SlotCount)
            m_note->setPlainText(value);
        else
            m_valueLines[s.number - 1]->setText(shownvalue::of(value));
        // A line the pointer has been over follows the record shown; the
        // others keep their designed hint until the pointer comes.
        if (s.number != fields::SlotCount && m_pointerCame[s.number - 1])
            setFieldTooltip(QLatin1String(s.field), value);
    }
    m_indexLine->setText(has ? r.text(QStringLiteral("IndexUn")) : QString());
    m_valuesCurrent = true;
    emit currentRecordShown(r);
}

void CardPage::followCurrentRecord()
{
    // While the base is being opened or replaced, or the card being brought
    // up to date, the list's steps are not the record to show: the end of
    // the change shows it once.
    if (!m_session.data().cardFollowsList() || m_refreshing || m_session.isChangingBase()) {
        m_valuesCurrent = false;
        return;
    }
    showCurrentRecord();
}

void CardPage::RefreshRecordView()
{
    refresh(KeepPicture, WriteValues);
}

void CardPage::bringUpToDate()
{
    refresh(KeepPicture, WriteStaleValues);
}

void CardPage::ChooseShownPicture()
{
    refresh(ChoosePicture, WriteValues);
}

void CardPage::onRecordChosen()
{
    refresh(ChoosePicture, WriteStaleValues);
}

void CardPage::onRecordStepped()
{
    bringUpToDate();
}

void CardPage::onShown()
{
    // The first refresh opens the base, so that there is a record to choose
    // from; values the card already shows are not written again.
    refresh(ChoosePicture, WriteStaleValues);
}

void CardPage::refresh(PictureRule picture, ValuesRule values)
{
    for (QPushButton *open : m_openFileButtons)
        open->setVisible(false);
    {
        QScopedValueRollback<bool> refreshing(m_refreshing, true);
        card::openShownList(m_session);
    }
    const CollectionRecord r = card::currentOrEmpty(m_session.data().mainList());
    const QString picture1 = r.text(QStringLiteral("Picture1"));
    const QString picture2 = r.text(QStringLiteral("Picture2"));
    const QString schema = r.text(QStringLiteral("Schema2"));
    if (picture == ChoosePicture)
        setPictureFlags(m_frame.state(), choosePicture(picture1, picture2, schema));
    const bool write = values == WriteValues || !m_valuesCurrent;
    if (write)
        showCurrentRecord();
    m_showPicture1->setVisible(isDisplayable(picture1));
    m_showPicture2->setVisible(isDisplayable(picture2));
    m_showSchema->setVisible(isDisplayable(schema));
    showChosenPicture(r);

    // The schema's button shows whenever it names a file; a picture's only
    // when its file is there.
    auto isPictureFile = [this](const QString &stored) {
        return !stored.isEmpty() && QFileInfo(joinPicturePath(m_session.picturesFolder(), stored)).isFile();
    };
    m_openFileButtons[SchemaFile]->setVisible(!schema.isEmpty());
    m_openFileButtons[Picture1File]->setVisible(isPictureFile(picture1));
    m_openFileButtons[Picture2File]->setVisible(isPictureFile(picture2));

    // No pending input is handled here: a queued click would run in the
    // middle of the refresh, on a card half brought up to date.
    QStringList shownCaptions;
    for (int slot = 1; slot <= fields::SlotCount; ++slot)
        shownCaptions << m_session.caption(slot);
    for (const fields::Slot &s : fields::SlotOrder)
        if (s.number != 1)
            valueControl(s.number)->setVisible(!shownCaptions.at(s.number - 1).isEmpty());
    emit captionsShown(shownCaptions);
}

void CardPage::showPictureField(const char *field, PictureChoice choice)
{
    if (card::currentOrEmpty(m_session.data().mainList()).text(QLatin1String(field)).isEmpty())
        return;
    setPictureFlags(m_frame.state(), choice);
    RefreshRecordView();
}

void CardPage::onShowPicture1()
{
    showPictureField("Picture1", PictureChoice::Picture1);
}

void CardPage::onShowPicture2()
{
    showPictureField("Picture2", PictureChoice::Picture2);
}

void CardPage::onShowSchema()
{
    showPictureField("Schema2", PictureChoice::Schema);
}

void CardPage::showChosenPicture(const CollectionRecord &r)
{
    const ShownPicture chosen = shownPicture(r, m_frame.state().card(), m_session.picturesFolder(), m_picture1AsIcon);
    m_currentPicturePath = chosen.path;

    m_picture->clear();
    emit pictureCleared();
    ui::setHint(m_picture, QString());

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
    const QSize shown = fittedPictureSize(full.size(), m_picture->size(), chosen.stretch);
    m_picture->setPixmap(shown == full.size() ? full : full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit pictureLoaded(full, chosen.path);
    ui::setHint(m_picture, chosen.path);
}

void CardPage::onPictureDoubleClick()
{
    emit pictureWindowAsked();
}

// Opens the named field of the current record; the pictures and a relative
// attached file are found in the base's picture folder (beside the base
// files when the base has none). The process's current folder is never
// changed.
void CardPage::openRecordFile(const QString &field)
{
    const QString stored = card::currentOrEmpty(m_session.data().mainList()).text(field);
    if (stored.isEmpty()) {
        prompts::beep();
        prompts::beep();
        return;
    }
    const QString folder = m_session.picturesFolder().isEmpty() ? m_session.databaseFolder() : m_session.picturesFolder();
    const card::OpenResult result = card::openFile(card::recordFilePath(stored, folder));
    if (result != card::Opened)
        prompts::error(card::openFailureMessage(result, stored, language::french()));
}

void CardPage::onOpenPicture1()
{
    openRecordFile(QStringLiteral("Picture1"));
}

void CardPage::onOpenPicture2()
{
    openRecordFile(QStringLiteral("Picture2"));
}

void CardPage::onOpenSchema()
{
    openRecordFile(QStringLiteral("Schema2"));
}

void CardPage::onPrint()
{
    const QString field = reports::sortFieldOf(m_frame.state().card().MainListSortColumn);
    const CollectionRecord current = card::currentOrEmpty(m_session.data().mainList());
    emit printDialogAsked(current.indexUn(), current.text(QStringLiteral("Reference")),
                          m_session.data().mainList().title(fields::tableIndexOf(field)), current.text(field));
}

void CardPage::setFieldTooltip(const QString &field)
{
    setFieldTooltip(field, card::currentOrEmpty(m_session.data().mainList()).text(field));
}

void CardPage::setFieldTooltip(const QString &field, const QString &value)
{
    const fields::Slot *s = fields::slotByField(field);
    if (!s || s->number == fields::SlotCount)
        return;
    ui::setPlainHint(m_valueLines[s->number - 1], card::fieldTooltip(field, value, language::french()));
}
