// Times the card and the main list over a large base with the real main
// window (offscreen): start-up to the first card, a sort by a column title,
// moving to the last record, choosing another second column; and the peak
// memory of the process.
//
//   bench_card [--records N] [--keep DIR | --use DIR]
//
// With --keep the installation (settings file, bases, pictures) stays in
// DIR, so the program can be run on it:
//   VITRORAMA_SETTINGS=DIR/Vitrorama.reg vitrorama

#include "benchsupport.h"

#include "shell/appstate.h"
#include "card/ui/mainlistview.h"
#include "platform/basestore.h"
#include "shell/ui/appwindows.h"
#include "shell/installer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Fourteen names; fillBase picks one with bounded(14) and with i % 14, so the list and those two
// numbers must change together.
const char *const Builders[] = {"Ducretet", "Philips", "Radiola", "Pathé", "Télefunken", "Sonora", "Émerson",
                                "Zénith", "Grundig", "Schneider", "Érésco", "Ariane", "Blaupunkt", "Océanic"};
// Ten entries, picked with bounded(10) in fillBase.
const char *const Countries[] = {"France", "Allemagne", "Belgique", "États-Unis", "Pays-Bas", "Italie", "Suisse",
                                 "Royaume-Uni", "france", "Autriche"};
// Eight entries, picked both by i % 8 and by bounded(8).
const char *const Types[] = {"Poste secteur", "Poste batterie", "Ampli", "Lampe", "Récepteur ondes courtes",
                             "Émetteur", "Tuner", "Électrophone"};
// Five entries, picked with bounded(5).
const char *const TubeSets[] = {"ECH3 ECF1 EBL1 1883", "6A7 6B7 42 80", "AK2 AF3 ABC1 AL4 AZ1", "UCH42 UAF42 UL41 UY41",
                                "ECC85 ECH81 EBF80 EL84 EZ80"};

// A picture of a set: cabinet, dial, loudspeaker cloth and its name.
void drawSet(const QString &path, int n, const QString &name)
{
    // A 640×480 picture is drawn and saved as JPEG at quality 85; the result of save is not
    // checked, so a picture that fails to write shows up only as a missing picture in the card.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xEE, 0xE0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Hue and value vary with n so the sets look different: for n = 3, hue is 20 + 21 % 20 = 21
    // and value is 90 + 39 % 80 = 129.
    const QColor wood = QColor::fromHsv(20 + (n * 7) % 20, 160, 90 + (n * 13) % 80);
    p.setBrush(wood);
    p.setPen(QPen(wood.darker(160), 6));
    p.drawRoundedRect(QRect(60, 60, 520, 360), 60, 60);
    p.setBrush(QColor(0xD8, 0xC8, 0x90));
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(110, 110, 240, 200);
    // Horizontal lines every 8 pixels, from y 115 to 307, inside the rectangle drawn just above.
    for (int y = 115; y < 310; y += 8)
        p.drawLine(112, y, 348, y);
    p.setBrush(QColor(0xFF, 0xF8, 0xD0));
    p.drawEllipse(QPoint(460, 190), 80, 80);
    // The needle's end is offset by (n * 17) % 70 − 35, between −35 and 34; for n = 2 that is 34 −
    // 35 = −1, so it ends at x 459.
    p.drawLine(460, 190, 460 + (n * 17) % 70 - 35, 130);
    p.setBrush(Qt::black);
    for (int k = 0; k < 3; ++k)
        p.drawEllipse(QPoint(150 + k * 150, 360), 22, 22);
    QFont f = p.font();
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(60, 420, 520, 50), Qt::AlignCenter, name);
    p.end();
    image.save(path, "JPEG", 85);
}

// The pictures argument must end with a separator, because the sub-folder names are appended to it
// directly.
void fillBase(const QString &baseFile, const QString &pictures, int records)
{
    // At most 24 pictures are drawn, however many records are made, and the records share them.
    const int distinctPictures = qMin(records, 24);
    QDir().mkpath(pictures + QStringLiteral("sets"));
    QDir().mkpath(pictures + QStringLiteral("details"));
    // A fixed seed gives the same records on every fresh fill, so timings from different runs
    // compare on the same data.
    QRandomGenerator rnd(1950);
    for (int i = 0; i < distinctPictures; ++i) {
        drawSet(pictures + QStringLiteral("sets/%1.jpg").arg(i), i, QString::fromUtf8(Builders[i % 14]));
        // Detail pictures exist only for indexes divisible by 3 (0, 3, … 21 when there are 24),
        // which is the same test used for Picture2 below.
        if (i % 3 == 0)
            drawSet(pictures + QStringLiteral("details/%1.jpg").arg(i), i + 5, QStringLiteral("Détail %1").arg(i));
    }
    {
        // The database object lives in this block so that it is gone before removeDatabase under
        // the same connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(baseFile);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(baseFile));
        // One transaction around all the inserts; without it each insert would commit on its own.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, "
                                 "Picture2, Alias, Type, Quantity, Builder, Tubes, Etat, NumSerie) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 1; i <= records; ++i) {
            const int b = int(rnd.bounded(14));
            const QString builder = QString::fromUtf8(Builders[b]);
            // For example, a builder name, then a letter from A to Z, then a number from 0 to 999.
            const QString reference = QStringLiteral("%1 %2%3").arg(builder).arg(QChar('A' + rnd.bounded(26))).arg(rnd.bounded(1000));
            const int picture = int(rnd.bounded(distinctPictures));
            // The values are bound in the order of the column list above; a new column needs its
            // bind at the same position.
            q.addBindValue(double(i));
            q.addBindValue(reference);
            q.addBindValue(QStringLiteral("%1 à %2 lampes").arg(QString::fromUtf8(Types[i % 8])).arg(3 + i % 6));
            q.addBindValue(QString::fromUtf8(Countries[rnd.bounded(10)]));
            q.addBindValue(QString::number(1925 + rnd.bounded(40)));
            q.addBindValue(QStringLiteral("Acquis en %1. Restauré : condensateurs changés, ébénisterie revernie.\n"
                                          "Fonctionne en PO et GO.").arg(1980 + i % 40));
            // Paths use backslashes and are relative to the pictures folder passed in.
            q.addBindValue(QStringLiteral("sets\\%1.jpg").arg(picture));
            // This is empty unless the chosen picture has a detail, so the card sees both cases.
            q.addBindValue(picture % 3 == 0 ? QStringLiteral("details\\%1.jpg").arg(picture) : QString());
            q.addBindValue(QStringLiteral("Modèle %1").arg(rnd.bounded(500)));
            q.addBindValue(QString::fromUtf8(Types[rnd.bounded(8)]));
            q.addBindValue(double(rnd.bounded(13)));
            q.addBindValue(builder);
            q.addBindValue(QString::fromUtf8(TubeSets[rnd.bounded(5)]));
            q.addBindValue(i % 4 == 0 ? QStringLiteral("À restaurer") : QStringLiteral("Bon état"));
            q.addBindValue(QString::number(100000 + i));
            if (!q.exec())
                qFatal("insert failed: %s", qPrintable(q.lastError().text()));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
}

// Sends a press and a release synchronously, as a real keystroke would reach the widget.
void sendKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    benchsupport::Installation install(options);
    QTextStream out(stdout);
    // Only a fresh installation is filled; one reused with --use keeps its records and pictures.
    if (install.fresh()) {
        QElapsedTimer fill;
        fill.start();
        fillBase(install.baseFile(1), install.options.picturesFolder + QStringLiteral("/Base1/"), options.records);
        out << "base filled in " << fill.elapsed() << " ms\n";
    }
    out << "records: " << install.records(1) << "\n";
    out.flush();

    // The windows are held by pointer so that their construction falls inside the timed "start"
    // step.
    std::unique_ptr<shell::AppWindows> windows;
    benchsupport::measure(QStringLiteral("start"), [&] {
        windows = std::make_unique<shell::AppWindows>();
        windows->start();
        // Pending events are processed so that the first card, with its picture, is drawn before
        // the clock stops.
        QApplication::processEvents();
        const TForm1 &form = windows->form;
        return QStringLiteral("start-up to the first card (%1, picture %2)")
            .arg(form.ctl<QLabel>(QStringLiteral("DBText1"))->text(),
                 form.ctl<QLabel>(QStringLiteral("Image1"))->pixmap().isNull() ? QStringLiteral("none") : QStringLiteral("shown"));
    });

    TForm1 &form = windows->form;
    auto *grid = form.ctl<QTableView>(QStringLiteral("DBGrid1"));
    benchsupport::measure(QStringLiteral("sort-country"), [&] {
        // Column 4 is the one the result text calls Country; the first card's label shows the
        // record that sorts first.
        form.runCommand([&form] { form.mainList()->mainListTitleSort(4); });
        QApplication::processEvents();
        return QStringLiteral("title sort by Country, first: %1").arg(form.ctl<QLabel>(QStringLiteral("DBText1"))->text());
    });
    benchsupport::measure(QStringLiteral("sort-reference"), [&] {
        form.runCommand([&form] { form.mainList()->mainListTitleSort(2); });
        QApplication::processEvents();
        return QStringLiteral("title sort by Reference");
    });
    benchsupport::measure(QStringLiteral("last"), [&] {
        // The grid needs focus to take the End key as a move to the last row.
        grid->setFocus();
        sendKey(grid, Qt::Key_End);
        QApplication::processEvents();
        // currentRow counts from zero, hence the + 1.
        return QStringLiteral("move to the last record, row %1: %2")
            .arg(::app().base().mainList().currentRow() + 1)
            .arg(form.ctl<QLabel>(QStringLiteral("DBText1"))->text());
    });
    benchsupport::measure(QStringLiteral("second-column"), [&] {
        // Column 9 is the one the result text calls Type.
        form.runCommand([&form] { form.mainList()->chooseSecondColumn(9); });
        QApplication::processEvents();
        return QStringLiteral("second column Type");
    });
    form.hide();
    return 0;
}
