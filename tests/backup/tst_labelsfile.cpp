// The labels file: the exact bytes of its fields and records, the file made
// from the settings, and reading one record back.

#include "coreenv.h"

#include "backup/labelsfile.h"
#include "platform/settingsstore.h"

#include <QTest>

using namespace testenv;

class LabelsFileTest : public QObject
{
    Q_OBJECT
private slots:
    void fieldBytes_data();
    void fieldBytes();
    void fileFromSettings();
    void recordsReadBack();
};

void LabelsFileTest::fieldBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short, padded") << QStringLiteral("Pays") << 16 << QByteArray("Pays\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("exactly 16, no NUL") << QStringLiteral("ABCDEFGHIJKLMNOP") << 16 << QByteArray("ABCDEFGHIJKLMNOP");
    QTest::newRow("20 cut to 16") << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << 16 << QByteArray("ABCDEFGHIJKLMNOP");
    QTest::newRow("accented, one byte each")
        << QStringLiteral("Année € œ") << 16 << QByteArray("Ann\xE9" "e \x80 \x9C\0\0\0\0\0\0\0", 16);
    QTest::newRow("accents cut by bytes") << QStringLiteral("éééééééééééééééééé") << 16 << QByteArray(16, '\xE9');
    QTest::newRow("empty") << QString() << 16 << QByteArray(16, '\0');
    QTest::newRow("name of 40 cut to 32") << QString(40, QLatin1Char('n')) << 32 << QByteArray(32, 'n');
}

void LabelsFileTest::fieldBytes()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, bytes);
    QCOMPARE(backup::labelsField(text, width), bytes);
    // Read back, a field gives its text as far as it fits.
    QCOMPARE(backup::labelsFieldText(bytes), text.left(width));
}

void LabelsFileTest::fileFromSettings()
{
    TempInstall install;
    const QString file = install.settingsFile();
    setString(file, QStringLiteral("NameBase3"), QStringLiteral("Lampes rares"));
    setString(file, QStringLiteral("3L01"), QStringLiteral("Référence"));
    setString(file, QStringLiteral("3L02"), QStringLiteral("ABCDEFGHIJKLMNOP"));
    setString(file, QStringLiteral("3L03"), QStringLiteral("Pays"));
    removeValue(file, QStringLiteral("3L07"));
    // A value of the wrong kind is as good as missing; the file still holds
    // every record.
    setDword(file, QStringLiteral("3L24"), 5);

    const QByteArray bytes = backup::labelsFileFromSettings(settings::AppPathsKey(file));
    QCOMPARE(bytes.size(), 2912);
    QCOMPARE(bytes.mid(832, 32), backup::labelsField(QStringLiteral("Lampes rares"), 32));
    QCOMPARE(bytes.mid(864, 16), QByteArray("R\xE9" "f\xE9rence\0\0\0\0\0\0\0", 16));
    QCOMPARE(bytes.mid(880, 16), QByteArray("ABCDEFGHIJKLMNOP"));
    QCOMPARE(bytes.mid(896, 16), backup::labelsField(QStringLiteral("Pays"), 16));
    QCOMPARE(bytes.mid(960, 16), QByteArray(16, '\0'));
    QCOMPARE(bytes.mid(832 + 32 + 23 * 16, 16), QByteArray(16, '\0'));
    // The other bases carry what the installer stored.
    QCOMPARE(bytes.left(32), backup::labelsField(readString(file, QStringLiteral("NameBase1")), 32));
    QCOMPARE(bytes.mid(2496 + 32, 16), backup::labelsField(readString(file, QStringLiteral("7L01")), 16));
}

void LabelsFileTest::recordsReadBack()
{
    QStringList captions;
    for (int s = 1; s <= 24; ++s)
        captions << QStringLiteral("Champ %1").arg(s);
    captions[0] = QStringLiteral("ABCDEFGHIJKLMNOP"); // full field, then the next one at once
    captions[6] = QString();
    QByteArray file;
    for (int n = 1; n <= 7; ++n)
        file += backup::labelsRecord(QStringLiteral("Base numéro %1").arg(n), n == 3 ? captions : QStringList());

    const auto three = backup::readLabelsRecord(file, 3);
    QVERIFY(three);
    QCOMPARE(three->name, QStringLiteral("Base numéro 3"));
    QCOMPARE(three->captions, captions);
    QCOMPARE(backup::readLabelsRecord(file, 4)->captions, QStringList(24, QString()));

    // A file cut inside record 7 still gives record 6 whole, but no record 7.
    const QByteArray cut = file.left(2912 - 1);
    QVERIFY(backup::readLabelsRecord(cut, 6));
    QVERIFY(!backup::readLabelsRecord(cut, 7));
    QVERIFY(!backup::readLabelsRecord(QByteArray(), 1));
}

QTEST_MAIN(LabelsFileTest)
#include "tst_labelsfile.moc"
