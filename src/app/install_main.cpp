// Puts the settings file, the seven empty bases and the picture folders in
// place. Never overwrites a file that exists.

#include "shell/installer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

// Builds the installer's options from three optional command-line values and runs it. A folder
// left unset falls back to a subfolder of Vitrorama under the user's generic data location, and
// the program path falls back to vitrorama beside this executable. The installer's log goes to the
// standard output and its errors to the error output, one line each.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vitrorama-install"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Installs the Vitrorama settings and empty bases."));
    parser.addHelpOption();
    QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Folder of the bases."), QStringLiteral("folder"));
    QCommandLineOption pictures(QStringLiteral("pictures"), QStringLiteral("Folder holding one picture folder per base."),
                                QStringLiteral("folder"));
    QCommandLineOption program(QStringLiteral("program"), QStringLiteral("Full path of the vitrorama executable."),
                               QStringLiteral("path"));
    parser.addOptions({database, pictures, program});
    // Help or an unknown option makes the parser print its text and exit here, before anything is
    // installed.
    parser.process(app);

    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vitrorama");
    installer::Options options;
    options.databaseFolder = parser.isSet(database) ? parser.value(database) : data + QStringLiteral("/Bases");
    options.picturesFolder = parser.isSet(pictures) ? parser.value(pictures) : data + QStringLiteral("/Pictures");
    options.executable = parser.isSet(program)
                             ? parser.value(program)
                             : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vitrorama"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const installer::Result result = installer::install(options);
    for (const QString &line : result.log)
        out << line << '\n';
    for (const QString &line : result.errors)
        err << line << '\n';
    // The exit status is 1 as soon as any error was reported, however much the log shows was done.
    return result.errors.isEmpty() ? 0 : 1;
}
