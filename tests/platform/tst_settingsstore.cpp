// The settings file keeps every value's kind and reads like the registry.

#include "platform/errors.h"
#include "platform/settingsstore.h"
#include "coreenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>


using settings::AppPathsKey;

namespace {

// Each test file starts with the export header line, a blank line and the key line; the value
// lines the tests append follow it.
const char *const Header =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vitrorama_V2.6]\r\n";

// Replaces any file at the path. A failed open fails the test, and the file is closed when the
// QFile goes out of scope.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the call and returns the message of any StoreError it throws, or "(no error)" if it returns
// normally. Other exceptions pass through.
QString storeError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const StoreError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void readsEachKindByTheRegistryRules_data();
    void readsEachKindByTheRegistryRules();
    void writesKeepOtherValuesAndKinds();
    void textWithLineBreaksSurvives();
    void fileEncodings_data();
    void fileEncodings();
    void overlongValuesAreLeftOut_data();
    void overlongValuesAreLeftOut();
    void missingFileIsAClosedKey();
    void failedWriteNamesTheValue();
    void writeCutShortLeavesTheFileUntouched_data();
    void writeCutShortLeavesTheFileUntouched();
};

void SettingsStoreTest::readsEachKindByTheRegistryRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<QString>("expected"); // the value, or the error message

    QTest::newRow("string") << "Language" << false << "F";
    QTest::newRow("names ignore case") << "language" << false << "F";
    // A missing value read as text gives an empty string, while a missing integer (a later row)
    // throws the read failure naming it.
    QTest::newRow("missing string reads empty") << "NameBase4" << false << "";
    QTest::newRow("escaped quotes and backslashes") << "PathDatabase" << false << "C:\\Bases \"A\"\\";
    // The UTF-16 data holds a NUL unit before its end, and reading stops there, so only the text
    // before it counts.
    QTest::newRow("expandable string, cut at NUL") << "Expand" << false << "AB";
    QTest::newRow("dword") << "Backup" << true << "1";
    // ffffffff is read as a signed 32-bit number, which gives -1.
    QTest::newRow("negative dword") << "Color" << true << "-1";
    QTest::newRow("missing integer") << "Skin" << true << "Echec à l'obtention des données pour 'Skin'";
    // A string holding digits is not read as an integer, because the kind must be dword. Likewise
    // a dword read as text and a binary value read as an integer both fail with the type message.
    QTest::newRow("integer stored as text") << "LastUsed" << true << "Type de données incorrect pour 'LastUsed'";
    QTest::newRow("string stored as dword") << "Backup" << false << "Type de données incorrect pour 'Backup'";
    QTest::newRow("binary value") << "Blob" << true << "Type de données incorrect pour 'Blob'";
}

void SettingsStoreTest::readsEachKindByTheRegistryRules()
{
    QFETCH(QString, name);
    QFETCH(bool, integer);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    // The hex(2) value goes on to the next line after a trailing backslash, so the parser must
    // join the lines before it decodes them.
    writeBytes(path, QByteArray(Header)
                         + "@=\"/opt/vitrorama/vitrorama\"\r\n"
                           "\"Language\"=\"F\"\r\n"
                           "\"PathDatabase\"=\"C:\\\\Bases \\\"A\\\"\\\\\"\r\n"
                           "\"Expand\"=hex(2):41,00,42,00,00,00,43,00,\\\r\n  00,00\r\n"
                           "\"Backup\"=dword:00000001\r\n"
                           "\"Color\"=dword:ffffffff\r\n"
                           "\"LastUsed\"=\"3\"\r\n"
                           "\"Blob\"=hex:01,02\r\n");
    AppPathsKey key(path);
    QVERIFY(key.isOpen());
    // An empty name reads the default value, written as "@".
    QCOMPARE(key.readString(QString()), QStringLiteral("/opt/vitrorama/vitrorama"));
    QString got;
    if (integer)
        got = storeError([&] { got = QString::number(key.readInteger(name)); throw StoreError(got); });
    else
        got = storeError([&] { throw StoreError(key.readString(name)); });
    QCOMPARE(got, expected);
}

void SettingsStoreTest::writesKeepOtherValuesAndKinds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    writeBytes(path, QByteArray(Header) + "\"Backup\"=dword:00000001\r\n\"Blob\"=hex:01,02\r\n");
    {
        // This key is destroyed at the end of the block, before a fresh key reads the file. The
        // checks therefore see what reached the file, not what one object holds.
        AppPathsKey key(path);
        key.writeString(QStringLiteral("NameBase1"), QStringLiteral("Postes \"TSF\" d'été \\ 1930"));
        key.writeInteger(QStringLiteral("LastUsed"), 5);
        // Backup already exists as a dword and is overwritten with 0.
        key.writeInteger(QStringLiteral("Backup"), 0);
    }
    AppPathsKey again(path);
    QCOMPARE(again.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes \"TSF\" d'été \\ 1930"));
    QCOMPARE(again.readInteger(QStringLiteral("LastUsed")), 5);
    QCOMPARE(again.readInteger(QStringLiteral("Backup")), 0);
    // Blob's binary kind is never written by these calls, yet it must survive the rewrite of the
    // file.
    QVERIFY(again.valueExists(QStringLiteral("Blob")));
    // A value rewritten with the other kind takes that kind.
    AppPathsKey third(path);
    third.writeString(QStringLiteral("LastUsed"), QStringLiteral("x"));
    // A new key reads the file after the string write. The type failure shows that the value's
    // kind changed in the file itself.
    QCOMPARE(storeError([&] { AppPathsKey(path).readInteger(QStringLiteral("LastUsed")); }),
             QStringLiteral("Type de données incorrect pour 'LastUsed'"));
}

void SettingsStoreTest::textWithLineBreaksSurvives()
{
    // A caption from an imported cell or a folder name may hold a line
    // break; it must read back as written, and the values after it too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    writeBytes(path, QByteArray(Header) + "\"Backup\"=dword:00000001\r\n");
    {
        AppPathsKey key(path);
        // One value holds LF alone and the next holds CR LF, both in the middle of the text.
        key.writeString(QStringLiteral("1L07"), QStringLiteral("Descrip-\ntion"));
        key.writeString(QStringLiteral("PathPicturesBase1"), QStringLiteral("/home/u/a\r\nb/"));
        key.writeString(QStringLiteral("NameBase1"), QStringLiteral("Postes"));
    }
    AppPathsKey again(path);
    QCOMPARE(again.readString(QStringLiteral("1L07")), QStringLiteral("Descrip-\ntion"));
    QCOMPARE(again.readString(QStringLiteral("PathPicturesBase1")), QStringLiteral("/home/u/a\r\nb/"));
    QCOMPARE(again.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes"));
    // Backup was written before the new values and must still read after them. So the line breaks
    // inside values must not break the file's own lines.
    QCOMPARE(again.readInteger(QStringLiteral("Backup")), 1);
}

void SettingsStoreTest::fileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QString::fromLatin1(Header) + QStringLiteral("\"NameBase2\"=\"Lampes à vide\"\r\n");
    QTest::newRow("utf-8") << text.toUtf8();
    // UTF-16 little-endian behind its byte-order mark: each unit's low byte goes first, then its
    // high byte.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QTest::newRow("utf-16 as regedit writes it") << utf16;
    // The value keeps its accented letter as a single byte, and the older REGEDIT4 header replaces
    // the version 5 line.
    QByteArray cp1252 = QByteArray(Header) + "\"NameBase2\"=\"Lampes \xE0 vide\"\r\n";
    cp1252.replace("Windows Registry Editor Version 5.00", "REGEDIT4");
    QTest::newRow("windows-1252, REGEDIT4") << cp1252;
}

void SettingsStoreTest::fileEncodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    writeBytes(path, bytes);
    AppPathsKey key(path);
    QVERIFY(key.isOpen());
    // Each of the three encodings must decode to the same text.
    QCOMPARE(key.readString(QStringLiteral("NameBase2")), QStringLiteral("Lampes à vide"));
}

namespace {

// Uses the same layout as the UTF-16 row above: the byte-order mark, then each unit with its low
// byte first.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

void SettingsStoreTest::overlongValuesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dropped");
    // Ten characters over the store's bound, so the value's line is too long even in UTF-8. In
    // UTF-16 it takes twice the bytes.
    const QString huge = QString(settings::MaxLineBytes + 10, QLatin1Char('x'));
    const QString before = QString::fromLatin1(Header) + QStringLiteral("\"NameBase1\"=\"Postes\"\r\n");
    const QString after = QStringLiteral("\"Backup\"=dword:00000001\r\n");
    QTest::newRow("utf-8 caption") << (before + QStringLiteral("\"1L01\"=\"") + huge + QStringLiteral("\"\r\n") + after).toUtf8() << "1L01";
    QTest::newRow("utf-16 caption") << utf16le(before + QStringLiteral("\"1L01\"=\"") + huge + QStringLiteral("\"\r\n") + after) << "1L01";
    // The overlong value comes last with no line end, so the bound must be caught without a line
    // end to stop at.
    QTest::newRow("last line, no line end") << (before + after + QStringLiteral("\"1L01\"=\"") + huge + QStringLiteral("\"")).toUtf8()
                                            << "1L01";
    // Short lines that join into one value past the bound.
    QString hex = QStringLiteral("\"1L02\"=hex(2):");
    // Each line adds 60 characters of hex before its continuation. MaxLineBytes / 60 + 10 lines
    // join to more than 540 characters past the bound: a bound of 6000 gives 110 lines and 6600
    // characters.
    for (qint64 i = 0; i < settings::MaxLineBytes / 60 + 10; ++i)
        hex += QStringLiteral("78,00,78,00,78,00,78,00,78,00,78,00,78,00,78,00,78,00,78,00,\\\r\n  ");
    // The closing 00,00 ends the UTF-16 text with a NUL.
    hex += QStringLiteral("00,00\r\n");
    QTest::newRow("expandable text over many lines") << (before + hex + after).toUtf8() << "1L02";
}

void SettingsStoreTest::overlongValuesAreLeftOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dropped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    writeBytes(path, bytes);
    AppPathsKey key(path);
    QVERIFY(key.isOpen());
    // Only the one overlong value is reported, and the values before and after it must read
    // normally.
    QCOMPARE(key.droppedValues(), QStringList{dropped});
    QCOMPARE(key.readString(dropped), QString());
    QCOMPARE(key.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes"));
    QCOMPARE(key.readInteger(QStringLiteral("Backup")), 1);
    // The message for the dropped values must name the one left out.
    QVERIFY(key.droppedMessage(true).contains(dropped));
    // The next write leaves the value out of the file for good.
    key.writeString(QStringLiteral("NameBase2"), QStringLiteral("Lampes"));
    // A size under 4096 bytes is the check that the rewritten file no longer carries the overlong
    // value.
    QVERIFY(QFileInfo(path).size() < 4096);
    AppPathsKey again(path);
    // Once reopened, the file has nothing left to drop.
    QCOMPARE(again.droppedValues(), QStringList());
    QCOMPARE(again.readString(QStringLiteral("NameBase1")), QStringLiteral("Postes"));
    QCOMPARE(again.readInteger(QStringLiteral("Backup")), 1);
}

void SettingsStoreTest::missingFileIsAClosedKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.reg"));
    // Opening a missing file gives a closed key rather than creating the file.
    AppPathsKey key(path);
    QVERIFY(!key.isOpen());
    // On a closed key a text read gives an empty string, while an integer read and any write throw
    // with the value's name.
    QCOMPARE(key.readString(QStringLiteral("Language")), QString());
    QCOMPARE(storeError([&] { key.readInteger(QStringLiteral("Backup")); }),
             QStringLiteral("Echec à l'obtention des données pour 'Backup'"));
    QCOMPARE(storeError([&] { key.writeInteger(QStringLiteral("LastUsed"), 2); }),
             QStringLiteral("Echec à la définition des données pour 'LastUsed'"));
    QVERIFY(!QFile::exists(path)); // the program never creates the settings
}

void SettingsStoreTest::failedWriteNamesTheValue()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    writeBytes(path, QByteArray(Header) + "\"Language\"=\"F\"\r\n");
    // The key is opened while the file is still in place, and the file is swapped for a folder
    // afterwards.
    AppPathsKey key(path);
    // The file's place is taken by a folder: the replace cannot happen.
    QVERIFY(QFile::remove(path));
    // A folder now stands at the path, so the file cannot be written there, and the error must
    // name the value being written.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("s.reg")));
    QCOMPARE(storeError([&] { key.writeString(QStringLiteral("Language"), QStringLiteral("E")); }),
             QStringLiteral("Echec à la définition des données pour 'Language'"));
}

namespace {

// Returns empty bytes when the file cannot be opened.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void SettingsStoreTest::writeCutShortLeavesTheFileUntouched_data()
{
    // The bytes a file may grow to; a negative number counts back from the
    // size of the whole file.
    QTest::addColumn<int>("limit");
    // 0 allows no byte at all, 4096 allows only a first block, and -10 stops ten bytes short of
    // the complete new file.
    QTest::newRow("nothing can be written") << 0;
    QTest::newRow("the first block only") << 4096;
    QTest::newRow("all but the last bytes") << -10;
}

void SettingsStoreTest::writeCutShortLeavesTheFileUntouched()
{
    // A full disk must never leave the settings emptied or cut: the write
    // fails with the store's message and the old file stays as it was.
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.reg"));
    // Seven bases of 24 slots give 168 caption lines. With the 40000-byte path below, the file is
    // long enough for a cut write to stop anywhere in it.
    QByteArray original = QByteArray(Header) + "\"Language\"=\"F\"\r\n\"LastUsed\"=dword:00000001\r\n";
    for (int base = 1; base <= 7; ++base)
        for (int slot = 1; slot <= 24; ++slot)
            original += QStringLiteral("\"%1L%2\"=\"Caption of slot %2 in base %1\"\r\n").arg(base).arg(slot, 2, 10, QLatin1Char('0')).toUtf8();
    // Longer than any buffer between the program and the disk.
    original += "\"PathPicturesBase1\"=\"/" + QByteArray(40000, 'p') + "/\"\r\n";
    writeBytes(path, original);
    // For a negative limit, the full size of the new file is found by parsing the original,
    // applying the same change and serializing to UTF-8. The negative number is then added, so -10
    // leaves the write ten bytes short.
    if (limit < 0) {
        settings::RegFile written;
        QVERIFY(written.parse(QString::fromUtf8(original)));
        written.set(QStringLiteral("LastUsed"), settings::Value{settings::Value::Dword, QString(), 5, QString()});
        limit += int(written.serialize().toUtf8().size());
    }
    AppPathsKey key(path);
    QString error;
    {
        testenv::FileSizeLimit small(limit);
        // The limit holds only inside this block. ok() must confirm it took effect, or the write
        // would not be cut at all.
        QVERIFY(small.ok());
        error = storeError([&] { key.writeInteger(QStringLiteral("LastUsed"), 5); });
    }
    QCOMPARE(error, QStringLiteral("Echec à la définition des données pour 'LastUsed'"));
    // The failure must leave every original byte in place.
    QCOMPARE(readBytes(path), original);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("s.reg")}); // no leftover
    // With room again the same write goes through whole.
    key.writeInteger(QStringLiteral("LastUsed"), 5);
    AppPathsKey again(path);
    QCOMPARE(again.readInteger(QStringLiteral("LastUsed")), 5);
    // The last caption still reads back, so the completed write kept the whole file and not only
    // the changed value.
    QCOMPARE(again.readString(QStringLiteral("7L24")), QStringLiteral("Caption of slot 24 in base 7"));
}

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
