/*
 * A non-modal tool dialog that prints cards for a range of records in the current sort order. The
 * range runs from a first value in a line edit to a last value in an editable combo, whose list
 * fills when it drops down. Check boxes choose picture 1, picture 2 and the note. The boxes show a
 * shortened form of each value, while m_wholeFirst and m_wholeLast keep the full values; meant()
 * chooses between them. The preview, print and HTML buttons run through command() as frame
 * commands. Each calls PrepareCardQuery(), which hides the dialog, selects the range into the
 * frame state and builds the card setup that cardReport() combines.
 */
#include "reports/ui/printdialog.h"
#include "platform/reasons.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "bases/basesession.h"
#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "platform/errors.h"
#include "platform/prompts.h"
#include "platform/shownvalue.h"
#include "reports/cardhtml.h"
#include "reports/cardreport.h"
#include "reports/htmlfiles.h"
#include "reports/savedialog.h"
#include "reports/ui/drawingprogress.h"
#include "reports/ui/printing.h"
#include "shell/controls/dropdowncombo.h"
#include "shell/pagekit/controltexts.h"
#include "shell/pagekit/pageframe.h"
#include "shell/pagekit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace {

// Sets the object name and geometry and returns the same typed pointer, so the constructor can
// create, name and place a widget in one line.
template <class T> T *place(T *w, const char *name, const QRect &r)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(r);
    return w;
}

void yellow(QWidget *w)
{
    // The Base role is the background of entry fields.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::yellow);
    w->setPalette(p);
}

// The three picture buttons' pictures: a magnifier (preview), a printer and
// a page of markup (HTML file).
QIcon buttonPicture(int kind)
{
    // kind 0 draws the magnifier, kind 1 the printer, and any other value the page with angle
    // brackets.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == 0) {
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(QColor(120, 70, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    } else if (kind == 1) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    } else {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
        p.setPen(QPen(QColor(0, 90, 200), 1.4));
        p.drawLine(QPointF(7, 5), QPointF(5, 8));
        p.drawLine(QPointF(5, 8), QPointF(7, 11));
        p.drawLine(QPointF(9, 5), QPointF(11, 8));
        p.drawLine(QPointF(11, 8), QPointF(9, 11));
    }
    return QIcon(pm);
}

QPushButton *pictureButton(QWidget *parent, const char *name, int x, int y, int kind)
{
    // A 20 by 23 button carrying a 16 by 16 icon.
    auto *b = place(new QPushButton(parent), name, QRect(x, y, 20, 23));
    b->setIcon(buttonPicture(kind));
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

// CustomizeWindowHint turns off the default title-bar buttons, so only the listed title and close
// button remain.
PrintDialog::PrintDialog(BaseSession &session, PageFrame &frame, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint),
      m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("Form6"));
    setModal(false);
    setFixedSize(325, 219);
    // The French texts stand until retranslate() replaces them from the language table.
    m_sortCaption = place(new QLabel(QStringLiteral("Imprimer selon tri actuel = "), this), "Label1", QRect(20, 12, 136, 16));
    m_sortTitle = place(new QLabel(this), "Label4", QRect(156, 12, 145, 16));
    QFont bold = m_sortTitle->font();
    bold.setBold(true);
    m_sortTitle->setFont(bold);
    m_fromCaption = place(new QLabel(QStringLiteral("de"), this), "Label2", QRect(36, 36, 38, 16));
    m_firstValue = place(new QLineEdit(this), "Edit_1", QRect(76, 30, 209, 21));
    yellow(m_firstValue);
    ui::showStartWhenFilled(m_firstValue);
    m_toCaption = place(new QLabel(QStringLiteral("à"), this), "Label3", QRect(36, 58, 38, 16));
    m_lastValue = place(new ui::DropDownComboBox(this), "ComboBox_1", QRect(76, 52, 209, 21));
    m_lastValue->setEditable(true);
    // Typed text never becomes a list item; the list holds only the base's values.
    m_lastValue->setInsertPolicy(QComboBox::NoInsert);
    yellow(m_lastValue);
    ui::showStartWhenFilled(m_lastValue->lineEdit());
    m_picture1Box = place(new QCheckBox(QStringLiteral("Imprimer photo 1"), this), "CheckBox3", QRect(128, 88, 180, 18));
    m_picture2Box = place(new QCheckBox(QStringLiteral("Imprimer photo 2"), this), "CheckBox4", QRect(128, 112, 180, 18));
    m_noteBox = place(new QCheckBox(QStringLiteral("Imprimer note"), this), "CheckBox5", QRect(128, 136, 180, 18));
    // setChecked() does not emit clicked, so these defaults do not reach m_photos or m_noteWanted
    // by themselves.
    m_picture1Box->setChecked(true);
    m_noteBox->setChecked(true);
    m_previewButton = pictureButton(this, "BitBtn_1", 124, 180, 0);
    m_printButton = pictureButton(this, "BitBtn_2", 168, 180, 1);
    m_htmlButton = pictureButton(this, "BitBtn_3", 208, 178, 2);
    connect(m_picture1Box, &QCheckBox::clicked, this, &PrintDialog::onPicture1Clicked);
    connect(m_picture2Box, &QCheckBox::clicked, this, &PrintDialog::onPicture2Clicked);
    connect(m_noteBox, &QCheckBox::clicked, this, &PrintDialog::onNoteClicked);
    connect(m_lastValue, &ui::DropDownComboBox::dropDown, this, [this] { command(&PrintDialog::onLastValueDropDown); });
    // Index -1 comes from clear() or setCurrentIndex(-1) and leaves the whole last value as it is;
    // a chosen item supplies its full value from the item data.
    connect(m_lastValue, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_wholeLast = m_lastValue->itemData(index).toString();
    });
    connect(m_previewButton, &QPushButton::clicked, this, [this] { command(&PrintDialog::onPreview); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { command(&PrintDialog::onPrint); });
    connect(m_htmlButton, &QPushButton::clicked, this, [this] { command(&PrintDialog::onWriteHtml); });
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::command(void (PrintDialog::*handler)())
{
    // Each handler runs as a frame command rather than straight from the click.
    m_frame.runCommand([this, handler] { (this->*handler)(); });
}

QWidget *PrintDialog::control(const QString &name) const
{
    // Looks up direct children only, by object name.
    return findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

void PrintDialog::setPrintOptions(bool picture1, bool picture2, bool note)
{
    m_picture1Box->setChecked(picture1);
    m_picture2Box->setChecked(picture2);
    m_noteBox->setChecked(note);
    // The handlers are called by hand because setChecked() emits no clicked, and the stored flags
    // must follow the boxes.
    onPicture1Clicked();
    onPicture2Clicked();
    onNoteClicked();
}

void PrintDialog::retranslate(bool french)
{
    langtexts::applyWithin(this, langtexts::rows(), langtexts::Window::Print, french);
}

void PrintDialog::onPicture1Clicked()
{
    m_photos.photo1 = m_picture1Box->isChecked();
}

void PrintDialog::onPicture2Clicked()
{
    m_photos.photo2 = m_picture2Box->isChecked();
}

void PrintDialog::onNoteClicked()
{
    m_noteWanted = m_noteBox->isChecked();
}

void PrintDialog::openFor(double indexUn, const QString &reference, const QString &sortTitle, const QString &firstValue)
{
    // The dialog is centred only when it opens, so one already open stays where the user moved it.
    if (!isVisible()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    m_sortTitle->setText(sortTitle);
    setWindowTitle(shownvalue::of(reference));
    // The start record and both whole values are kept for rangeRequest(); the last value starts
    // equal to the first, giving a one-value range.
    m_startIndexUn = indexUn;
    m_startReference = reference;
    m_wholeFirst = firstValue;
    m_wholeLast = firstValue;
    m_firstValue->setText(shownvalue::of(firstValue));
    m_lastValue->setEditText(shownvalue::of(firstValue));
}

namespace {

// What a box stands for: the whole value it was given while it still shows
// that value's start, else the text typed in it.
QString meant(const QString &boxText, const QString &whole)
{
    // While the box still shows exactly shownvalue::of(whole), the full value is meant; once the
    // user edits the text, the typed text is taken as it stands.
    return boxText == shownvalue::of(whole) ? whole : boxText;
}

} // namespace

reports::RangeRequest PrintDialog::rangeRequest() const
{
    reports::RangeRequest r;
    r.table = m_session.data().table().sqlName();
    // The range follows the field of the main list's current sort column.
    r.field = reports::sortFieldOf(m_frame.state().card().MainListSortColumn);
    r.first = meant(m_firstValue->text(), m_wholeFirst);
    r.last = meant(m_lastValue->currentText(), m_wholeLast);
    // The record the dialog was opened on, as the base holds it now.
    r.startReference = m_startReference;
    r.startIndexUn = m_startIndexUn;
    return r;
}

void PrintDialog::onLastValueDropDown()
{
    // The list offered runs from the meant first value onward, read from the base on each
    // drop-down.
    const QStringList values =
        reports::lastValues(m_session.data().table().sqlName(), reports::sortFieldOf(m_frame.state().card().MainListSortColumn),
                            meant(m_firstValue->text(), m_wholeFirst));
    // Adding the first item to an empty combo makes it current, which replaces the edit text and
    // fires currentIndexChanged(0), so the typed text and whole last value are saved here and
    // restored below.
    const QString text = m_lastValue->currentText();
    const QString whole = m_wholeLast;
    m_lastValue->clear();
    // Each value is listed by its start and chosen whole.
    for (const QString &value : values)
        m_lastValue->addItem(shownvalue::of(value), value);
    m_lastValue->setCurrentIndex(-1);
    m_lastValue->setEditText(text);
    m_wholeLast = whole;
}

void PrintDialog::PrepareCardQuery()
{
    hide();
    // The old range is cleared first, so if selectCardRange throws the frame holds an empty range
    // rather than the previous one.
    m_frame.state().cardRange() = reports::CardRange();
    m_frame.state().cardRange() = reports::selectCardRange(rangeRequest());
    // The setup combines the session's captions, its private fields and the note box's flag.
    m_cardSetup = reports::cardSetup(m_session.captions(), m_session.privateFields(), m_noteWanted);
}

namespace {

// Paths appear in messages with the platform's own separators.
QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

reports::CardReport PrintDialog::cardReport() const
{
    return reports::CardReport(m_frame.state().cardRange(), m_cardSetup, m_photos, m_session.picturesFolder());
}

void PrintDialog::onPreview()
{
    PrepareCardQuery();
    reports::preview(cardReport(), m_session.databaseFolder(), &m_session);
}

void PrintDialog::onPrint()
{
    PrepareCardQuery();
    reports::print(cardReport(), &m_session);
}

void PrintDialog::onWriteHtml()
{
    const int n = m_session.number();
    // The HTML file is written only when BaseNumberSwitch accepts this base number with 32.
    if (!bases::BaseNumberSwitch(n, 32))
        return;
    // The template first: without it nothing is asked and nothing written.
    const QString templatePath = m_frame.state().shell().InstallDir + reports::cardTemplateName();
    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        prompts::error(language::tr2(QStringLiteral("Le modèle de fiche\n%1\nest introuvable ou illisible : %2\n\nAucun fichier n'a été créé."),
                           QStringLiteral("The card template\n%1\nis missing or cannot be read: %2\n\nNo file has been created."))
                           .arg(shown(templatePath), reasons::fromFile(templateFile)));
        return;
    }
    // The whole template is held in memory before the path is asked for.
    const QByteArray cardTemplate = templateFile.readAll();
    templateFile.close();

    const QString path = m_session.picturesFolder() + reports::cardHtmlFileName(n);
    // When the user declines to replace the file, nothing is selected or written.
    if (!reports::mayReplaceHtmlFile(path))
        return;
    PrepareCardQuery();

    reports::CardHtmlSetup setup;
    const QStringList captions = m_session.captions();
    // Slots count from 1 while the caption list counts from 0, so slot s takes captions[s - 1] and
    // setup.captions[0] stays unused.
    for (int s = 1; s <= fields::SlotCount; ++s)
        setup.captions[size_t(s)] = captions[s - 1];
    setup.privateField = m_session.privateFields();
    // The boxes are read directly here, not through m_photos or m_noteWanted.
    setup.photo1 = m_picture1Box->isChecked();
    setup.photo2 = m_picture2Box->isChecked();
    setup.note = m_noteBox->isChecked();
    // The range is copied so the job reads a value of its own.
    const reports::CardRange range = m_frame.state().cardRange();
    // Values of millions of characters make a long writing: a job, with the
    // progress window and its stop, reading through its own connection.
    reports::CardHtmlWritten written;
    try {
        // With inPages false the window shows a percentage, fed on a scale of 1000.
        reports::DrawingProgress progress(language::tr2(QStringLiteral("Écriture du fichier HTML"),
                                                        QStringLiteral("Writing the HTML file")),
                                          parentWidget(), false);
        progress.run(&m_session, [&](const QSqlDatabase &base, const reports::DrawProgress &step) {
            written = reports::writeCardHtmlFile(path, cardTemplate, base, range, setup,
                                                 [&step](qint64 done, qint64 total) {
                                                     // Worked: 1,000,000 of 4,000,000 characters gives
                                                     // 250 of 1000, shown as 25 %. The product stays in
                                                     // qint64, and qMax keeps a zero total from dividing
                                                     // by zero.
                                                     return step(int(done * 1000 / qMax<qint64>(1, total)), 1000);
                                                 });
            // False tells the progress that the user stopped the writing.
            return !written.stopped;
        });
    } catch (const VitroError &e) {
        // Only VitroError is caught and reported; any other exception passes on. The progress
        // object is already gone by then, so its window is closed and the cursor restored.
        reports::reportHtmlNotWritten(path, e.message());
        return;
    }
    if (written.stopped) {
        reports::reportHtmlStopped(path);
        return;
    }
    // The range was read on its own: the list and the card stay where the
    // user left them, and so does the start of the next range.
    reports::reportHtmlFileWritten(path, written.cards);
}
