// Times the PDF of the one-column list of 10,000 search results and the PDF
// of 1,000 cards with two photos each, and reports the peak memory.
//
//   bench_reports [--records N] [--keep DIR | --use DIR] [list|cards|cards-text|preview-list|preview-cards] [photos]
//
// cards-text writes the PDF of the same 1,000 cards without their photos,
// read as a print reads them, through a connection of its own: what the
// reading of the cards and their texts cost, the photos aside (under
// callgrind, --toggle-collect='reports::writePdf*' counts the writing alone).
//
// The two preview runs open the report's preview window (offscreen) over
// every record: the one-column list of all the search results, or the card
// of every record with two photos. They report the time until the window's
// first page is drawn, the peak memory meanwhile, and the memory the
// process still holds once the window has closed. A picture of the window
// as first shown is written beside the base (preview.png).
//
// The folder kept holds the photos, the base and the PDFs written (list.pdf,
// cards.pdf), to be looked at; a run that uses it makes none of the photos
// or the base again. The records share 100 photos unless another number is
// given: twice as many photos as records shows the case where no photo
// comes back (a record's two photos are i and i + 31, or i and i + records
// then).
//
// Run one report per process for its own peak memory; with no argument both
// run, one after the other.

#include "benchsupport.h"

#include "platform/basestore.h"
#include "reports/cardrange.h"
#include "reports/cardreport.h"
#include "reports/listreports.h"
#include "reports/reportoutput.h"
#include "reports/ui/printing.h"
#include "search/resultquery.h"
#include "search/searchsql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

int Photos = 100;

const char *const Words[] = {"Philips", "Radiola", "Telefunken", "Grundig", "Ducretet", "Pathé", "Zenith",
                             "Blaupunkt", "Erres", "Schneider", "Sonora", "Ariane", "lampe", "poste",
                             "secteur", "batterie", "bakélite", "noyer", "ondes", "courtes"};

QString words(QRandomGenerator &rng, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromUtf8(Words[rng.bounded(int(std::size(Words)))]);
    return out.join(QLatin1Char(' '));
}

// Photos as a camera gives them, 1600 x 1200, and the odd portrait one.
void makePhotos(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("photos"));
    for (int i = 0; i < Photos; ++i) {
        const QSize size = i % 7 == 0 ? QSize(1200, 1600) : QSize(1600, 1200);
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, size.width(), size.height());
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 220));
        g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
        p.fillRect(image.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 120));
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        p.end();
        image.save(folder + QStringLiteral("photos/%1.jpg").arg(i), "JPEG", 85);
    }
}

void fill(int count)
{
    const int second = Photos >= 2 * count ? count : 31;
    QSqlDatabase db = basestore::Connection::instance().database();
    QRandomGenerator rng(42);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, "
                             "Picture2, Alias, Type, Quantity, Frequency, Mode, Builder, Supply, Use, Power, Tubes, "
                             "Range, Weight, Doc, QteCollect, Etat, Schema2, NumSerie) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= count; ++i) {
        q.addBindValue(double(i));
        q.addBindValue(QStringLiteral("%1 %2").arg(words(rng, 1)).arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(words(rng, 6));
        q.addBindValue(words(rng, 1));
        q.addBindValue(QString::number(1920 + rng.bounded(60)));
        q.addBindValue(words(rng, 60));
        q.addBindValue(QStringLiteral("photos/%1.jpg").arg(i % Photos));
        q.addBindValue(QStringLiteral("photos/%1.jpg").arg((i + second) % Photos));
        q.addBindValue(words(rng, 2));
        q.addBindValue(words(rng, 1));
        q.addBindValue(double(rng.bounded(12)));
        for (int f = 0; f < 12; ++f)
            q.addBindValue(words(rng, 1 + rng.bounded(3)));
        q.addBindValue(QStringLiteral("/schemas/%1.pdf").arg(i));
        q.addBindValue(QStringLiteral("SN%1").arg(i, 6, 10, QLatin1Char('0')));
        if (!q.exec())
            qFatal("insert failed");
    }
    db.commit();
}

QStringList designCaptions()
{
    QStringList c;
    for (int s = 1; s <= fields::SlotCount; ++s)
        c << QString::fromUtf8(fields::slot(s).designCaption);
    return c;
}

// Every record of the base as search results, in the one-column list.
reports::ListReport oneColumnList(const QString &folder)
{
    search::SavedSearch s;
    ResultQuery query;
    query.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), s, true, 1));
    query.open();
    const QSharedPointer<const ResultSet> rows = query.results();
    reports::ListSettings settings;
    settings.captions = designCaptions();
    settings.picturesPath = folder;
    settings.printedAt = QDateTime::currentDateTime();
    return reports::ListReport(rows->size(), [rows](int i) { return rows->row(i); }, settings);
}

// The cards of the records with serial numbers 1 to `last`, the note
// printed, both photos too unless told otherwise.
reports::CardReport cardReport(const QString &folder, int last, bool photos = true)
{
    reports::RangeRequest r;
    r.table = QStringLiteral("COLLECT1");
    r.field = QStringLiteral("NumSerie");
    r.first = QStringLiteral("SN000001");
    r.last = QStringLiteral("SN%1").arg(last, 6, 10, QLatin1Char('0'));
    r.startReference = QString(); // every card of the first value
    const reports::CardRange range = reports::selectCardRange(r);
    std::array<bool, fields::SlotCount + 1> none{};
    return reports::CardReport(range, reports::cardSetup(designCaptions(), none, true), {photos, photos}, folder);
}

void listPdf(const QString &folder, const QString &out)
{
    benchsupport::measure(QStringLiteral("list"), [&] {
        const reports::ListReport list = oneColumnList(folder);
        const int rows = list.pageCount() * reports::recordsPerPage(reports::ListKind::OneColumn);
        if (!reports::writePdf(list, out))
            qFatal("list PDF not written");
        return QStringLiteral("one-column list of ~%1 results, %2 pages, %3 MiB file")
            .arg(rows)
            .arg(list.pageCount())
            .arg(QFileInfo(out).size() / 1048576.0, 0, 'f', 1);
    });
}

void cardsPdf(const QString &folder, const QString &out)
{
    benchsupport::measure(QStringLiteral("cards"), [&] {
        const reports::CardReport cards = cardReport(folder, 1000);
        if (!reports::writePdf(cards, out))
            qFatal("card PDF not written");
        return QStringLiteral("%1 cards with two photos, %2 MiB file")
            .arg(cards.pageCount())
            .arg(QFileInfo(out).size() / 1048576.0, 0, 'f', 1);
    });
}

void textCardsPdf(const QString &folder, const QString &out)
{
    benchsupport::measure(QStringLiteral("cards-text"), [&] {
        const reports::CardReport cards = cardReport(folder, 1000, false);
        const basestore::ReadingConnection reading(basestore::Connection::instance().path());
        const std::unique_ptr<reports::ReportDocument> own = cards.readingFrom(reading.database());
        if (!own || !reports::writePdf(*own, out))
            qFatal("card PDF not written");
        return QStringLiteral("%1 cards without photos, %2 MiB file")
            .arg(own->pageCount())
            .arg(QFileInfo(out).size() / 1048576.0, 0, 'f', 1);
    });
}

// Catches the preview window when it opens: shows it, waits for its first
// page to be drawn, then closes it.
class PreviewCatcher : public benchsupport::QuietPrompter
{
public:
    QElapsedTimer clock;
    qint64 firstPageMs = -1;
    QString picture; // where to save the window as first drawn
    int showModal(QDialog &dialog) override
    {
        dialog.show();
        QCoreApplication::processEvents();
        const QPixmap shown = dialog.grab();
        firstPageMs = clock.elapsed();
        if (!picture.isEmpty())
            shown.save(picture);
        dialog.reject();
        return dialog.result();
    }
};

// The result is that of the whole preview, up to the window closed.
void previewReport(const QString &name, const reports::ReportDocument &document, const QString &picture)
{
    PreviewCatcher catcher;
    prompts::install(&catcher);
    catcher.picture = picture;
    benchsupport::measure(name, [&] {
        catcher.clock.start();
        reports::preview(document);
        return QStringLiteral("first page drawn after %1 ms, %2 pages, %3 MiB resident after the close")
            .arg(catcher.firstPageMs)
            .arg(document.pageCount())
            .arg(benchsupport::statusKb("VmRSS:") / 1024.0, 0, 'f', 1);
    });
    prompts::install(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 10000);
    const QString mode = options.arg(0);
    Photos = qMax(1, options.number(1, Photos));
    const benchsupport::Workplace place(options);
    const QString folder = place.path() + QLatin1Char('/');
    bool fresh = false;
    const QString base = place.baseOne(&fresh);
    if (fresh)
        makePhotos(folder);
    basestore::Connection::instance().open(base);
    if (fresh)
        fill(options.records);
    const qint64 records = benchsupport::countRows(base, QStringLiteral("COLLECT1"));
    std::printf("%lld records, %d photos of 1600 x 1200; peak before the reports %.1f MiB\n", records, Photos,
                benchsupport::statusKb("VmHWM:") / 1024.0);
    if (mode.isEmpty() || mode == QLatin1String("list"))
        listPdf(folder, folder + QStringLiteral("list.pdf"));
    if (mode.isEmpty() || mode == QLatin1String("cards"))
        cardsPdf(folder, folder + QStringLiteral("cards.pdf"));
    if (mode == QLatin1String("cards-text"))
        textCardsPdf(folder, folder + QStringLiteral("cards-text.pdf"));
    const QString picture = options.keep.isEmpty() && options.use.isEmpty() ? QString() : folder + QStringLiteral("preview.png");
    if (mode == QLatin1String("preview-list"))
        previewReport(QStringLiteral("preview-list"), oneColumnList(folder), picture);
    if (mode == QLatin1String("preview-cards"))
        previewReport(QStringLiteral("preview-cards"), cardReport(folder, int(records)), picture);
    basestore::Connection::instance().close();
    return 0;
}
