#pragma once
// The settings live in one file in the text format of a Windows registry
// export. Each value keeps its kind (string or dword), so a value of the
// wrong kind is still an error, as it would be in the registry.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace settings {

extern const char *const KeyPath; // the key named in the file's section line

// Where the settings file lives: VITRORAMA_SETTINGS, else the user's
// configuration folder.
QString settingsFilePath();

struct Value {
    enum Kind { String, Dword, Other } kind = String;
    QString text;     // String
    qint32 number = 0; // Dword
    QString raw;      // Other: the text after '=' as found
};

// The longest line of the settings file that is read, in bytes; a longer
// one (a value no command writes, such as a caption of a gigabyte) is
// left out, so that it can cost neither the memory nor the time of every
// start. Its value then reads as missing, and the next write of the file
// leaves it out for good.
constexpr qint64 MaxLineBytes = qint64(256) << 10;

// The parsed file: values by name ("" is the default value "@").
class RegFile
{
public:
    // Parses the text of a .reg file; returns false when it is not one.
    // Values longer than MaxLineBytes are left out and named in dropped().
    bool parse(const QString &text);
    QStringList dropped() const { return m_dropped; }
    QString serialize() const;

    const Value *find(const QString &name) const;
    void set(const QString &name, const Value &value);
    void remove(const QString &name);
    QStringList names() const { return m_order; }

private:
    QMap<QString, Value> m_values; // key: lower-case name
    QStringList m_order;           // names as first seen or written
    QStringList m_dropped;
};

// One opening of the settings key. Reads follow the registry's rules: a
// missing string reads as empty, a missing integer or a value of the other
// kind fails with the store's message. Every write is saved to the file at
// once through an atomic replace.
class AppPathsKey
{
public:
    explicit AppPathsKey(const QString &path = settingsFilePath());

    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    // The values of the file left out for their length, by name.
    QStringList droppedValues() const { return m_dropped; }
    // The message that names them for the user; empty when there are none.
    QString droppedMessage(bool french) const;

    QString readString(const QString &name) const;
    qint32 readInteger(const QString &name) const;
    bool valueExists(const QString &name) const;
    void writeString(const QString &name, const QString &text);
    void writeInteger(const QString &name, qint32 number);
    // Writes several strings by one replace of the file: a failure or a
    // kill leaves all of them as they were or all of them written.
    void writeStrings(const QList<QPair<QString, QString>> &values);

    // The messages of the store, with the value's name.
    static QString readFailedMessage(const QString &name);
    static QString wrongKindMessage(const QString &name);
    static QString writeFailedMessage(const QString &name);

private:
    void write(const QList<QPair<QString, Value>> &values);

    QString m_path;
    bool m_open = false;
    RegFile m_file;
    QStringList m_dropped;
};

// Writes a whole file at once (the installer); returns false on failure.
bool writeRegFile(const QString &path, const RegFile &file);

} // namespace settings
