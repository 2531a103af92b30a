#pragma once
// The installation step: settings file, seven empty bases, picture folders.

#include <QString>
#include <QStringList>

namespace installer {

struct Options {
    QString settingsFile;   // empty: the usual settings path
    QString databaseFolder;
    QString picturesFolder; // one sub-folder per base is made in it
    QString executable;     // full path of the program
};

struct Result {
    QStringList log;
    QStringList errors;
};

// Writes what is missing and leaves alone what exists.
Result install(const Options &options);

} // namespace installer
