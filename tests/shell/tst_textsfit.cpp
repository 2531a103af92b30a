// Every designed text of every window fits its control in both languages,
// with the skin on and off, in the fonts the program really uses.

#include "testenv.h"

#include "shell/appstate.h"
#include "textfit.h"

#include "bases/fields.h"

#include <QTabWidget>
#include <QTest>

using namespace testenv;

class TextsFitTest : public QObject
{
    Q_OBJECT
private slots:
    void everyDesignedTextFits_data();
    void everyDesignedTextFits();
};

void TextsFitTest::everyDesignedTextFits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("skin");
    QTest::newRow("French") << "F" << 0;
    QTest::newRow("English") << "E" << 0;
    QTest::newRow("French, skin") << "F" << 1;
    QTest::newRow("English, skin") << "E" << 1;
}

void TextsFitTest::everyDesignedTextFits()
{
    QFETCH(QString, language);
    QFETCH(int, skin);
    Session env;
    env.setLanguage(language);
    // One record, so that every page can be shown.
    env.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Picture1", "ariane.jpg"}}});
    env.setDword(QStringLiteral("Skin"), skin);
    TForm1 &form = env.start();
    // Texts a command puts up: the caption editor's fixed cells.
    form.setActivePage(QStringLiteral("_Gestion"));
    click(form, "BitBtn27");
    // The statistics grid, and the list window of the picture check.
    click(form, "BitBtn24");
    click(form, "BitBtn63");
    App &app = env.app();
    // The record pop-up with every field's caption and short values.
    QStringList captions, values;
    for (int s = 1; s <= fields::SlotCount; ++s) {
        captions << ::app().session().caption(s);
        values << QStringLiteral("x");
    }
    app.recordPopup->showRecord(QStringLiteral("Postes radio"), captions, values, Qt::cyan, Qt::white, true);
    QStringList clipped;
    const auto walk = [&clipped](QWidget *window) {
        for (const QString &line : clippedTexts(window))
            if (!clipped.contains(line))
                clipped << line;
    };
    // The windows the main window owns are among its children.
    for (QWidget *window : QList<QWidget *>{app.form, app.pictureWindow, app.recordPopup, app.printDialog, app.languageDialog, app.questionForm, app.missingPicturesWindow})
        walk(window);
    // Each page shown in turn, so that its labels are measured against its
    // real height.
    QTabWidget *pages = form.pageControl1();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        walk(&form);
    }
    form.setActivePage(QStringLiteral("_Gestion"));
    auto *management = form.ctl<QTabWidget>("PageControl3");
    for (int i = 0; i < management->count(); ++i) {
        management->setCurrentIndex(i);
        walk(&form);
    }
    if (!clipped.isEmpty())
        qWarning().noquote() << clipped.join(QLatin1Char('\n'));
    QCOMPARE(clipped.size(), 0);
}

QTEST_MAIN(TextsFitTest)
#include "tst_textsfit.moc"
