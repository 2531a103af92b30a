// Times the card and the main list over a large base with the real main
// window (offscreen): start-up to the first card, a sort by a column title,
// moving to the last record, choosing another second column; and the peak
// memory of the process.
//
//   bench_card [--records N] [--keep FOLDER]
//
// With --keep the installation (settings file, bases, pictures) stays in
// FOLDER, so the program can be run on it:
//   VITRORAMA_SETTINGS=FOLDER/Vitrorama.reg vitrorama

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

const char *const Builders[] = {"Ducretet", "Philips", "Radiola", "Pathé", "Télefunken", "Sonora", "Émerson",
                                "Zénith", "Grundig", "Schneider", "Érésco", "Ariane", "Blaupunkt", "Océanic"};
const char *const Countries[] = {"France", "Allemagne", "Belgique", "États-Unis", "Pays-Bas", "Italie", "Suisse",
                                 "Royaume-Uni", "france", "Autriche"};
const char *const Types[] = {"Poste secteur", "Poste batterie", "Ampli", "Lampe", "Récepteur ondes courtes",
                             "Émetteur", "Tuner", "Électrophone"};
const char *const TubeSets[] = {"ECH3 ECF1 EBL1 1883", "6A7 6B7 42 80", "AK2 AF3 ABC1 AL4 AZ1", "UCH42 UAF42 UL41 UY41",
                                "ECC85 ECH81 EBF80 EL84 EZ80"};

// A picture of a set: cabinet, dial, loudspeaker cloth and its name.
void drawSet(const QString &path, int n, const QString &name)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xEE, 0xE0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor wood = QColor::fromHsv(20 + (n * 7) % 20, 160, 90 + (n * 13) % 80);
    p.setBrush(wood);
    p.setPen(QPen(wood.darker(160), 6));
    p.drawRoundedRect(QRect(60, 60, 520, 360), 60, 60);
    p.setBrush(QColor(0xD8, 0xC8, 0x90));
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(110, 110, 240, 200);
    for (int y = 115; y < 310; y += 8)
        p.drawLine(112, y, 348, y);
    p.setBrush(QColor(0xFF, 0xF8, 0xD0));
    p.drawEllipse(QPoint(460, 190), 80, 80);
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

void fillBase(const QString &baseFile, const QString &pictures, int records)
{
    const int distinctPictures = qMin(records, 24);
    QDir().mkpath(pictures + QStringLiteral("sets"));
    QDir().mkpath(pictures + QStringLiteral("details"));
    QRandomGenerator rnd(1950);
    for (int i = 0; i < distinctPictures; ++i) {
        drawSet(pictures + QStringLiteral("sets/%1.jpg").arg(i), i, QString::fromUtf8(Builders[i % 14]));
        if (i % 3 == 0)
            drawSet(pictures + QStringLiteral("details/%1.jpg").arg(i), i + 5, QStringLiteral("Détail %1").arg(i));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(baseFile);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(baseFile));
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO COLLECT1 (IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, "
                                 "Picture2, Alias, Type, Quantity, Builder, Tubes, Etat, NumSerie) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 1; i <= records; ++i) {
            const int b = int(rnd.bounded(14));
            const QString builder = QString::fromUtf8(Builders[b]);
            const QString reference = QStringLiteral("%1 %2%3").arg(builder).arg(QChar('A' + rnd.bounded(26))).arg(rnd.bounded(1000));
            const int picture = int(rnd.bounded(distinctPictures));
            q.addBindValue(double(i));
            q.addBindValue(reference);
            q.addBindValue(QStringLiteral("%1 à %2 lampes").arg(QString::fromUtf8(Types[i % 8])).arg(3 + i % 6));
            q.addBindValue(QString::fromUtf8(Countries[rnd.bounded(10)]));
            q.addBindValue(QString::number(1925 + rnd.bounded(40)));
            q.addBindValue(QStringLiteral("Acquis en %1. Restauré : condensateurs changés, ébénisterie revernie.\n"
                                          "Fonctionne en PO et GO.").arg(1980 + i % 40));
            q.addBindValue(QStringLiteral("sets\\%1.jpg").arg(picture));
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
    int records = 100000;
    QString keep;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--records") && i + 1 < args.size())
            records = args[++i].toInt();
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
    }
    QTemporaryDir temp;
    const QString root = keep.isEmpty() ? temp.path() : QDir(keep).absolutePath();
    QDir().mkpath(root);
    installer::Options o;
    o.settingsFile = root + QStringLiteral("/Vitrorama.reg");
    o.databaseFolder = root + QStringLiteral("/bases");
    o.picturesFolder = root + QStringLiteral("/pictures");
    o.executable = QApplication::applicationDirPath() + QStringLiteral("/../bin/vitrorama");
    const installer::Result installed = installer::install(o);
    if (!installed.errors.isEmpty())
        qFatal("install failed: %s", qPrintable(installed.errors.join(QLatin1Char('\n'))));
    qputenv("VITRORAMA_SETTINGS", o.settingsFile.toLocal8Bit());
    const QString baseFile = o.databaseFolder + QStringLiteral("/COLLECT1.DB");
    const QString pictures = o.picturesFolder + QStringLiteral("/Base1/");

    QElapsedTimer fill;
    fill.start();
    fillBase(baseFile, pictures, records);
    QTextStream out(stdout);
    out << "records: " << records << "  (base filled in " << fill.elapsed() << " ms)\n";
    const long rssBefore = benchsupport::statusKb("VmHWM:");

    QElapsedTimer t;
    t.start();
    shell::AppWindows windows;
    windows.start();
    TForm1 &form = windows.form;
    QApplication::processEvents();
    const qint64 startup = t.elapsed();
    out << "start-up to first card:  " << startup << " ms  (card: "
        << form.ctl<QLabel>(QStringLiteral("DBText1"))->text() << ", picture "
        << (form.ctl<QLabel>(QStringLiteral("Image1"))->pixmap().isNull() ? "none" : "shown") << ")\n";

    auto *grid = form.ctl<QTableView>(QStringLiteral("DBGrid1"));
    t.restart();
    form.runCommand([&form] { form.mainList()->mainListTitleSort(4); });
    QApplication::processEvents();
    out << "title sort (Country):    " << t.elapsed() << " ms  (first: "
        << form.ctl<QLabel>(QStringLiteral("DBText1"))->text() << ")\n";

    t.restart();
    form.runCommand([&form] { form.mainList()->mainListTitleSort(2); });
    QApplication::processEvents();
    out << "title sort (Reference):  " << t.elapsed() << " ms\n";

    t.restart();
    grid->setFocus();
    sendKey(grid, Qt::Key_End);
    QApplication::processEvents();
    out << "move to last record:     " << t.elapsed() << " ms  (row " << ::app().base().Query2.currentRow() + 1 << ": "
        << form.ctl<QLabel>(QStringLiteral("DBText1"))->text() << ")\n";

    t.restart();
    form.runCommand([&form] { form.mainList()->chooseSecondColumn(9); });
    QApplication::processEvents();
    out << "second column (Type):    " << t.elapsed() << " ms\n";

    const long rss = benchsupport::statusKb("VmHWM:");
    out << "peak memory (VmHWM):     " << rss / 1024 << " MB  (before the window: " << rssBefore / 1024 << " MB)\n";
    out.flush();
    form.hide();
    return 0;
}
