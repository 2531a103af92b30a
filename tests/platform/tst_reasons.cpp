// The reasons of a failure as the user reads them: the common causes said
// in the interface's language, whatever the layer that met them (the
// system, Qt's files, the zip library, the database engine); any other in
// that layer's own words.

#include "coreenv.h"

#include "platform/language.h"
#include "platform/reasons.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <zip.h>

namespace {

// Each array gives the French wording of a cause first and the English wording second. The row
// helper takes index 0 for French rows and index 1 for all others.
const char *const Missing[] = {"fichier ou dossier introuvable", "no such file or folder"};
const char *const TooLong[] = {"nom de fichier trop long", "file name too long"};
const char *const Full[] = {"le disque est plein", "the disk is full"};
const char *const Denied[] = {"accès refusé (droits insuffisants)", "permission denied"};

// The layer a failure comes from.
enum class Layer { System, QtText, Zip, Engine, OpenedFile, OpenedBase };

// Saves the interface language when it is built and restores it when destroyed. A row that
// switches to French or English therefore does not pass that language on to later rows and tests.
struct LanguageKept {
    QChar before = language::code();
    ~LanguageKept() { language::setCode(before); }
};

} // namespace

// Lets the layer be a column of the data table and be fetched back in the test.
Q_DECLARE_METATYPE(Layer)

class ReasonsTest : public QObject
{
    Q_OBJECT
private slots:
    void commonCausesInTheUsersLanguage_data();
    void commonCausesInTheUsersLanguage();
};

void ReasonsTest::commonCausesInTheUsersLanguage_data()
{
    QTest::addColumn<Layer>("layer");
    QTest::addColumn<int>("code");    // errno, ZIP_ER_*, SQLITE_*
    QTest::addColumn<int>("system");  // the errno beside a library's code
    QTest::addColumn<QString>("name"); // the file opened for real (under a temporary folder)
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("said"); // empty: the layer's own words
    // A null wording stores an empty string, which the test reads as "expect the layer's own
    // text". Only the two opened layers use the file name.
    const auto row = [](const char *name, Layer layer, int code, int system, bool french, const char *const *said,
                        const QString &file = QString()) {
        QTest::newRow(name) << layer << code << system << file << french
                            << (said ? QString::fromUtf8(said[french ? 0 : 1]) : QString());
    };
    // System rows pass the errno as the code. The second number stays zero because no other code
    // sits beside it.
    row("errno: missing", Layer::System, ENOENT, 0, true, Missing);
    row("errno: name too long", Layer::System, ENAMETOOLONG, 0, false, TooLong);
    row("errno: disk full", Layer::System, ENOSPC, 0, true, Full);
    row("errno: access refused", Layer::System, EACCES, 0, false, Denied);
    // EPERM and EACCES must both give the same permission wording.
    row("errno: operation not permitted", Layer::System, EPERM, 0, true, Denied);
    // An errno outside the common causes keeps the system's own text, and isCommon must return
    // false for it.
    row("errno: input/output error", Layer::System, EIO, 0, true, nullptr);
    row("Qt: missing", Layer::QtText, ENOENT, 0, true, Missing);
    row("Qt: disk full", Layer::QtText, ENOSPC, 0, false, Full);
    row("Qt: permission denied", Layer::QtText, EACCES, 0, true, Denied);
    row("Qt: name too long", Layer::QtText, ENAMETOOLONG, 0, true, TooLong);
    row("Qt: too many open files", Layer::QtText, EMFILE, 0, false, nullptr);
    row("zip: no such file", Layer::Zip, ZIP_ER_NOENT, 0, true, Missing);
    // For zip rows the library code tells which step failed, and the second number is the errno
    // behind it. The wording follows that errno: ZIP_ER_OPEN gives the long-name text with
    // ENAMETOOLONG but the library's own text with EIO.
    row("zip: open, name too long", Layer::Zip, ZIP_ER_OPEN, ENAMETOOLONG, false, TooLong);
    row("zip: write, disk full", Layer::Zip, ZIP_ER_WRITE, ENOSPC, true, Full);
    row("zip: temporary file, permission denied", Layer::Zip, ZIP_ER_TMPOPEN, EACCES, false, Denied);
    row("zip: open, input/output error", Layer::Zip, ZIP_ER_OPEN, EIO, true, nullptr);
    row("zip: inconsistent archive", Layer::Zip, ZIP_ER_INCONS, 0, true, nullptr);
    // SQLITE_FULL is translated with no errno beside it. SQLITE_CANTOPEN needs the errno, so with
    // zero it keeps the engine's text.
    row("engine: full", Layer::Engine, SQLITE_FULL, 0, true, Full);
    row("engine: cannot open, missing", Layer::Engine, SQLITE_CANTOPEN, ENOENT, false, Missing);
    row("engine: write error, disk full", Layer::Engine, SQLITE_IOERR_WRITE, ENOSPC, true, Full);
    row("engine: cannot open, no system reason", Layer::Engine, SQLITE_CANTOPEN, 0, true, nullptr);
    row("engine: locked", Layer::Engine, SQLITE_BUSY, 0, true, nullptr);
    row("engine: damaged", Layer::Engine, SQLITE_CORRUPT, 0, false, nullptr);
    // The folder "none" does not exist under the temporary folder, so opening for writing fails
    // because the path is missing.
    row("file opened: missing", Layer::OpenedFile, 0, 0, true, Missing, QStringLiteral("none/file.txt"));
    // A single name of 300 characters, which this row expects the file system to refuse as too
    // long.
    row("file opened: name too long", Layer::OpenedFile, 0, 0, false, TooLong,
        QString(300, QLatin1Char('n')));
    // The test opens the database read-write without the create flag, so a missing file makes the
    // open fail.
    row("base opened: missing", Layer::OpenedBase, 0, 0, true, Missing, QStringLiteral("none/COLLECT1.DB"));
}

void ReasonsTest::commonCausesInTheUsersLanguage()
{
    QFETCH(Layer, layer);
    QFETCH(int, code);
    QFETCH(int, system);
    QFETCH(QString, name);
    QFETCH(bool, french);
    QFETCH(QString, said);
    LanguageKept kept;
    // 'F' selects French and 'E' selects English. The keeper above restores the earlier code when
    // the test returns.
    language::setCode(QLatin1Char(french ? 'F' : 'E'));
    QTemporaryDir dir;

    QString got, own;
    switch (layer) {
    case Layer::System:
        // An uncommon errno must come back as this text: the system's message, decoded from the
        // local 8-bit encoding.
        own = QString::fromLocal8Bit(std::strerror(code));
        got = reasons::fromErrno(code);
        QCOMPARE(reasons::isCommon(code), !said.isEmpty());
        break;
    case Layer::QtText:
        // Qt's message is passed as text, not as a number, so fromSystemText must recognise the
        // common causes from their wording alone.
        own = qt_error_string(code);
        got = reasons::fromSystemText(own);
        break;
    case Layer::Zip: {
        // The error is built by hand from the library code and the errno beside it, so both
        // numbers come straight from the row.
        zip_error_t e;
        zip_error_init(&e);
        zip_error_set(&e, code, system);
        own = QString::fromLocal8Bit(zip_error_strerror(&e));
        got = reasons::fromZip(&e);
        // Called only after both texts have been taken from the error.
        zip_error_fini(&e);
        break;
    }
    case Layer::Engine:
        // Any fixed text works here. The test only checks whether fromEngine hands it back
        // unchanged or replaces it.
        own = QStringLiteral("the engine's own words");
        got = reasons::fromEngine(code, system, own);
        break;
    case Layer::OpenedFile: {
        QFile file(dir.filePath(name));
        // The open must fail for the row's cause. The file's errorString is then the text expected
        // for an uncommon cause.
        QVERIFY(!file.open(QIODevice::WriteOnly));
        own = file.errorString();
        got = reasons::fromFile(file);
        break;
    }
    case Layer::OpenedBase: {
        sqlite3 *db = nullptr;
        QVERIFY(sqlite3_open_v2(QFile::encodeName(dir.filePath(name)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                != SQLITE_OK);
        // The message is read from the handle that sqlite3_open_v2 returns even on failure. The
        // handle is closed only after the reason has been taken from it.
        own = QString::fromUtf8(sqlite3_errmsg(db));
        got = reasons::fromEngine(db);
        sqlite3_close(db);
        break;
    }
    }
    // An empty expectation means the reason must match the layer's own text word for word.
    QCOMPARE(got, said.isEmpty() ? own : said);
}

QTEST_GUILESS_MAIN(ReasonsTest)
#include "tst_reasons.moc"
