// The helper that reads outside files for the program, in a process of its
// own (platform/childreader.h): the tables of an Access database, the rows
// of one of its tables, the first sheet of an .xls workbook. Its answers go
// out as frames on the standard output; what the libraries print goes to
// the error output, which the program mostly drops.
//
//   vitrorama-reader access-tables FILE
//   vitrorama-reader access-table FILE TABLE COLUMNS
//   vitrorama-reader xls FILE LANGUAGE COLUMNS   (the messages' language: F or E)

#include "exchange/workbook.h"
#include "platform/accessdb.h"
#include "platform/childreader.h"
#include "shell/appstate.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    // The frames get a descriptor of their own; anything a library prints
    // on the standard output joins the error output instead of breaking
    // them.
    const int frames = dup(STDOUT_FILENO);
    if (frames < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    childreader::FrameWriter out(frames);

    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    // The number of columns read, the last argument of a table or a sheet.
    int columns = 0;
    auto columnsGiven = [&] {
        bool ok = false;
        columns = arg(argc - 1).toInt(&ok);
        return ok;
    };
    if (command == QLatin1String("access-tables") && argc == 3)
        return accessdb::serveTables(arg(2), out);
    if (command == QLatin1String("access-table") && argc == 5)
        return columnsGiven() ? accessdb::serveTable(arg(2), arg(3), columns, out) : 2;
    if (command == QLatin1String("xls") && argc == 5 && !arg(3).isEmpty()) {
        if (!columnsGiven())
            return 2;
        app().setLanguage(arg(3));
        return workbook::serveXls(arg(2), columns, out);
    }
    std::fprintf(stderr, "usage: vitrorama-reader access-tables FILE | access-table FILE TABLE COLUMNS | xls FILE LANGUAGE COLUMNS\n");
    return 2;
}
