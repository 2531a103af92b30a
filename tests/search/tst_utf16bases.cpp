// Bases another tool keeps in UTF-16, whose values may be stored as bytes:
// the engine reads such a value as a text of the base's encoding, and the
// result grids, a copy of their cells and the HTML table of the base give
// exactly that text, neither more nor less.

#include "testenv.h"

#include "platform/shownvalue.h"
#include "reports/htmltext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>
#include <QTest>

using namespace testenv;

namespace {

// The grid's column of the Alias (slot 2).
constexpr int AliasColumn = 1;

// Mostly letters, which take one byte in UTF-8 where they took two in the
// base: read with the size it has in the base, the text runs past its end.
QString longAlias()
{
    return QStringLiteral("Poste à lampes ").repeated(170).left(2500);
}

// Base 1 kept in encoding, its second record's Alias stored as the bytes of
// alias in that encoding, between two records of ordinary texts.
void makeBase(Session &s, const QString &encoding, const QString &alias)
{
    QVERIFY(makeBaseKeptIn(s.install.baseFile(1), 1, encoding));
    s.insert(1, {{{"IndexUn", 1.0}, {"Reference", "Ampli"}, {"Alias", "Avant"}},
                 {{"IndexUn", 2.0}, {"Reference", "Octets"}},
                 {{"IndexUn", 3.0}, {"Reference", "Zénith"}, {"Alias", QString(6000, QLatin1Char('z'))}}});
    QString literal = alias;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    QVERIFY(execOnFile(s.install.baseFile(1),
                       QStringLiteral("UPDATE COLLECT1 SET Alias = cast('%1' as blob) WHERE IndexUn = 2").arg(literal)));
    // Stored as bytes, of the base's encoding, and read by the engine as
    // the text they were made of.
    QCOMPARE(queryOnFile(s.install.baseFile(1), QStringLiteral("SELECT typeof(Alias) || length(Alias) FROM COLLECT1 WHERE IndexUn = 2"))
                 .toString(),
             QStringLiteral("blob%1").arg(2 * alias.size()));
    QCOMPARE(queryOnFile(s.install.baseFile(1), QStringLiteral("SELECT cast(Alias as text) FROM COLLECT1 WHERE IndexUn = 2"))
                 .toString(),
             alias);
}

void addEncodingsAndValues()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("alias");
    for (const char *encoding : {"UTF-16le", "UTF-16be"}) {
        QTest::addRow("%s, 6 bytes", encoding) << QString::fromLatin1(encoding) << QStringLiteral("CDE");
        QTest::addRow("%s, 5000 bytes", encoding) << QString::fromLatin1(encoding) << longAlias();
    }
}

} // namespace

class Utf16BasesTest : public QObject
{
    Q_OBJECT
private slots:
    void gridsShowAndCopyTheEnginesText_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("runButton");
        const QList<QStringList> grids{{"_Recherche", "DBGrid2", "BitBtn1"}, {"_SQL", "DBGrid3", "BitBtn56"}};
        for (const char *encoding : {"UTF-16le", "UTF-16be"})
            for (const QString &alias : {QStringLiteral("CDE"), longAlias()})
                for (const QStringList &g : grids)
                    QTest::addRow("%s, %d bytes, %s", encoding, int(2 * alias.size()), qPrintable(g[1]))
                        << QString::fromLatin1(encoding) << alias << g[0] << g[1] << g[2];
    }
    void gridsShowAndCopyTheEnginesText()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, alias);
        QFETCH(QString, page);
        QFETCH(QString, grid);
        QFETCH(QString, runButton);
        Session s;
        makeBase(s, encoding, alias);
        if (QTest::currentTestFailed())
            return;
        TForm1 &f = s.start();
        f.setActivePage(page);
        click(f, runButton.toLatin1().constData());
        QCOMPARE(s.prompter.all(), QStringList());
        auto *view = f.ctl<QTableView>(grid);
        QCOMPARE(view->model()->rowCount(), 3);
        int row = -1;
        for (int r = 0; r < 3; ++r)
            if (view->model()->index(r, 0).data().toString() == QLatin1String("Octets"))
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(view->model()->index(row, AliasColumn).data().toString(), shownvalue::of(alias));
        QGuiApplication::clipboard()->clear();
        clickCell(view, row, AliasColumn, Qt::LeftButton);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), alias);
    }

    void htmlTableWritesTheEnginesText_data() { addEncodingsAndValues(); }
    void htmlTableWritesTheEnginesText()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, alias);
        Session s;
        makeBase(s, encoding, alias);
        if (QTest::currentTestFailed())
            return;
        TForm1 &f = s.start();
        const QString path = s.install.databaseFolder() + QStringLiteral("table.htm");
        s.prompter.files << path;
        click(f, "BitBtn47");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QByteArray cell = ">Octets</TD><TD>";
        reports::appendHtmlText(cell, alias);
        cell += "</TD>";
        QVERIFY2(html.contains(cell), html.mid(html.indexOf(">Octets<"), 80).constData());
    }
};

QTEST_MAIN(Utf16BasesTest)
#include "tst_utf16bases.moc"
