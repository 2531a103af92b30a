/*
 * A small tool dialog, always on top and not modal, that prints record cards for a range of values
 * of the main list's current sort column. Its controls are kept in m_controls under their object
 * names, and the methods look them up by those names. Button clicks go through command(), which
 * passes them through the main window's runCommand when it exists. The check boxes copy their
 * states into the shared report options. Preview and print both first call PrepareCardQuery, which
 * stores the selected range and the card setup in shared state that cardReport then reads. openFor
 * supplies the start record that rangeRequest needs.
 */
#include "bases/ui/basewindow.h"
#include "reports/printdialog.h"
#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "reports/cardreport.h"
#include "reports/reportoutput.h"
#include "reports/reportstate.h"
#include "shell/controls/dropdowncombo.h"
#include "shell/ui/mainwindow.h"
#include "shell/shellstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

// Set by the constructor. The destructor clears it only when it still points to the dialog being
// destroyed.
TForm6 *Form6 = nullptr;

namespace {

// Registers the widget under the same name it is given as object name, so control() finds it by
// that name. A second widget with the same name replaces the first in the hash.
template <class T> T *place(QHash<QString, QWidget *> &controls, T *w, const char *name, const QRect &r)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(r);
    controls.insert(QLatin1String(name), w);
    return w;
}

// The Base role is the background of the edit fields, so the "from" and "to" boxes show yellow.
void yellow(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::yellow);
    w->setPalette(p);
}

// The three picture buttons' pictures: a magnifier (preview), a printer and
// a page of markup (HTML file).
QIcon buttonPicture(int kind)
{
    // Starts transparent so that only the drawn shapes show on the button. Kind 0 draws the
    // magnifier, 1 the printer, and any other value the markup page.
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

QPushButton *pictureButton(QHash<QString, QWidget *> &controls, QWidget *parent, const char *name, int x, int y,
                           int kind)
{
    auto *b = place(controls, new QPushButton(parent), name, QRect(x, y, 20, 23));
    b->setIcon(buttonPicture(kind));
    b->setIconSize(QSize(16, 16));
    return b;
}

} // namespace

TForm6::TForm6(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form6"));
    setModal(false);
    setFixedSize(325, 219);
    Form6 = this;
    place(m_controls, new QLabel(QStringLiteral("Imprimer selon tri actuel = "), this), "Label1", QRect(20, 12, 136, 16));
    auto *sortTitle = place(m_controls, new QLabel(this), "Label4", QRect(156, 12, 145, 16));
    QFont bold = sortTitle->font();
    bold.setBold(true);
    sortTitle->setFont(bold);
    place(m_controls, new QLabel(QStringLiteral("de"), this), "Label2", QRect(36, 36, 38, 16));
    yellow(place(m_controls, new QLineEdit(this), "Edit_1", QRect(76, 30, 209, 21)));
    place(m_controls, new QLabel(QStringLiteral("à"), this), "Label3", QRect(36, 58, 38, 16));
    // Typed text is not added to the list, which ComboBox_1DropDown refills each time it opens.
    auto *last = place(m_controls, new ui::DropDownComboBox(this), "ComboBox_1", QRect(76, 52, 209, 21));
    last->setEditable(true);
    last->setInsertPolicy(QComboBox::NoInsert);
    yellow(last);
    auto *c3 = place(m_controls, new QCheckBox(QStringLiteral("Imprimer photo 1"), this), "CheckBox3", QRect(128, 88, 180, 18));
    auto *c4 = place(m_controls, new QCheckBox(QStringLiteral("Imprimer photo 2"), this), "CheckBox4", QRect(128, 112, 180, 18));
    auto *c5 = place(m_controls, new QCheckBox(QStringLiteral("Imprimer note"), this), "CheckBox5", QRect(128, 136, 180, 18));
    // setChecked emits no clicked signal, so these defaults reach the shared options only after a
    // click or a call to setPrintOptions.
    c3->setChecked(true);
    c5->setChecked(true);
    auto *previewButton = pictureButton(m_controls, this, "BitBtn_1", 124, 180, 0);
    auto *printButton = pictureButton(m_controls, this, "BitBtn_2", 168, 180, 1);
    auto *htmlButton = pictureButton(m_controls, this, "BitBtn_3", 208, 178, 2);
    connect(c3, &QCheckBox::clicked, this, &TForm6::CheckBox3Click);
    connect(c4, &QCheckBox::clicked, this, &TForm6::CheckBox4Click);
    connect(c5, &QCheckBox::clicked, this, &TForm6::CheckBox5Click);
    connect(last, &ui::DropDownComboBox::dropDown, this, [this] { command(&TForm6::ComboBox_1DropDown); });
    connect(previewButton, &QPushButton::clicked, this, [this] { command(&TForm6::BitBtn_1Click); });
    connect(printButton, &QPushButton::clicked, this, [this] { command(&TForm6::BitBtn_2Click); });
    connect(htmlButton, &QPushButton::clicked, this, [this] { command(&TForm6::BitBtn_3Click); });
}

TForm6::~TForm6()
{
    if (Form6 == this)
        Form6 = nullptr;
}

// Runs the handler inside the main window's runCommand when there is a main window, otherwise
// calls it directly.
void TForm6::command(void (TForm6::*handler)())
{
    if (Form1)
        Form1->runCommand([this, handler] { (this->*handler)(); });
    else
        (this->*handler)();
}

void TForm6::setPrintOptions(bool picture1, bool picture2, bool note)
{
    qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox3")))->setChecked(picture1);
    qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox4")))->setChecked(picture2);
    qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox5")))->setChecked(note);
    // The handlers are called by hand because setChecked above emits no clicked signal.
    CheckBox3Click();
    CheckBox4Click();
    CheckBox5Click();
}

void TForm6::CheckBox3Click()
{
    app().reports.PrintOption1 = qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox3")))->isChecked();
}

void TForm6::CheckBox4Click()
{
    app().reports.PrintOption2 = qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox4")))->isChecked();
}

void TForm6::CheckBox5Click()
{
    app().reports.PrintOption3 = qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox5")))->isChecked();
}

void TForm6::openFor(double indexUn, const QString &reference, const QString &sortTitle, const QString &firstValue)
{
    // The dialog is centred on the primary screen only when it is hidden, so one the user has
    // moved stays where it is when opened again.
    if (!isVisible()) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    qobject_cast<QLabel *>(control(QStringLiteral("Label4")))->setText(sortTitle);
    setWindowTitle(reference);
    // Stored for rangeRequest, which looks this record up again at print time. Both "from" and
    // "to" start at the opened record's value.
    m_startIndexUn = indexUn;
    m_startReference = reference;
    qobject_cast<QLineEdit *>(control(QStringLiteral("Edit_1")))->setText(firstValue);
    qobject_cast<QComboBox *>(control(QStringLiteral("ComboBox_1")))->setEditText(firstValue);
}

reports::RangeRequest TForm6::rangeRequest() const
{
    reports::RangeRequest r;
    r.table = app().base().Table1.sqlName();
    // The range is taken over the column the main list is sorted by at print time, not when the
    // dialog was opened.
    r.field = reports::sortFieldOf(app().card.MainListSortColumn);
    r.first = qobject_cast<QLineEdit *>(control(QStringLiteral("Edit_1")))->text();
    r.last = qobject_cast<QComboBox *>(control(QStringLiteral("ComboBox_1")))->currentText();
    // The record the dialog was opened on, as the base holds it now.
    r.startReference = reports::referenceOf(r.table, m_startIndexUn, m_startReference);
    return r;
}

void TForm6::ComboBox_1DropDown()
{
    auto *box = qobject_cast<QComboBox *>(control(QStringLiteral("ComboBox_1")));
    // The choices depend on the current "from" text.
    const QStringList values = reports::lastValues(app().base().Table1.sqlName(), reports::sortFieldOf(app().card.MainListSortColumn),
                                                   qobject_cast<QLineEdit *>(control(QStringLiteral("Edit_1")))->text());
    const QString text = box->currentText();
    box->clear();
    box->addItems(values);
    // No item is selected and the typed text is put back, so filling the list does not change what
    // the user typed.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void TForm6::PrepareCardQuery()
{
    hide();
    // Query5 is set to an empty CardRange before the new selection is assigned to it.
    app().base().Query5 = reports::CardRange();
    app().base().Query5 = reports::selectCardRange(rangeRequest());
    QStringList captions;
    // Gathers the master caption of each slot from 1 to SlotCount, or an empty caption for every
    // slot when there is no main window.
    for (int s = 1; s <= fields::SlotCount; ++s)
        captions << (Form1 ? basewindow::masterCaption(*Form1, s) : QString());
    app().reports.CardReportSetup = reports::cardSetup(captions, app().bases.PrivateField, app().reports.PrintOption3);
}

namespace {

// Reads Query5 and CardReportSetup, so PrepareCardQuery must have run first, as both button
// handlers below do.
reports::CardReport cardReport()
{
    return reports::CardReport(app().base().Query5, app().reports.CardReportSetup,
                               reports::PhotoOptions{app().reports.PrintOption1, app().reports.PrintOption2}, app().shell.PicturesPath);
}

} // namespace

void TForm6::BitBtn_1Click()
{
    PrepareCardQuery();
    reports::preview(cardReport());
}

void TForm6::BitBtn_2Click()
{
    PrepareCardQuery();
    reports::print(cardReport());
}
