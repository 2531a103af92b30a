// The card of the real main window with picture files made by the test.

#include "testenv.h"

#include "shell/appstate.h"
#include "bases/datamodule.h"
#include "card/cardstate.h"
#include "card/ui/cardpage.h"
#include "card/ui/mainlistview.h"
#include "shell/shellstate.h"
#include "shell/pagekit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace testenv;

namespace {

// Writes a picture of one flat colour in the given format, creating missing folders first; a
// failed save fails the calling test.
void makePicture(const QString &path, const QSize &size, const char *format)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x80, 0xC0));
    QVERIFY(image.save(path, format));
}

// Writes raw bytes to a file, creating missing folders first, so that a test can place damaged or
// hand-made files.
void makeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the size of the pixmap in the card's Image1 label, which is the size after any scaling.
QSize shownSize(TForm1 &f)
{
    return f.ctl<QLabel>(QStringLiteral("Image1"))->pixmap().size();
}

// Makes the record of the given IndexUn current and refreshes the card as
// a click on its row does.
void select(TForm1 &f, double indexUn)
{
    QVERIFY(app().base().mainList().locate(indexUn));
    f.cardPage()->ChooseShownPicture();
}

} // namespace

// Tests of the card page on the real main window; each test writes its own picture files into the
// Session's install folders before the window starts.
class RecordViewTest : public QObject
{
    Q_OBJECT
private slots:
    void fitsPicturesInTheCard_data();
    void fitsPicturesInTheCard();
    void pictureWindowShowsNaturalSize();
    void jpegAndGifNamesShowTheirPicture();
    void damagedFilesBeep_data();
    void damagedFilesBeep();
    void missingOrEmptyPictureHidesWindow();
    void fileButtonsFollowExistingFiles();
    void pictureButtonsPickTheField();
    void emptyCaptionHidesValueAndButton();
};

// The field that names the picture, the picture's own size, the Ima1_icone setting, and the size
// the card is expected to show.
void RecordViewTest::fitsPicturesInTheCard_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QSize>("shown");
    // A picture larger than the card is scaled down to a width of 320 and keeps its shape: 1000 *
    // 320 / 1500 = 213.3, which is shown as 213.
    QTest::newRow("large Picture1, icon") << "Picture1" << QSize(1500, 1000) << true << QSize(320, 213);
    QTest::newRow("large Picture1") << "Picture1" << QSize(1500, 1000) << false << QSize(320, 213);
    QTest::newRow("small Picture1, icon") << "Picture1" << QSize(32, 32) << true << QSize(32, 32);
    // When the icon setting is off, a small Picture1 is stretched to 320x320; when it is on, the
    // same picture keeps its own 32x32.
    QTest::newRow("small Picture1 stretched") << "Picture1" << QSize(32, 32) << false << QSize(320, 320);
    // Picture2 is stretched even when the icon setting is on, so the setting only affects
    // Picture1.
    QTest::newRow("small Picture2 always stretched") << "Picture2" << QSize(32, 32) << true << QSize(320, 320);
}

void RecordViewTest::fitsPicturesInTheCard()
{
    QFETCH(QString, field);
    QFETCH(QSize, picture);
    QFETCH(bool, icon);
    QFETCH(QSize, shown);
    Session env;
    env.setDword(QStringLiteral("Ima1_icone"), icon ? 1 : 0);
    makePicture(env.install.picturesFolder(1) + "sets/a.jpg", picture, "JPEG");
    // The field holds a backslash path while the file was written under "sets/a.jpg"; the check on
    // currentPicturePath below shows that the stored name is resolved to the slash path inside the
    // pictures folder.
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {field, "sets\\a.jpg"}}});
    TForm1 &f = env.start();
    QCOMPARE(shownSize(f), shown);
    QCOMPARE(f.cardPage()->currentPicturePath(), env.install.picturesFolder(1) + "sets/a.jpg");
    // The image's hint holds the full resolved path of the picture shown.
    QCOMPARE(ui::hint(f.control("Image1")), f.cardPage()->currentPicturePath());
    QCOMPARE(env.prompter.all(), QStringList());
}

void RecordViewTest::pictureWindowShowsNaturalSize()
{
    Session env;
    makePicture(env.install.picturesFolder(1) + "small.bmp", QSize(32, 32), "BMP");
    makePicture(env.install.picturesFolder(1) + "big.jpg", QSize(400, 300), "JPEG");
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "small.bmp"}},
                   {{"IndexUn", 2.0}, {"Reference", "B"}, {"Picture1", "big.jpg"}}});
    TForm1 &f = env.start();
    QVERIFY(env.app().pictureWindow->isHidden());
    QTest::mouseDClick(f.control("Image1"), Qt::LeftButton);
    QVERIFY(env.app().pictureWindow->isVisible());
    QCOMPARE(env.app().pictureWindow->pictureLabel()->pixmap().size(), QSize(32, 32));
    // The window's frame adds 9 pixels in width and 27 in height around the picture: 32x32 gives
    // 41x59 here, and 400x300 gives 409x327 below.
    QCOMPARE(env.app().pictureWindow->frameGeometry().size(), QSize(41, 59));
    QCOMPARE(env.app().pictureWindow->windowTitle(), env.install.picturesFolder(1) + "small.bmp");
    // Once the window is open, changing the record refreshes it with the new picture and resizes
    // it to fit, without another double-click.
    select(f, 2);
    // Visible, it follows the card.
    QVERIFY(env.app().pictureWindow->isVisible());
    QCOMPARE(env.app().pictureWindow->pictureLabel()->pixmap().size(), QSize(400, 300));
    QCOMPARE(env.app().pictureWindow->frameGeometry().size(), QSize(409, 327));
    QTest::mouseDClick(env.app().pictureWindow->pictureLabel(), Qt::LeftButton);
    QVERIFY(env.app().pictureWindow->isHidden());
}

void RecordViewTest::jpegAndGifNamesShowTheirPicture()
{
    Session env;
    makePicture(env.install.picturesFolder(1) + "a.JPEG", QSize(100, 50), "JPEG");
    // Qt reads GIF but does not write it: a one-pixel picture by hand.
    const QString gif = env.install.root() + "/docs/plan.gif";
    // The explicit length of 43 is needed because the bytes contain zeros, and a QByteArray built
    // from a bare char pointer would stop at the first one.
    makeFile(gif, QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                             "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                             43));
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "a.JPEG"}, {"Schema2", gif}}});
    TForm1 &f = env.start();
    // CheckBox3 is checked before the refresh, and the picture and schema buttons are then
    // expected to be visible.
    f.ctl<QCheckBox>("CheckBox3")->setChecked(true);
    f.RefreshRecordView();
    QVERIFY(f.control("BitBtn48")->isVisible());
    QVERIFY(f.control("BitBtn54")->isVisible());
    QCOMPARE(shownSize(f), QSize(100, 50));
    // The schema button switches the card to the Schema2 file, and its one-pixel picture is
    // stretched to 320x320.
    f.ctl<QPushButton>("BitBtn54")->click();
    QVERIFY(app().card().ShowSchema);
    QCOMPARE(shownSize(f), QSize(320, 320));
    QCOMPARE(env.prompter.all(), QStringList());
}

// Both unreadable files make exactly one beep; only the jpg case also produces the message "2".
void RecordViewTest::damagedFilesBeep_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("jpg") << "bad.jpg" << QStringList{"2"};
    QTest::newRow("bmp") << "bad.bmp" << QStringList{};
}

void RecordViewTest::damagedFilesBeep()
{
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    Session env;
    makePicture(env.install.picturesFolder(1) + "good.jpg", QSize(60, 40), "JPEG");
    makeFile(env.install.picturesFolder(1) + name, QByteArray("not a picture at all"));
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "good.jpg"}},
                   {{"IndexUn", 2.0}, {"Reference", "B"}, {"Picture1", name}, {"Note", "kept"}}});
    TForm1 &f = env.start();
    // The picture window is first opened on a good picture and its size is recorded, so the test
    // can check that a failed load leaves the window's size unchanged.
    f.cardPage()->onPictureDoubleClick();
    const QSize before = env.app().pictureWindow->size();
    env.prompter.clear();
    // The switch to the damaged record runs through the form's runCommand, and the beep and
    // messages are counted only after the prompter has been cleared.
    f.runCommand([&f] { select(f, 2); });
    QCOMPARE(env.prompter.beeps, 1);
    QCOMPARE(env.prompter.messages, messages);
    QVERIFY(f.ctl<QLabel>("Image1")->pixmap().isNull());
    QVERIFY(!env.app().pictureWindow->hasPicture());
    // After a failed load the card's image, the window's picture and the hint are all empty, while
    // the window keeps its earlier size.
    QCOMPARE(env.app().pictureWindow->size(), before);
    QCOMPARE(ui::hint(f.control("Image1")), QString());
    // The rest of the card is still brought up to date.
    QCOMPARE(f.ctl<QLineEdit>("Edit15")->text(), name);
    QCOMPARE(f.ctl<ui::NoteEdit>("DBMemo1")->toPlainText(), QStringLiteral("kept"));
}

void RecordViewTest::missingOrEmptyPictureHidesWindow()
{
    Session env;
    makePicture(env.install.picturesFolder(1) + "a.jpg", QSize(60, 40), "JPEG");
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "a.jpg"}},
                   {{"IndexUn", 2.0}, {"Reference", "B"}, {"Picture1", "gone.jpg"}},
                   {{"IndexUn", 3.0}, {"Reference", "C"}, {"Picture2", "a.jpg"}}});
    TForm1 &f = env.start();
    f.cardPage()->onPictureDoubleClick();
    QVERIFY(env.app().pictureWindow->isVisible());
    // A missing file hides a picture window that was open, yet BitBtn48 stays visible and the
    // card's image is emptied.
    select(f, 2);
    QVERIFY(env.app().pictureWindow->isHidden());
    QVERIFY(f.control("BitBtn48")->isVisible());
    QVERIFY(f.ctl<QLabel>("Image1")->pixmap().isNull());
    // With the keys the same field of the next record shows: C's Picture1 is
    // empty, the folder itself is no file.
    QVERIFY(app().base().mainList().locate(3.0));
    f.mainList()->onGridKeyUp(Qt::Key_Down);
    QVERIFY(app().card().ShowPicture1);
    // An empty field name resolves to the pictures folder itself; since that path is a folder and
    // not a file, nothing is shown and no message is raised.
    QCOMPARE(f.cardPage()->currentPicturePath(), app().session().picturesFolder());
    QVERIFY(f.ctl<QLabel>("Image1")->pixmap().isNull());
    QCOMPARE(env.prompter.all(), QStringList());
}

// File buttons show only for files that exist, with one exception: BitBtn25, for Schema2, stays
// visible even though its path does not exist.
void RecordViewTest::fileButtonsFollowExistingFiles()
{
    Session env;
    makePicture(env.install.picturesFolder(1) + "a.jpg", QSize(60, 40), "JPEG");
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "a.jpg"}, {"Picture2", "gone.jpg"},
                    {"Schema2", "/nowhere/manual.pdf"}},
                   {{"IndexUn", 2.0}, {"Reference", "B"}}});
    TForm1 &f = env.start();
    QVERIFY(f.control("BitBtn50")->isVisible());
    QVERIFY(f.control("BitBtn51")->isHidden());
    QVERIFY(f.control("BitBtn25")->isVisible()); // not looked for
    // A record with no picture or file fields hides all six buttons, including those that were
    // visible on the previous record.
    select(f, 2);
    for (const char *b : {"BitBtn50", "BitBtn51", "BitBtn25", "BitBtn48", "BitBtn49", "BitBtn54"})
        QVERIFY2(f.control(QLatin1String(b))->isHidden(), b);
}

// With the picture choice flags, only one of ShowPicture1, ShowPicture2 and ShowSchema is set at a
// time.
void RecordViewTest::pictureButtonsPickTheField()
{
    Session env;
    makePicture(env.install.picturesFolder(1) + "one.jpg", QSize(20, 10), "JPEG");
    makePicture(env.install.picturesFolder(1) + "two.jpg", QSize(10, 20), "JPEG");
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Picture1", "one.jpg"}, {"Picture2", "two.jpg"}}});
    TForm1 &f = env.start();
    f.ctl<QCheckBox>("CheckBox3")->setChecked(true);
    f.ctl<QPushButton>("BitBtn49")->click();
    QVERIFY(!app().card().ShowPicture1 && app().card().ShowPicture2 && !app().card().ShowSchema);
    // Picture2, at 10x20, is scaled until its height reaches 320, which gives 160x320; Picture1
    // below keeps its own 20x10.
    QCOMPARE(shownSize(f), QSize(160, 320));
    f.ctl<QPushButton>("BitBtn48")->click();
    QVERIFY(app().card().ShowPicture1 && !app().card().ShowPicture2);
    QCOMPARE(shownSize(f), QSize(20, 10));
    // The file field is empty: its button changes nothing.
    f.cardPage()->onShowSchema();
    QVERIFY(app().card().ShowPicture1 && !app().card().ShowSchema);
}

// A private field stays private when its caption is emptied, but an empty caption hides that
// field's value and its button; fields 1 and 25 are unaffected.
void RecordViewTest::emptyCaptionHidesValueAndButton()
{
    Session env;
    // The "_Type" caption set under the key 1L08 is paired with isPrivate(8) being true, just as
    // "_Pays" for field 3 is paired with isPrivate(3).
    env.setString(QStringLiteral("1L08"), QStringLiteral("_Type"));
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "A"}, {"Type", "Poste"}}});
    TForm1 &f = env.start();
    QVERIFY(app().session().isPrivate(8));
    QVERIFY(f.control("DBText8")->isVisible());
    QVERIFY(f.control("BitBtn_09")->isVisible());
    testenv::showCaption(8, QString());
    testenv::showCaption(3, QStringLiteral("_Pays"));
    f.RefreshRecordView();
    QVERIFY(f.control("DBText8")->isHidden());
    QVERIFY(f.control("BitBtn_09")->isHidden());
    QVERIFY(app().session().isPrivate(8)); // an empty caption keeps the flag
    QVERIFY(app().session().isPrivate(3));
    QVERIFY(f.control("DBText1")->isVisible());
    QVERIFY(f.control("DBText25")->isVisible());
}

QTEST_MAIN(RecordViewTest)
#include "tst_recordview.moc"
