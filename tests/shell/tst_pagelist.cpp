// A page added to the window with one call: its tab, caption and picture in
// both languages, room for it in the tab bar, and the open base followed by
// the page alone.

#include "testenv.h"

#include "bases/basesession.h"
#include "platform/language.h"
#include "shell/appstate.h"
#include "shell/pagekit/framepage.h"
#include "shell/pagekit/pageframe.h"
#include "shell/ui/mainpages.h"
#include "shell/ui/pageicons.h"
#include "textfit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

using namespace testenv;

namespace {

// A page that shows base data: the open base's number and name, kept up to
// date by the page itself (a base's opening, at the start or by a switch,
// tells its name).
class TrialPage : public FramePage
{
    Q_OBJECT
public:
    TrialPage(BaseSession &session, PageFrame &, QWidget *parent = nullptr)
        : FramePage(parent)
        , m_base(new QLabel(this))
    {
        m_base->setObjectName(QStringLiteral("TrialBase"));
        m_base->setGeometry(8, 8, 300, 16);
        connect(&session, &BaseSession::nameChanged, this, [this, &session](const QString &name) {
            m_base->setText(QStringLiteral("%1 %2").arg(session.number()).arg(name));
        });
    }

private:
    QLabel *m_base;
};

void drawTrial(QPainter &p)
{
    p.setPen(Qt::darkGreen);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
}

// The main tabs' captions, in their order.
QStringList captions(TForm1 &form)
{
    QStringList out;
    for (int i = 0; i < form.pageControl1()->count(); ++i)
        out << form.pageControl1()->tabText(i);
    return out;
}

void setLanguage(TForm1 &form, const QString &code)
{
    ::app().setLanguageSetting(code);
    language::setCode(code.at(0));
    form.ApplyLanguageTexts();
}

QList<Record> one(const char *reference)
{
    return {{{"IndexUn", 1.0}, {"Reference", reference}}};
}

} // namespace

class PageListTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addedPageHasItsTab_data();
    void addedPageHasItsTab();
    void addedPageFollowsTheOpenBase();
};

void PageListTest::initTestCase()
{
    shell::pages::add({shell::pages::Tabs::Main, "_Essai", "Essai de page", "Trial page",
                       [] { return shell::drawnIcon(drawTrial); }, shell::pages::make<TrialPage>},
                      QStringLiteral("_SQL"));
}

void PageListTest::addedPageHasItsTab_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("skin");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("switched");
    const QStringList french{"Visualisation", "Modification", "Création", "Recherche", "SQL",
                             "Essai de page", "Gestion base", "Aide"};
    const QStringList english{"Visualization", "Modification", "Creation", "Seek", "SQL",
                              "Trial page", "Database", "Help"};
    QTest::newRow("French") << "F" << false << french << english;
    QTest::newRow("English") << "E" << false << english << french;
    QTest::newRow("French, skin") << "F" << true << french << english;
    QTest::newRow("English, skin") << "E" << true << english << french;
}

// The tab stands where it was asked for among the seven, shows its
// caption and picture in each language, and every tab shows its whole
// caption in the bar's width, with the skin on, off, and switched.
void PageListTest::addedPageHasItsTab()
{
    QFETCH(QString, language);
    QFETCH(bool, skin);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, switched);
    Session env;
    env.setLanguage(language);
    env.setDword(QStringLiteral("Skin"), skin ? 1 : 0);
    env.insert(1, one("Ariane"));
    TForm1 &form = env.start();
    QTabWidget *tabs = form.pageControl1();
    QCOMPARE(captions(form), shown);
    QCOMPARE(tabs->widget(5)->objectName(), QStringLiteral("_Essai"));
    QVERIFY(!tabs->tabIcon(5).isNull());
    QCOMPARE(clippedTexts(tabs), QStringList());

    // The pages the program brings forward by their kind are still found.
    form.showPage(PageFrame::Page::Help);
    QCOMPARE(form.activePageName(), QStringLiteral("_Aide"));
    form.setActivePage(QStringLiteral("_Essai"));
    QCOMPARE(form.activePageName(), QStringLiteral("_Essai"));

    setLanguage(form, language == QLatin1String("F") ? QStringLiteral("E") : QStringLiteral("F"));
    QCOMPARE(captions(form), switched);
    QCOMPARE(clippedTexts(tabs), QStringList());

    form.setActivePage(QStringLiteral("_Gestion"));
    form.ctl<QCheckBox>("CheckBox4")->setChecked(!skin);
    QCOMPARE(clippedTexts(tabs), QStringList());
    QCOMPARE(env.prompter.all(), QStringList());
}

// The window has no line for the page: a base switch reaches it through
// the session, shown or not.
void PageListTest::addedPageFollowsTheOpenBase()
{
    Session env;
    env.insert(1, one("Un"));
    env.insert(2, one("Deux"));
    TForm1 &form = env.start();
    auto *base = form.ctl<QLabel>("TrialBase");
    QCOMPARE(base->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("1"));

    form.setActivePage(QStringLiteral("_Essai"));
    clickBase(form, 2);
    QCOMPARE(::app().session().number(), 2);
    QCOMPARE(base->text(), QStringLiteral("2 %1").arg(::app().session().name()));
    clickBase(form, 1);
    QCOMPARE(base->text(), QStringLiteral("1 %1").arg(::app().session().name()));
    QCOMPARE(env.prompter.all(), QStringList());
}

QTEST_MAIN(PageListTest)
#include "tst_pagelist.moc"
