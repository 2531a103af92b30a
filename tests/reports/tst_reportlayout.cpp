// The layouts of the card report and of the two list reports, checked
// without painting, over picture files made by the test.

#include "reports/cardreport.h"
#include "reports/listreports.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace reports;

namespace {

// Writes a solid image of the given size; a failed save records a test failure through QVERIFY,
// which returns from this helper only, so the caller carries on.
void makePicture(const QString &path, const QSize &size, const char *format = "JPEG")
{
    // QImage::save does not create folders, so the parent folder is made first for names such as
    // sub/tall.bmp.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x80, 0xC0));
    QVERIFY(image.save(path, format));
}

// Writes raw bytes, used here to give a picture extension to a file that no image reader can
// decode.
void makeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Entry s - 1 holds slot s's design caption, so tests change a slot's caption by that index, for
// example 19 for slot 20.
QStringList designCaptions()
{
    QStringList c;
    for (int s = 1; s <= fields::SlotCount; ++s)
        c << QString::fromUtf8(fields::slot(s).designCaption);
    return c;
}

// Index 0 is unused so the array can be indexed by 1-based card positions; value-initialising it
// marks every position as not private.
std::array<bool, fields::SlotCount + 1> noPrivate()
{
    return {};
}

CollectionRecord record(const QMap<QString, QVariant> &values)
{
    CollectionRecord r;
    for (auto it = values.begin(); it != values.end(); ++it)
        r.setValue(it.key(), it.value());
    return r;
}

// Every slot gets a string, empty unless named; each key must be a field that slotByField maps to
// a slot, since its result is dereferenced directly.
ResultRow resultRow(const QMap<QString, QString> &values)
{
    ResultRow row;
    row.values.resize(fields::SlotCount);
    for (auto it = values.begin(); it != values.end(); ++it)
        row.values[fields::slotByField(it.key())->number - 1] = it.value();
    return row;
}

} // namespace

// Each slot with a _data twin runs once per row added there, with QFETCH reading that row's
// columns.
class ReportLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    // Alone, a photo is 250 wide: 640x480 gives 250 * 480 / 640 = 187.5, kept as 187, and 480x640
    // would be 333 tall, squeezed to 330; with both options each is 160 high, so 640x480 gives 160
    // * 640 / 480 = 213, and photo 2 sits 170 lower at y 175.
    void cardPhotoPlaces_data()
    {
        QTest::addColumn<QSize>("photo1");
        QTest::addColumn<QSize>("photo2");
        QTest::addColumn<bool>("option1");
        QTest::addColumn<bool>("option2");
        QTest::addColumn<QRectF>("place1");
        QTest::addColumn<QRectF>("place2");
        // A default QRectF means the photo gets no place and is not printed; an invalid QSize
        // stands for a missing photo.
        const QRectF none;
        QTest::newRow("photo 1 alone, 640x480") << QSize(640, 480) << QSize(640, 480) << true << false
                                                << QRectF(440, 16, 250, 187) << none;
        QTest::newRow("photo 1 alone, tall: squeezed to 330")
            << QSize(480, 640) << QSize() << true << false << QRectF(440, 16, 250, 330) << none;
        QTest::newRow("photo 2 alone") << QSize(640, 480) << QSize(640, 480) << false << true << none
                                       << QRectF(440, 16, 250, 187);
        QTest::newRow("both, 640x480") << QSize(640, 480) << QSize(640, 480) << true << true
                                       << QRectF(420, 5, 213, 160) << QRectF(420, 175, 213, 160);
        // At this ratio the width is the one fixed, at 260, giving 260 * 400 / 800 = 130 high.
        QTest::newRow("both, 800x400: ratio 0.5 is wide") << QSize(800, 400) << QSize(800, 400) << true << true
                                                         << QRectF(420, 5, 260, 130) << QRectF(420, 175, 260, 130);
        // Exactly, 160 * 3000 / 2000 is 240; the expected 239 comes from computing in single
        // precision.
        QTest::newRow("both, 3000x2000: single precision gives 239")
            << QSize(3000, 2000) << QSize(3000, 2000) << true << true << QRectF(420, 5, 239, 160)
            << QRectF(420, 175, 239, 160);
        // Photo 2 does not move up into the empty upper place.
        QTest::newRow("both, photo 1 missing: photo 2 in its own place")
            << QSize() << QSize(640, 480) << true << true << none << QRectF(420, 175, 213, 160);
        QTest::newRow("both, photo 2 missing") << QSize(640, 480) << QSize() << true << true
                                               << QRectF(420, 5, 213, 160) << none;
        QTest::newRow("photo 2 option alone, no photo 2") << QSize(640, 480) << QSize() << false << true << none
                                                          << none;
        // The 4000x100 panorama is 298 wide and 298 * 100 / 4000 = 7.45, kept as 7, high, within
        // photo 1's band.
        QTest::newRow("both, panorama kept on the band") << QSize(4000, 100) << QSize(640, 480) << true << true
                                                         << QRectF(420, 5, 298, 7) << QRectF(420, 175, 213, 160);
        QTest::newRow("no option") << QSize(640, 480) << QSize(640, 480) << false << false << none << none;
    }
    void cardPhotoPlaces()
    {
        QFETCH(QSize, photo1);
        QFETCH(QSize, photo2);
        QFETCH(bool, option1);
        QFETCH(bool, option2);
        QFETCH(QRectF, place1);
        QFETCH(QRectF, place2);
        // photoPlaces works from the sizes alone, without reading any file.
        const PhotoPlaces p = photoPlaces(photo1, photo2, PhotoOptions{option1, option2});
        QCOMPARE(p.photo1, place1);
        QCOMPARE(p.photo2, place2);
    }

    // Files that cannot be read are skipped one by one: a damaged photo 1
    // leaves photo 2 in its place, and each card is placed from its own
    // photos only.
    void cardPhotosFromFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        makePicture(folder + "wide.jpg", QSize(640, 480));
        makePicture(folder + "sub/tall.bmp", QSize(300, 600), "BMP");
        // bad.jpg has a picture extension but no image data.
        makeFile(folder + "bad.jpg", "not a picture");
        makePicture(folder + "photo.png", QSize(640, 480), "PNG");
        const CardSetup setup = cardSetup(designCaptions(), noPrivate(), true);
        const PhotoOptions both{true, true};

        const QList<CollectionRecord> cards{
            record({{"Reference", "A"}, {"Picture1", "bad.jpg"}, {"Picture2", "wide.jpg"}}),
            record({{"Reference", "B"}, {"Picture1", "sub\\tall.bmp"}}),
            record({{"Reference", "C"}, {"Picture1", "photo.png"}, {"Picture2", "missing.jpg"}}),
        };
        // Records are fetched by index through the callback, which captures cards by reference, so
        // the list must outlive the report.
        CardReport report(int(cards.size()), [&cards](int i) { return cards[i]; }, setup, both, folder);
        // One page per card.
        QCOMPARE(report.pageCount(), 3);

        const ReportPage a = report.page(0);
        QCOMPARE(a.pictures.size(), 1);
        QCOMPARE(a.pictures[0].path, folder + "wide.jpg");
        // Photo 2 keeps its lower box at y 175 rather than moving up.
        QCOMPARE(a.pictures[0].box, QRectF(420, 175, 213, 160));
        const ReportPage b = report.page(1);
        QCOMPARE(b.pictures.size(), 1);
        // The stored backslash comes back as a forward slash in the path.
        QCOMPARE(b.pictures[0].path, folder + "sub/tall.bmp");
        // With both options the height is 160, so 300x600 gives 160 * 300 / 600 = 80 wide.
        QCOMPARE(b.pictures[0].box, QRectF(420, 5, 80, 160));
        // Card C's page has no picture, even though photo.png was written.
        QVERIFY(report.page(2).pictures.isEmpty());
    }

    void cardFields_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QString>("quantityCaption");
        QTest::addColumn<bool>("printNote");
        QTest::addColumn<QString>("noteCaption");
        QTest::addColumn<bool>("quantityCaptionPrints");
        QTest::addColumn<bool>("quantityValuePrints");
        QTest::addColumn<bool>("notePrints");
        // A quantity that rounds to 0, as 0.4 does, prints its caption but not its value; a
        // caption starting with _ or an empty one hides both, and the note needs the option, a
        // caption and no leading _.
        QTest::newRow("quantity 0") << QVariant(0.0) << "Nb tubes" << true << "Note" << true << false << true;
        QTest::newRow("quantity 0.4 rounds to 0") << QVariant(0.4) << "Nb tubes" << true << "Note" << true << false
                                                  << true;
        QTest::newRow("quantity 2") << QVariant(2.0) << "Nb tubes" << true << "Note" << true << true << true;
        QTest::newRow("quantity private") << QVariant(2.0) << "_Nb tubes" << true << "Note" << false << false << true;
        QTest::newRow("quantity hidden") << QVariant(2.0) << "" << true << "Note" << false << false << true;
        QTest::newRow("note option off") << QVariant(2.0) << "Nb tubes" << false << "Note" << true << true << false;
        QTest::newRow("note caption empty") << QVariant(2.0) << "Nb tubes" << true << "" << true << true << false;
        QTest::newRow("note private") << QVariant(2.0) << "Nb tubes" << true << "_Note" << true << true << false;
    }
    void cardFields()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QString, quantityCaption);
        QFETCH(bool, printNote);
        QFETCH(QString, noteCaption);
        QFETCH(bool, quantityCaptionPrints);
        QFETCH(bool, quantityValuePrints);
        QFETCH(bool, notePrints);
        QStringList captions = designCaptions();
        // Index 19 is slot 20 and index 23 slot 24, the slots this test uses for the quantity and
        // the note.
        captions[19] = quantityCaption;
        captions[23] = noteCaption;
        // Private flags are indexed by card position, not by slot number, and set where the
        // caption starts with _.
        std::array<bool, fields::SlotCount + 1> flags{};
        for (int s = 1; s <= fields::SlotCount; ++s)
            flags[fields::slot(s).cardPosition] = captions[s - 1].startsWith(QLatin1Char('_'));
        const CardSetup setup = cardSetup(captions, flags, printNote);
        // No photo options and no folder, so only texts are placed on the page.
        const ReportPage page = cardPage(
            record({{"Reference", "Ref-1"}, {"Quantity", quantity}, {"Note", "Bought in 1962"}}), setup, {}, QString());

        // An empty caption is not looked up, since it cannot print.
        const ReportText *caption = quantityCaption.isEmpty() ? nullptr : page.findText(quantityCaption);
        QCOMPARE(caption != nullptr, quantityCaptionPrints);
        if (caption)
            QCOMPARE(caption->box, QRectF(8, 318, 100, 17));
        // The value 2.0 is printed as 2.
        QCOMPARE(page.findText(QStringLiteral("2")) != nullptr, quantityValuePrints);
        QCOMPARE(page.findText(QStringLiteral("Bought in 1962")) != nullptr, notePrints);
        // An empty note caption counts as not printed, whatever findText returns for it.
        QCOMPARE(page.findText(noteCaption) != nullptr && !noteCaption.isEmpty(), notePrints);
        const ReportText *reference = page.findText(QStringLiteral("Ref-1"));
        QVERIFY(reference);
        QVERIFY(reference->bold);
        // The reference is bold, at a box that depends on none of the row's columns.
        QCOMPARE(reference->box, QRectF(110, 8, 302, 17));
    }

    // A picture is 65 wide and its height 65 * h / w is cut toward zero: 640x480 gives 48, 480x640
    // and 3x4 give 86, and 300x600 would give 130, capped at 99 in three columns and 122 in one;
    // the 28x32 placeholder prints at half size, 14x16.
    void listPictures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("picture1");
        QTest::addColumn<bool>("noPictures");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("printed");   // empty: no picture
        QTest::addColumn<QSizeF>("size");
        const int one = int(ListKind::OneColumn), three = int(ListKind::ThreeColumns);
        QTest::newRow("640x480") << one << "wide.jpg" << false << true << "wide.jpg" << QSizeF(65, 48);
        QTest::newRow("480x640, one column") << one << "tall.jpg" << false << true << "tall.jpg" << QSizeF(65, 86);
        QTest::newRow("480x640, three columns") << three << "tall.jpg" << false << true << "tall.jpg"
                                                << QSizeF(65, 86);
        QTest::newRow("3x4 cut toward zero") << one << "small.bmp" << false << true << "small.bmp" << QSizeF(65, 86);
        QTest::newRow("300x600, three columns: cap 99") << three << "sub\\narrow.jpg" << false << true
                                                        << "sub/narrow.jpg" << QSizeF(65, 99);
        QTest::newRow("300x600, one column: kept in its band") << one << "sub/narrow.jpg" << false << true
                                                                << "sub/narrow.jpg" << QSizeF(65, 122);
        // With noPictures the placeholder replaces an existing photo, but nothing prints when the
        // photo or the placeholder file is missing.
        QTest::newRow("no picture: placeholder") << one << "wide.jpg" << true << true << "Pas_Image2.bmp"
                                                 << QSizeF(14, 16);
        QTest::newRow("no picture, photo missing") << three << "gone.jpg" << true << true << "" << QSizeF();
        QTest::newRow("no picture, placeholder missing") << one << "wide.jpg" << true << false << "" << QSizeF();
        // An empty name or a file that cannot be decoded gives no picture.
        QTest::newRow("empty name") << one << "" << false << true << "" << QSizeF();
        QTest::newRow("damaged photo") << one << "bad.jpg" << false << true << "" << QSizeF();
    }
    void listPictures()
    {
        QFETCH(int, kind);
        QFETCH(QString, picture1);
        QFETCH(bool, noPictures);
        QFETCH(bool, placeholder);
        QFETCH(QString, printed);
        QFETCH(QSizeF, size);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        makePicture(folder + "wide.jpg", QSize(640, 480));
        makePicture(folder + "tall.jpg", QSize(480, 640));
        makePicture(folder + "small.bmp", QSize(3, 4), "BMP");
        makePicture(folder + "sub/narrow.jpg", QSize(300, 600));
        makeFile(folder + "bad.jpg", "not a picture");
        // Only some rows create the placeholder, so that its absence can be tested.
        if (placeholder)
            makePicture(folder + "Pas_Image2.bmp", QSize(28, 32), "BMP");
        const ReportPicture p = listPicture(ListKind(kind), folder, picture1, noPictures);
        // An empty path means no picture; otherwise the name is resolved under the folder with /
        // separators.
        QCOMPARE(p.path, printed.isEmpty() ? QString() : folder + printed);
        if (!printed.isEmpty())
            QCOMPARE(p.box.size(), size);
    }

    // A picture file replaced by another, even of the same length in bytes,
    // is measured again; one removed has no size.
    void pictureSizeFollowsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.bmp"));
        makePicture(path, QSize(10, 20), "BMP");
        // Each call reads the file as it is now: a new picture at the same path gives its new
        // size, and a non-picture or a removed file gives an invalid QSize.
        QCOMPARE(pictureSize(path), QSize(10, 20));
        makePicture(path, QSize(20, 10), "BMP");
        QCOMPARE(pictureSize(path), QSize(20, 10));
        makeFile(path, "not a picture");
        QCOMPARE(pictureSize(path), QSize());
        QFile::remove(path);
        QCOMPARE(pictureSize(path), QSize());
    }

    // Pages: an empty result still gives a page with its titles; records
    // fill seven bands a page in one column, 27 in three (down each column
    // first).
    void listPages()
    {
        QStringList captions = designCaptions();
        // Index 2 is slot 3 and index 7 slot 8.
        captions[2] = QString();               // Country hidden: empty title
        captions[7] = QStringLiteral("_Type"); // private: printed as is
        ListSettings settings;
        settings.captions = captions;
        settings.printedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7));
        // Rows are numbered from 0, so record i prints as R followed by i.
        auto rows = [](int i) {
            return resultRow({{"Reference", QStringLiteral("R%1").arg(i)}, {"Country", "France"}});
        };

        // Zero records still give one page with the titles, the private caption as written, and
        // the printing date as day/month/year with the time as hours:minutes:seconds.
        ListReport empty(0, rows, settings);
        QCOMPARE(empty.pageCount(), 1);
        ReportPage page = empty.page(0);
        QVERIFY(page.frames.isEmpty());
        QVERIFY(page.findText(QStringLiteral("_Type")));
        QVERIFY(page.findText(QStringLiteral("14/12/2026")));
        QVERIFY(page.findText(QStringLiteral("09:05:07")));

        // 15 records at 7 bands a page give 7 + 7 + 1, so three pages, and page 1 starts with R7.
        ListReport one(15, rows, settings);
        QCOMPARE(one.pageCount(), 3);
        page = one.page(1);
        QCOMPARE(page.frames.size(), 7);
        // The first band starts at y 107 and is 128 high; its texts sit 8 in from the left and 8
        // below its top.
        QCOMPARE(page.frames[0], QRectF(0, 107, 718, 128));
        QCOMPARE(page.findText(QStringLiteral("R7"))->box, QRectF(8, 115, 165, 17));
        QCOMPARE(page.findText(QStringLiteral("France"))->box, QRectF(180, 115, 125, 17));
        QVERIFY(page.findText(QStringLiteral("2")));
        QCOMPARE(one.page(2).frames.size(), 1);

        // 28 records at 27 a page give two pages; three-column pages draw no band frames and do
        // not print the _Type caption.
        settings.kind = ListKind::ThreeColumns;
        ListReport three(28, rows, settings);
        QCOMPARE(three.pageCount(), 2);
        page = three.page(0);
        QVERIFY(page.frames.isEmpty());
        QVERIFY(!page.findText(QStringLiteral("_Type")));
        // Rows in a column are 107 apart; with nine rows a column, R9 opens the second column, one
        // third of the page width to the right.
        QCOMPARE(page.findText(QStringLiteral("R0"))->box.topLeft(), QPointF(75, 4));
        QCOMPARE(page.findText(QStringLiteral("R1"))->box.topLeft(), QPointF(75, 111));
        QCOMPARE(page.findText(QStringLiteral("R9"))->box.left(), 75 + PageWidth / 3);
        // R27 opens page 2 at the first place.
        QCOMPARE(three.page(1).findText(QStringLiteral("R27"))->box.topLeft(), QPointF(75, 4));
    }
};

// Runs each private slot as a test, in the order they are declared.
QTEST_MAIN(ReportLayoutTest)
#include "tst_reportlayout.moc"
