// Times the PDF of the one-column list of 10,000 search results and the PDF
// of 1,000 cards with two photos each, and reports the peak memory.
//
//   bench_reports [list|cards] [records] [folder] [photos]
//
// With a folder (or "-" for none), the PDFs written are copied there to be
// looked at. The records share 100 photos unless another number is given:
// twice as many photos as records shows the case where no photo comes back
// (a record's two photos are i and i + 31, or i and i + records then).
//
// Run one report per process for its own peak memory; with no argument both
// run, one after the other.

#include "platform/basestore.h"
#include "reports/cardrange.h"
#include "reports/cardreport.h"
#include "reports/listreports.h"
#include "reports/reportoutput.h"
#include "search/resultquery.h"
#include "search/searchsql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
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

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

QStringList designCaptions()
{
    QStringList c;
    for (int s = 1; s <= fields::SlotCount; ++s)
        c << QString::fromUtf8(fields::slot(s).designCaption);
    return c;
}

void report(const char *label, const QString &pdf, qint64 ms, int pages)
{
    std::printf("%-34s %6lld ms  %5d pages  %7.1f MiB file  peak %6.1f MiB\n", label, ms, pages,
                QFileInfo(pdf).size() / 1048576.0, peakMiB());
}

void listPdf(const QString &folder, const QString &out)
{
    search::SavedSearch s;
    ResultQuery query;
    query.setStatement(search::searchStatement(QStringLiteral("COLLECT1"), s, true, 1));
    QElapsedTimer t;
    t.start();
    query.open();
    const QSharedPointer<const ResultSet> rows = query.results();
    reports::ListSettings settings;
    settings.captions = designCaptions();
    settings.picturesPath = folder;
    settings.printedAt = QDateTime::currentDateTime();
    reports::ListReport list(rows->size(), [rows](int i) { return rows->row(i); }, settings);
    if (!reports::writePdf(list, out))
        qFatal("list PDF not written");
    report(qPrintable(QStringLiteral("one-column list, %1 results").arg(rows->size())), out, t.elapsed(),
           list.pageCount());
}

void cardsPdf(const QString &folder, const QString &out)
{
    QElapsedTimer t;
    t.start();
    reports::RangeRequest r;
    r.table = QStringLiteral("COLLECT1");
    r.field = QStringLiteral("NumSerie");
    r.first = QStringLiteral("SN000001");
    r.last = QStringLiteral("SN001000");
    r.startReference = QString(); // every card of the first value
    const reports::CardRange range = reports::selectCardRange(r);
    std::array<bool, fields::SlotCount + 1> none{};
    reports::CardReport cards(range, reports::cardSetup(designCaptions(), none, true), {true, true}, folder);
    if (!reports::writePdf(cards, out))
        qFatal("card PDF not written");
    report(qPrintable(QStringLiteral("%1 cards with two photos").arg(range.size())), out, t.elapsed(),
           cards.pageCount());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int records = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    if (argc > 4)
        Photos = qMax(1, QString::fromLocal8Bit(argv[4]).toInt());
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    makePhotos(folder);
    const QString base = folder + QStringLiteral("COLLECT1.DB");
    basestore::createBaseFile(base, QStringLiteral("COLLECT1"));
    basestore::Connection::instance().open(base);
    fill(records);
    std::printf("%d records, %d photos of 1600 x 1200; peak before the reports %.1f MiB\n", records, Photos,
                peakMiB());
    if (mode.isEmpty() || mode == QLatin1String("list"))
        listPdf(folder, folder + QStringLiteral("list.pdf"));
    if (mode.isEmpty() || mode == QLatin1String("cards"))
        cardsPdf(folder, folder + QStringLiteral("cards.pdf"));
    basestore::Connection::instance().close();
    if (argc > 3 && qstrcmp(argv[3], "-") != 0) {
        const QString keep = QString::fromLocal8Bit(argv[3]) + QLatin1Char('/');
        for (const QString name : {QStringLiteral("list.pdf"), QStringLiteral("cards.pdf")}) {
            QFile::remove(keep + name);
            QFile::copy(folder + name, keep + name);
        }
    }
    return 0;
}
