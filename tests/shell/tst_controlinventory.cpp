// Every named control of the program's windows, as the user gets them: its
// kind, page, place, size, texts, visibility and enabled state, after the
// windows are made and after the main window is shown, in both languages.
// The record is kept in controlinventory.txt beside this file, so a change
// that moves code between classes shows at once if it moved a control too.
//
// After a change that is meant to alter controls, write the file anew with
//   VITRORAMA_WRITE_INVENTORY=1 build/tests/tst_controlinventory
// and read its diff before committing it.

#include "testenv.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace testenv;

namespace {

const char *inventoryFile = VITRO_SOURCE_DIR "/tests/shell/controlinventory.txt";

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return text;
}

// Qt's classes are named Q and a capital; ours may start with Q too
// (QueryPage), but never so.
bool isQtClass(const QMetaObject *meta)
{
    const QByteArray name(meta->className());
    return name.size() > 1 && name[0] == 'Q' && QChar::isUpper(name[1]);
}

// The Qt class a control is made of: a class of ours built over a Qt control
// counts as that control, so moving code into subclasses changes nothing here.
QString kindOf(const QWidget *w)
{
    const QMetaObject *meta = w->metaObject();
    while (meta && !isQtClass(meta))
        meta = meta->superClass();
    return meta ? QString::fromLatin1(meta->className()) : QStringLiteral("?");
}

// The tab page a control stands on, by the page's name.
QString pageOf(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QWidget *up = p->parentWidget();
        if (qobject_cast<const QStackedWidget *>(up) && qobject_cast<const QTabWidget *>(up->parentWidget()))
            return p->objectName().isEmpty() ? QStringLiteral("?") : p->objectName();
    }
    return QStringLiteral("-");
}

QString textsOf(const QWidget *w)
{
    QStringList parts;
    if (const auto *tabs = qobject_cast<const QTabWidget *>(w)) {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i) + (tabs->isTabVisible(i) ? QString() : QStringLiteral("(hidden)"));
        parts << QStringLiteral("tabs=") + titles.join(QLatin1Char(','));
    } else if (const auto *box = qobject_cast<const QComboBox *>(w)) {
        QStringList items;
        for (int i = 0; i < box->count() && i < 40; ++i)
            items << box->itemText(i);
        parts << QStringLiteral("text=") + box->currentText() << QStringLiteral("items=") + items.join(QLatin1Char(','));
    } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
        parts << QStringLiteral("title=") + group->title();
    } else if (const auto *view = qobject_cast<const QAbstractItemView *>(w)) {
        if (view->model()) {
            QStringList titles;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                titles << view->model()->headerData(c, Qt::Horizontal).toString();
            parts << QStringLiteral("columns=") + titles.join(QLatin1Char(','));
        }
    } else if (qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
               || qobject_cast<const QLineEdit *>(w)) {
        parts << QStringLiteral("text=") + w->property("text").toString();
    } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
        parts << QStringLiteral("text=") + plain->toPlainText().left(200);
    } else if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
        parts << QStringLiteral("text=") + rich->toPlainText().left(200);
    }
    if (w->isWindow())
        parts << QStringLiteral("title=") + w->windowTitle();
    if (!w->toolTip().isEmpty())
        parts << QStringLiteral("tip=") + w->toolTip();
    for (QString &p : parts)
        p = oneLine(p);
    return parts.join(QLatin1Char('|'));
}

// One line per named control of a window, the window itself first.
QStringList inventoryOf(QWidget *window, const QString &stage, bool shown)
{
    QMap<QString, int> seen;
    QStringList lines;
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (w != window && w->window() != window)
            continue; // a window of its own, listed on its own
        const QString page = pageOf(w, window);
        QString key = stage + QLatin1Char(' ') + window->objectName() + QLatin1Char('/') + page + QLatin1Char('/') + name;
        const int n = seen[key]++;
        if (n)
            key += QStringLiteral("#%1").arg(n);
        const QPoint at = w == window ? QPoint() : w->mapTo(window, QPoint(0, 0));
        const bool visible = shown ? w->isVisible() : !w->isHidden();
        lines << QStringLiteral("%1|%2|%3,%4 %5x%6|%7%8|%9")
                     .arg(key, kindOf(w))
                     .arg(at.x())
                     .arg(at.y())
                     .arg(w->width())
                     .arg(w->height())
                     .arg(visible ? QLatin1Char('V') : QLatin1Char('h'))
                     .arg(w->isEnabled() ? QLatin1Char('E') : QLatin1Char('d'))
                     .arg(textsOf(w));
    }
    return lines;
}

QStringList inventoryOf(App &app, const QString &stage, bool shown)
{
    QStringList lines;
    const QList<QWidget *> windows{app.form, app.pictureWindow, app.recordPopup, app.printDialog, app.languageDialog, app.questionForm, app.missingPicturesWindow};
    for (QWidget *w : windows)
        lines += inventoryOf(w, stage, shown);
    lines.sort();
    return lines;
}

QList<Record> someRecords()
{
    return {{{"IndexUn", 1.0}, {"Reference", "Ariane"}, {"Country", "France"}, {"Quantity", 5.0}, {"Note", "Bon état"}},
            {{"IndexUn", 2.0}, {"Reference", "Zenith"}, {"Country", "USA"}, {"Year2", "1934"}}};
}

QStringList currentInventory()
{
    QStringList lines;
    for (const char *language : {"F", "E"}) {
        Session env;
        env.setLanguage(QLatin1String(language));
        env.insert(1, someRecords());
        App &app = env.create();
        app.windows->create();
        lines += inventoryOf(app, QStringLiteral("%1 made").arg(QLatin1String(language)), false);
        app.form->show();
        QTest::qWait(0);
        lines += inventoryOf(app, QStringLiteral("%1 shown").arg(QLatin1String(language)), true);
    }
    return lines;
}

} // namespace

class ControlInventoryTest : public QObject
{
    Q_OBJECT
private slots:
    void everyControlAsRecorded();
};

void ControlInventoryTest::everyControlAsRecorded()
{
    const QStringList now = currentInventory();
    QVERIFY(now.size() > 500);
    QFile file(QString::fromUtf8(inventoryFile));
    if (qEnvironmentVariableIsSet("VITRORAMA_WRITE_INVENTORY")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((now.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        QSKIP("inventory written anew");
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), "the recorded inventory is missing");
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Report the differences by control, each side in full.
    QMap<QString, QString> before, after;
    for (const QString &line : recorded)
        before.insert(line.section(QLatin1Char('|'), 0, 0), line);
    for (const QString &line : now)
        after.insert(line.section(QLatin1Char('|'), 0, 0), line);
    QStringList differences;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            differences << QStringLiteral("- ") + it.value() << QStringLiteral("+ ") + after.value(it.key(), QStringLiteral("(gone)"));
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            differences << QStringLiteral("+ (new) ") + it.value();
    if (!differences.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 lines differ from the recorded inventory (when the change is meant to alter "
                                        "these controls, write the record anew with VITRORAMA_WRITE_INVENTORY=1 "
                                        "build/tests/tst_controlinventory and commit tests/shell/controlinventory.txt):\n")
                             .arg(differences.size())
                         + differences.mid(0, 60).join(QLatin1Char('\n'))));
}

QTEST_MAIN(ControlInventoryTest)
#include "tst_controlinventory.moc"
