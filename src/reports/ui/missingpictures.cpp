/*
 * Shows the records whose first picture file is missing in a floating tool window. A table model
 * holds the titles and the rows, and a table view draws them. A bold red count and three
 * drawn-icon buttons sit below the grid. setList() replaces the model's content in one reset,
 * writes the count and shows save and print only when there are rows. Each show the program makes
 * runs onShown(), which sets the texts for the current language, recomputes the buttons from the
 * count label's text and emits listShown(). Save and print run through the frame's runCommand,
 * while close only hides the window.
 */
#include "reports/ui/missingpictures.h"

#include "platform/language.h"
#include "platform/prompts.h"
#include "platform/wholefile.h"
#include "reports/gridprintout.h"
#include "reports/savedialog.h"
#include "reports/ui/printing.h"
#include "shell/pagekit/pageframe.h"
#include "shell/appstate.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>

// The grid's rows: the header row of titles, painted aqua, then the
// records, numbered; a list with no record shows one empty row.
class MissingPictureModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Column 0 keeps the number sign; setList() fills columns 1 and 2 with the reference and
    // picture captions.
    QStringList titles{QStringLiteral("N°"), QString(), QString()};
    QVector<reports::MissingPicture> rows;

    void reset(QStringList newTitles, QVector<reports::MissingPicture> newRows)
    {
        // Both vectors change inside one begin/end reset pair, so the attached view drops its
        // cached row count and reads the new size before it paints again.
        beginResetModel();
        titles = std::move(newTitles);
        rows = std::move(newRows);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Worked: no record gives 1 + qMax(1, 0) = 2 rows (titles and one empty row), and three
        // records give 4. A valid parent has no children because the table is flat.
        return parent.isValid() ? 0 : 1 + qMax(1, int(rows.size()));
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int r = index.row();
        // Only the title row gets a background; other rows keep the view's default.
        if (role == Qt::BackgroundRole)
            return r == 0 ? QVariant(QColor(Qt::cyan)) : QVariant();
        // Tooltips carry the same reference and path as the cells, so a text cut short by its
        // column can still be read whole.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return QVariant();
        // The title row has text but no tooltip; titles.value() gives an empty string for a column
        // it lacks.
        if (r == 0)
            return role == Qt::DisplayRole ? titles.value(index.column()) : QVariant();
        // This is reached only by the one empty row shown when the list has no record (row 1 with
        // 0 rows).
        if (r > rows.size())
            return QString();
        // View row r maps to rows[r - 1]: row 1 is the first record and shows number 1.
        const reports::MissingPicture &m = rows[r - 1];
        switch (index.column()) {
        case 0: return role == Qt::DisplayRole ? QVariant(QString::number(r)) : QVariant();
        case 1: return m.reference;
        default: return m.picture1;
        }
    }

    // Cells are enabled but neither selectable nor editable.
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled; }
};

namespace {

// The grid's width also places the count label, whose right edge lines up with the grid's.
constexpr int GridWidth = 744;
const QColor Ink(0x30, 0x30, 0x30);

// The buttons' pictures: a disk, a printer and a cross.
QIcon drawnIcon(int kind)
{
    // kind 0 draws the disk, kind 1 the printer, and any other value the cross. The .5 offsets put
    // 1-pixel lines on pixel centres so the edges stay sharp.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1));
    if (kind == 0) {
        p.setBrush(QColor(0x1F, 0x5F, 0xB0));
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.fillRect(QRectF(5, 3, 10, 6), Qt::white);
        p.fillRect(QRectF(6, 12, 8, 5), QColor(0xD8, 0xD8, 0xD8));
    } else if (kind == 1) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRoundedRect(QRectF(1.5, 7.5, 17, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 12.5, 9, 5));
    } else {
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    }
    return QIcon(pixmap);
}

QPushButton *pictureButton(QWidget *parent, const char *name, const QRect &place, int kind)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setIcon(drawnIcon(kind));
    b->setIconSize(QSize(20, 20));
    return b;
}

} // namespace

// Tool plus stays-on-top keeps the window above the main window without blocking it. The French
// title stands until onShown() sets the current language.
MissingPicturesWindow::MissingPicturesWindow(BaseSession &session, PageFrame &frame, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(reports::missingPicturesCaption(true));
    resize(776, 570);

    // The model is a child of the window and is freed with it.
    m_model = new MissingPictureModel(this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("SG4"));
    grid->setModel(m_model);
    grid->setGeometry(16, 12, GridWidth, 492);
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(18);
    // The three widths add up to 632 of the 744 pixels.
    grid->setColumnWidth(0, 63);
    grid->setColumnWidth(1, 271);
    grid->setColumnWidth(2, 298);
    // The path column takes the rest of the window's width.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);

    // The count starts at 0; onShown() parses this text to decide on the buttons.
    countLabel = new QLabel(QStringLiteral("0"), this);
    countLabel->setObjectName(QStringLiteral("Label_10_1"));
    // Worked: x = 16 + 744 - 200 = 560 and the width is 200, so the label ends at 760, the grid's
    // right edge.
    countLabel->setGeometry(16 + GridWidth - 200, 512, 200, 20);
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = countLabel->font();
    bold.setBold(true);
    countLabel->setFont(bold);
    QPalette red = countLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    countLabel->setPalette(red);

    saveButton = pictureButton(this, "BitBtn3", QRect(612, 536, 44, 28), 0);
    printButton = pictureButton(this, "BitBtn1", QRect(664, 536, 44, 28), 1);
    closeButton = pictureButton(this, "BitBtn2", QRect(716, 536, 44, 28), 2);
    // Save and print run as frame commands; close only hides, so it runs at once.
    connect(saveButton, &QPushButton::clicked, this, [this] { m_frame.runCommand([this] { onSaveList(); }); });
    connect(printButton, &QPushButton::clicked, this, [this] { m_frame.runCommand([this] { onPrintList(); }); });
    connect(closeButton, &QPushButton::clicked, this, [this] { onCloseList(); });
    // The buttons stay hidden until a list with at least one row arrives.
    saveButton->setVisible(false);
    printButton->setVisible(false);

    // rect() is 776 by 570 here, so its centre (387, 284) is placed on the primary screen's
    // centre.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

MissingPicturesWindow::~MissingPicturesWindow() = default;

void MissingPicturesWindow::showList(const QString &referenceCaption, const QString &pictureCaption,
                       const QVector<reports::MissingPicture> &rows)
{
    // The rows are copied into setList()'s by-value parameter, so the caller's vector is
    // untouched.
    setList(referenceCaption, pictureCaption, rows);
    show();
}

void MissingPicturesWindow::setList(const QString &referenceCaption, const QString &pictureCaption,
                      QVector<reports::MissingPicture> rows)
{
    // The count is taken before the move, which leaves the local vector empty.
    const int n = int(rows.size());
    m_model->reset({QStringLiteral("N°"), referenceCaption, pictureCaption}, std::move(rows));
    countLabel->setText(QString::number(n));
    // The buttons follow every check, also while the window stays open.
    printButton->setVisible(n > 0);
    saveButton->setVisible(n > 0);
}

const QVector<reports::MissingPicture> &MissingPicturesWindow::rows() const
{
    return m_model->rows;
}

void MissingPicturesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only the program's own
    // show() refreshes the window.
    if (!event->spontaneous())
        onShown();
}

void MissingPicturesWindow::onShown()
{
    const bool french = language::french();
    setWindowTitle(reports::missingPicturesCaption(french));
    saveButton->setToolTip(language::tr2(QStringLiteral("Enregistrer la liste"), QStringLiteral("Save the list")));
    printButton->setToolTip(language::tr2(QStringLiteral("Imprimer la liste"), QStringLiteral("Print the list")));
    closeButton->setToolTip(language::tr2(QStringLiteral("Fermer"), QStringLiteral("Close")));
    bool ok = false;
    // A count text that is not a number leaves ok false and hides both buttons.
    const int n = countLabel->text().toInt(&ok);
    printButton->setVisible(ok && n > 0);
    saveButton->setVisible(ok && n > 0);
    emit listShown();
}

void MissingPicturesWindow::onCloseList()
{
    hide();
}

void MissingPicturesWindow::onPrintList()
{
    // A copy: the printout reads it away from the window's thread.
    const QVector<reports::MissingPicture> missing = m_model->rows;
    const QString baseName = m_session.shownName();
    reports::GridPrintout printout(windowTitle(), m_model->titles, int(missing.size()),
                                   [missing](int i) {
                                       return QStringList{QString::number(i + 1), missing[i].reference,
                                                          missing[i].picture1};
                                   },
                                   baseName);
    // The session is passed so the print can read the open base.
    reports::print(printout, &m_session);
}

void MissingPicturesWindow::onSaveList()
{
    const bool french = language::french();
    // A name of its own: the name of the dialog's last use may be another
    // command's file (the HTML table), which two Enters would replace.
    const QString path = reports::RunSaveDialog(m_frame.state().saveDialog(), m_session.databaseFolder(),
                                                QStringLiteral("MissingPhotoListFile.txt"),
                                                reports::listSaveTitle(french),
                                                QStringLiteral("txt"), QStringLiteral("Texte (*.txt)|*.TXT"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // Nothing is written unless the file is new or the user answers Ok to the overwrite question.
    if (QFileInfo::exists(path)
        && prompts::current().ask(reports::listOverwriteQuestion(path, french), prompts::Icon::Warning,
                                  prompts::Answer::Ok, prompts::Answer::Abort)
               != prompts::Answer::Ok)
        return;
    // The list replaces an older file only once it is written whole.
    QString why;
    // On failure the message carries the reason given by the write.
    if (!wholefile::write(path, reports::missingPictureList(m_model->rows), &why)) {
        prompts::error(reports::listNotWrittenMessage(path, why, french));
        return;
    }
    prompts::current().message(reports::listCreatedMessage(path, french), prompts::Icon::Information);
}
