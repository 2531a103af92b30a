// The application state's changes the windows follow: each setter stores the
// value and tells it once, after storing it; the base, the language and the
// edit mode tell only a real change, the count line every count.

#include "coreenv.h"

#include "bases/baseswitch.h"
#include "bases/datamodule.h"
#include "platform/basestore.h"
#include "platform/language.h"
#include "shell/appstate.h"

#include <QSignalSpy>
#include <QTest>

using namespace testenv;

Q_DECLARE_METATYPE(AppState::EditMode)

class AppStateTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { resetAllState(); }
    void cleanup() { resetAllState(); }

    void languageTellsItsChanges_data();
    void languageTellsItsChanges();
    void baseTellsItsChanges();
    void baseOpenedByTheCoreIsTold();
    void editModeTellsItsChanges_data();
    void editModeTellsItsChanges();
    void countLineIsToldEveryCount();
};

void AppStateTest::languageTellsItsChanges_data()
{
    QTest::addColumn<QString>("before"); // set first, not watched; "-" for none
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("code");  // the code afterwards
    QTest::addColumn<bool>("told");
    QTest::newRow("French from the start") << "-" << "F" << "F" << true;
    QTest::newRow("English from the start") << "-" << "E" << "E" << true;
    QTest::newRow("French to English") << "F" << "E" << "E" << true;
    QTest::newRow("English to French") << "E" << "F" << "F" << true;
    QTest::newRow("any other letter") << "F" << "x" << "x" << true;
    QTest::newRow("the same again") << "E" << "E" << "E" << false;
    // An empty setting keeps the code it finds.
    QTest::newRow("emptied after English") << "E" << "" << "E" << true;
    QTest::newRow("empty from the start") << "-" << "" << "F" << false;
}

void AppStateTest::languageTellsItsChanges()
{
    QFETCH(QString, before);
    QFETCH(QString, setting);
    QFETCH(QString, code);
    QFETCH(bool, told);
    if (before != QLatin1String("-"))
        app().setLanguage(before);
    QStringList seen; // setting and code as stored when told
    connect(&app(), &AppState::languageChanged, this, [&seen](const QString &s) {
        seen << s << app().shell().LanguageSetting << QString(language::code());
    });
    app().setLanguage(setting);
    QCOMPARE(app().shell().LanguageSetting, setting);
    QCOMPARE(language::code(), code.at(0));
    QCOMPARE(language::french(), code == QLatin1String("F"));
    QCOMPARE(seen, told ? (QStringList{setting, setting, code}) : QStringList());
}

void AppStateTest::baseTellsItsChanges()
{
    QList<int> seen; // the base told, then the base stored when told
    connect(&app().session(), &BaseSession::numberChanged, this, [&seen](int base) { seen << base << app().session().number(); });
    app().session().setNumber(3);
    app().session().setNumber(3);
    app().session().setNumber(5);
    app().session().setNumber(0);
    QCOMPARE(seen, (QList<int>{3, 3, 5, 5, 0, 0}));
    QCOMPARE(app().session().number(), 0);
}

void AppStateTest::baseOpenedByTheCoreIsTold()
{
    struct OpenBase {
        TempInstall install;
        RecordingPrompter prompter;
        OpenBase()
        {
            app().session().setDatabaseFolder(install.databaseFolder());
            app().makeBase();
            app().base().table().setDatabaseName(app().session().databaseFolder());
        }
        ~OpenBase()
        {
            app().dropBase();
            basestore::Connection::instance().close();
        }
    } open;
    QList<int> seen; // the base told, then whether its table was named then
    connect(&app().session(), &BaseSession::numberChanged, this, [&seen](int base) {
        seen << base << int(app().base().table().tableName() == basestore::tableName(base));
    });
    app().session().openTable(4);
    app().session().openTable(4);
    QCOMPARE(seen, (QList<int>{4, 1}));
    QCOMPARE(app().session().number(), 4);
    QVERIFY(app().base().table().isOpen());
}

void AppStateTest::editModeTellsItsChanges_data()
{
    using Mode = AppState::EditMode;
    QTest::addColumn<Mode>("open");       // the mode set first, not watched
    QTest::addColumn<bool>("leave");      // leave the mode below, else set it
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Mode>("after");
    QTest::addColumn<bool>("told");
    QTest::newRow("an edit opens") << Mode::None << false << Mode::Modification << Mode::Modification << true;
    QTest::newRow("a creation opens") << Mode::None << false << Mode::Creation << Mode::Creation << true;
    QTest::newRow("an edit goes on") << Mode::Modification << false << Mode::Modification << Mode::Modification << false;
    QTest::newRow("a creation goes on") << Mode::Creation << false << Mode::Creation << Mode::Creation << false;
    QTest::newRow("an edit ends") << Mode::Modification << true << Mode::Modification << Mode::None << true;
    QTest::newRow("a creation ends") << Mode::Creation << true << Mode::Creation << Mode::None << true;
    QTest::newRow("ending no edit") << Mode::None << true << Mode::Modification << Mode::None << false;
    // Ending one kind leaves the other kind open.
    QTest::newRow("an edit's end during a creation") << Mode::Creation << true << Mode::Modification << Mode::Creation << false;
    QTest::newRow("a creation's end during an edit") << Mode::Modification << true << Mode::Creation << Mode::Modification << false;
    QTest::newRow("back to none") << Mode::Creation << false << Mode::None << Mode::None << true;
}

void AppStateTest::editModeTellsItsChanges()
{
    using Mode = AppState::EditMode;
    QFETCH(Mode, open);
    QFETCH(bool, leave);
    QFETCH(Mode, mode);
    QFETCH(Mode, after);
    QFETCH(bool, told);
    QCOMPARE(app().editMode(), Mode::None);
    app().setEditMode(open);
    QList<Mode> seen; // the mode told, then the mode stored when told
    connect(&app(), &AppState::editModeChanged, this, [&seen](Mode m) { seen << m << app().editMode(); });
    if (leave)
        app().leaveEditMode(mode);
    else
        app().setEditMode(mode);
    QCOMPARE(app().editMode(), after);
    QCOMPARE(seen, told ? (QList<Mode>{after, after}) : QList<Mode>{});
}

void AppStateTest::countLineIsToldEveryCount()
{
    QStringList seen; // the text told, then the text stored when told
    connect(&app(), &AppState::recordCountChanged, this, [&seen](const QString &t) {
        seen << t << app().shell().RecordCountText;
    });
    const QString count = QStringLiteral("2  records");
    app().setRecordCountText(count);
    app().setRecordCountText(count);
    app().setRecordCountText(QString());
    QCOMPARE(seen, (QStringList{count, count, count, count, QString(), QString()}));
}

QTEST_GUILESS_MAIN(AppStateTest)
#include "tst_appstate.moc"
