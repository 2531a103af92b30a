/*
 * Turns system, Qt, libzip and SQLite failures into the text the user sees. Each path brings its
 * failure down to a system error number, or for Qt to a system text, and looks it up in the
 * common-cause table. When a cause is found it gives our French or English words; otherwise it
 * keeps the library's own text.
 */
#include "platform/reasons.h"

#include "platform/language.h"

#include <QFileDevice>
#include <QSqlError>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <zip.h>

namespace reasons {

namespace {

// The system errors the user can act on, each with our words for it.
struct CommonCause {
    int code;
    const char *fr;
    const char *en;
};

// EACCES and EPERM share one wording; lookup is a linear scan where the first match wins.
const CommonCause CommonCauses[] = {
    {ENOENT, "fichier ou dossier introuvable", "no such file or folder"},
    {ENAMETOOLONG, "nom de fichier trop long", "file name too long"},
    {ENOSPC, "le disque est plein", "the disk is full"},
    {EACCES, "accès refusé (droits insuffisants)", "permission denied"},
    {EPERM, "accès refusé (droits insuffisants)", "permission denied"},
};

const CommonCause *commonCause(int code)
{
    for (const CommonCause &c : CommonCauses)
        if (c.code == code)
            return &c;
    return nullptr;
}

QString said(const CommonCause &c)
{
    return language::tr2(QString::fromUtf8(c.fr), QString::fromUtf8(c.en));
}

} // namespace

QString fromErrno(int code, const QString &systemText)
{
    if (const CommonCause *c = commonCause(code))
        return said(*c);
    return systemText.isEmpty() ? QString::fromLocal8Bit(std::strerror(code)) : systemText;
}

bool isCommon(int code)
{
    return commonCause(code) != nullptr;
}

QString fromSystemText(const QString &text)
{
    // Only a string is at hand here, so it is compared with both Qt's and the C library's text for
    // each listed number.
    for (const CommonCause &c : CommonCauses)
        if (text == qt_error_string(c.code) || text == QString::fromLocal8Bit(std::strerror(c.code)))
            return said(c);
    return text;
}

QString fromFile(const QFileDevice &file)
{
    return fromSystemText(file.errorString());
}

QString fromZip(const zip_error *error)
{
    auto *e = const_cast<zip_error *>(error);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(e));
    // libzip's own missing-file code maps to ENOENT. A system errno is used only when it is a
    // common cause; otherwise libzip's text is kept.
    if (zip_error_code_zip(e) == ZIP_ER_NOENT)
        return fromErrno(ENOENT);
    if (zip_error_system_type(e) == ZIP_ET_SYS && commonCause(zip_error_code_system(e)))
        return fromErrno(zip_error_code_system(e));
    return text;
}

QString fromEngine(int code, int systemCode, const QString &engineText)
{
    // The low byte is the primary result code, so an extended code such as SQLITE_IOERR_WRITE (778
    // = 10 | 3 << 8) lands in the SQLITE_IOERR case.
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return fromErrno(ENOSPC);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        if (commonCause(systemCode))
            return fromErrno(systemCode);
        break;
    default:
        break;
    }
    return engineText;
}

QString fromEngine(sqlite3 *db)
{
    // A null connection gets SQLite's out-of-memory text.
    if (!db)
        return QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM));
    return fromEngine(sqlite3_extended_errcode(db), sqlite3_system_errno(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QString fromEngine(const QSqlError &error)
{
    // Qt's driver gives no errno, so systemCode 0 matches no common cause, and only SQLITE_FULL is
    // put in our words.
    return fromEngine(error.nativeErrorCode().toInt(), 0, error.text());
}

} // namespace reasons
