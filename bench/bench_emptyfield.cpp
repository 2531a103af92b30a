// Time of emptying one field of every record of a large base, on the real
// main window (offscreen): the whole command from the click on the field
// list to the closing box, the statement alone, and the peak resident
// memory (VmHWM of /proc/self/status).
//
// Usage: bench_emptyfield [--records N] [--keep DIR | --use DIR] [runs]
// (a base used again has the fields this emptied empty already)

#include "benchsupport.h"
#include "bases/datamodule.h"
#include "bases/emptying.h"
#include "bases/fields.h"
#include "platform/basestore.h"
#include "platform/prompts.h"
#include "reports/ui/toolspage.h"
#include "shell/ui/appwindows.h"
#include "shell/appstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Says yes to every question; any other box goes to the terminal.
class YesPrompter : public prompts::Prompter
{
public:
    void message(const QString &, prompts::Icon) override {}
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    prompts::Answer ask(const QString &, prompts::Icon, prompts::Answer affirmative, prompts::Answer) override
    {
        return affirmative;
    }
    void beep() override {}
    QString openFile(const prompts::FileDialogRequest &) override { return QString(); }
    QString saveFile(const prompts::FileDialogRequest &) override { return QString(); }
    QString chooseFolder(const QString &, const QString &) override { return QString(); }
    QColor chooseColor(const QColor &) override { return QColor(); }
};

// Fills base 1 with generated records in one statement.
void fill(const QString &file, int records)
{
    const QString connection = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        QSqlQuery q(db);
        const QString sql = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO COLLECT1 (IndexUn, Reference, Alias, Country, Year2, Descriptio, Type, Builder, Quantity, "
            "Picture1, Note) SELECT i, 'Poste ' || ((i * 7919) % %1), 'Alias ' || i, 'France', '19' || (i % 60 + 30), "
            "'Récepteur à lampes, cadran ' || i, 'Superhétérodyne', 'Philips', i % 12, 'photos/p' || i || '.jpg', "
            "'Note de la fiche ' || i || ' : état d''origine, restaurée en partie.' FROM n")
                                .arg(records);
        if (!q.exec(sql))
            qFatal("fill failed: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const benchsupport::Options options = benchsupport::parseOptions(argc, argv, 100000);
    const int runs = qMax(1, options.number(0, 5));
    QTextStream out(stdout);

    benchsupport::Installation install(options);
    if (install.fresh())
        fill(install.baseFile(1), options.records);
    const int records = install.records(1);

    YesPrompter prompter;
    prompts::install(&prompter);
    shell::AppWindows windows;
    windows.create();
    TForm1 &form = windows.form;
    form.show();
    QCoreApplication::processEvents();
    if (::app().base().mainList().recordCount() != records)
        qFatal("base 1 holds %d records", ::app().base().mainList().recordCount());
    form.setActivePage(QStringLiteral("_Gestion"));
    out << records << " records; peak resident memory after opening: " << benchsupport::statusKb("VmHWM:") / 1024 << " MiB\n";

    // Rows of the field list: Alias, Note, Quantity, Descriptio, Picture1.
    const int rows[] = {2, 24, 20, 7, 21};
    QList<benchsupport::Usage> commands;
    for (int i = 0; i < runs; ++i) {
        const int row = rows[i % 5];
        form.toolsPage()->onShowFieldList();
        const benchsupport::Measure m;
        if (!form.runCommand([&] { form.toolsPage()->onFieldListClicked(row); }))
            qFatal("the command failed");
        commands << m.done();
        out << "empty " << fields::slot(row).field << ": " << QString::number(commands.last().wallMs, 'f', 1)
            << " ms, processor " << QString::number(commands.last().cpuMs, 'f', 1) << " ms (whole command)\n";
        out.flush();
    }
    benchsupport::report(QStringLiteral("emptyfield"), benchsupport::medianOf(commands),
                         QStringLiteral("median of %1 whole commands over %2 records").arg(runs).arg(records));

    // The statement alone, without the list's reload.
    benchsupport::measure(QStringLiteral("statement"), [] {
        bases::emptyFieldEverywhere(basestore::Connection::instance().database(), QStringLiteral("COLLECT1"),
                                    QStringLiteral("Country"));
        return QStringLiteral("Country emptied by the statement alone");
    });
    prompts::install(nullptr);
    return 0;
}
