#include "exchange/sheetdate.h"
#include "exchange/workbook.h"
#include "platform/language.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace workbook {

const char *const DefaultDateFormat = "dd/mm/yyyy";
const char *const DefaultDateTimeFormat = "dd/mm/yyyy hh:mm:ss";
const char *const DefaultTimeFormat = "hh:mm:ss";

namespace {

// The serial number of 31 December 9999, the last date a workbook shows.
constexpr double LastSerial = 2958465.0;
// The serial number of 1 January of year 1 counted back from 30 December
// 1899: no calendar a sheet shows goes further back.
constexpr double FirstSerial = -693593.0;

// A date and time as a sheet shows it. The 1900 system counts a 29
// February 1900 that never was (serial 60) and a day 0 (0 January 1900):
// neither is shown, since neither is a date. Day 0 is 31 December 1899
// and day 60 is 28 February 1900; every other serial from 1 on is the
// date Excel shows. Excel has no date before 1900, LibreOffice has: it
// writes them as negative serials counted back from 30 December 1899
// (-1 is 29 December 1899), and so they are read.
struct Parts {
    int year = 1900, month = 1, day = 0;
    int weekday = 0; // 1 Monday .. 7 Sunday
    qint64 millis = 0; // of the day
};

// The first section of a code (the one for positive numbers), without
// what shows no date part: colours and locales in brackets, fill and
// padding characters. Quoted and escaped texts are kept, marked.
struct Token {
    enum Kind { Literal, Part } kind;
    QString text; // the literal, or the part's letters in lower case
};

QList<Token> tokenize(const QString &code)
{
    QList<Token> tokens;
    auto literal = [&tokens](const QString &text) {
        if (!tokens.isEmpty() && tokens.last().kind == Token::Literal)
            tokens.last().text += text;
        else
            tokens.append({Token::Literal, text});
    };
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            literal(code.at(++i));
        } else if (c == QLatin1Char('_') && i + 1 < code.size()) {
            ++i;
            literal(QStringLiteral(" "));
        } else if (c == QLatin1Char('*') && i + 1 < code.size()) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            // Elapsed hours, minutes or seconds: "[h]:mm".
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inside).hasMatch())
                tokens.append({Token::Part, QLatin1Char('[') + inside});
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.append({Token::Part, QStringLiteral("am/pm")});
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            tokens.append({Token::Part, QStringLiteral("a/p")});
            i += 2;
        } else if (QStringLiteral("ymdhs").contains(lower)) {
            int j = i;
            while (j < code.size() && code.at(j).toLower() == lower)
                ++j;
            tokens.append({Token::Part, QString(j - i, lower)});
            i = j - 1;
        } else if (c == QLatin1Char('.') && i + 1 < code.size() && code.at(i + 1) == QLatin1Char('0') && !tokens.isEmpty()
                   && tokens.last().kind == Token::Part && tokens.last().text.startsWith(QLatin1Char('s'))) {
            // Fractions of a second: "ss.00".
            int j = i + 1;
            while (j < code.size() && code.at(j) == QLatin1Char('0'))
                ++j;
            tokens.append({Token::Part, QLatin1Char('.') + QString(j - i - 1, QLatin1Char('0'))});
            i = j - 1;
        } else {
            literal(c);
        }
    }
    // "m" after an hour or before a second counts minutes, not months.
    int previousPart = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Part)
            continue;
        Token &t = tokens[i];
        if (t.text.startsWith(QLatin1Char('m')) && t.text.size() <= 2) {
            bool minute = previousPart >= 0
                          && (tokens[previousPart].text.startsWith(QLatin1Char('h'))
                              || tokens[previousPart].text.startsWith(QLatin1String("[h")));
            for (int j = i + 1; !minute && j < tokens.size(); ++j) {
                if (tokens[j].kind != Token::Part)
                    continue;
                minute = tokens[j].text.startsWith(QLatin1Char('s')) || tokens[j].text.startsWith(QLatin1String("[s"));
                break;
            }
            if (minute)
                t.text = t.text == QLatin1String("m") ? QStringLiteral("n") : QStringLiteral("nn");
        }
        previousPart = i;
    }
    return tokens;
}

// A negative serial is a date only under a code that shows one: a
// negative duration is no time of day.
bool partsOf(double serial, bool from1904, Parts &p, int fractionDigits, bool negativeAllowed)
{
    if (!std::isfinite(serial) || serial < (negativeAllowed ? FirstSerial : 0) || serial >= LastSerial + 1)
        return false;
    double days = std::floor(serial);
    const double scale = std::pow(10.0, 3 - fractionDigits);
    qint64 millis = qint64(std::llround((serial - days) * 86400000.0 / scale) * scale);
    if (millis >= 86400000) {
        millis -= 86400000;
        days += 1;
    }
    p.millis = millis;
    const qint64 d = qint64(days);
    if (from1904) {
        const QDate date = QDate(1904, 1, 1).addDays(d);
        p = {date.year(), date.month(), date.day(), date.dayOfWeek(), millis};
    } else {
        const qint64 day = d == 60 ? 59 : d;
        const QDate date = QDate(1899, 12, day >= 0 && day < 60 ? 31 : 30).addDays(day);
        p = {date.year(), date.month(), date.day(), date.dayOfWeek(), millis};
    }
    return p.year >= 1 && p.year <= 9999;
}

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QLocale namesLocale()
{
    return QLocale(language::french() ? QLocale::French : QLocale::English);
}

} // namespace

bool isDateFormat(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    for (const Token &t : tokenize(trimmed))
        if (t.kind == Token::Part)
            return true;
    return false;
}

QString builtinDateFormat(int id)
{
    switch (id) {
    case 14:
        return QLatin1String(DefaultDateFormat);
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd/mm/yyyy h:mm");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    default:
        // The dates of the East Asian locales.
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return QLatin1String(DefaultDateFormat);
        return QString();
    }
}

QString serialDateText(double serial, const QString &code, bool from1904)
{
    const QList<Token> tokens = tokenize(code);
    int fractionDigits = 0;
    bool twelveHours = false;
    bool showsDate = false;
    for (const Token &t : tokens) {
        if (t.kind != Token::Part)
            continue;
        if (t.text.startsWith(QLatin1Char('.')))
            fractionDigits = qMin(3, int(t.text.size()) - 1);
        if (t.text == QLatin1String("am/pm") || t.text == QLatin1String("a/p"))
            twelveHours = true;
        // Minutes are "n" by now: "m" is a month.
        const QChar first = t.text.at(0);
        if (first == QLatin1Char('y') || first == QLatin1Char('m') || first == QLatin1Char('d'))
            showsDate = true;
    }
    Parts p;
    if (!partsOf(serial, from1904, p, fractionDigits, showsDate))
        return QString();
    const qint64 seconds = p.millis / 1000;
    const qint64 hour = seconds / 3600;
    const qint64 minute = seconds / 60 % 60;
    const qint64 second = seconds % 60;
    const QLocale names = namesLocale();
    QString out;
    for (const Token &t : tokens) {
        if (t.kind == Token::Literal) {
            out += t.text;
            continue;
        }
        const QString &k = t.text;
        const int n = int(k.size());
        switch (k.at(0).unicode()) {
        case 'y':
            out += n <= 2 ? twoDigits(p.year % 100) : QString::number(p.year);
            break;
        case 'm':
            if (n == 1)
                out += QString::number(p.month);
            else if (n == 2)
                out += twoDigits(p.month);
            else if (n == 3)
                out += names.monthName(p.month, QLocale::ShortFormat);
            else if (n == 4)
                out += names.monthName(p.month, QLocale::LongFormat);
            else
                out += names.monthName(p.month, QLocale::LongFormat).left(1);
            break;
        case 'd':
            if (n == 1)
                out += QString::number(p.day);
            else if (n == 2)
                out += twoDigits(p.day);
            else
                out += names.dayName(p.weekday, n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'h': {
            qint64 h = hour;
            if (twelveHours)
                h = h % 12 == 0 ? 12 : h % 12;
            out += n == 1 ? QString::number(h) : twoDigits(h);
            break;
        }
        case 'n':
            out += n == 1 ? QString::number(minute) : twoDigits(minute);
            break;
        case 's':
            out += n == 1 ? QString::number(second) : twoDigits(second);
            break;
        case '.':
            out += QLatin1Char('.')
                   + QStringLiteral("%1").arg(p.millis % 1000, 3, 10, QLatin1Char('0')).left(n - 1);
            break;
        case 'a':
            if (k == QLatin1String("am/pm"))
                out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            else
                out += hour < 12 ? QStringLiteral("A") : QStringLiteral("P");
            break;
        case '[': {
            // Elapsed time: the whole count of the unit.
            const qint64 whole = qint64(std::floor(serial)) * 86400 + seconds;
            const qint64 value = k.at(1) == QLatin1Char('h') ? whole / 3600 : k.at(1) == QLatin1Char('m') ? whole / 60 : whole;
            out += n - 1 == 1 ? QString::number(value) : twoDigits(value);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

namespace {

// The decimals of a percentage format ("0.00%" has 2); -1 when the code
// shows no percentage. Quoted and escaped texts and brackets are no part
// of it.
int percentDecimals(const QString &code)
{
    int decimals = 0;
    bool afterPoint = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? int(code.size()) : end;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? int(code.size()) : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (afterPoint && (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?'))) {
            ++decimals;
        } else if (c == QLatin1Char('%')) {
            return decimals;
        }
    }
    return -1;
}

} // namespace

QString shownFormat(int id, const QString &custom)
{
    const QString builtin = builtinDateFormat(id);
    if (!builtin.isEmpty())
        return builtin;
    if (id == 9)
        return QStringLiteral("0%");
    if (id == 10)
        return QStringLiteral("0.00%");
    return isDateFormat(custom) || percentDecimals(custom) >= 0 ? custom : QString();
}

QString shownNumberText(double value, const QString &code, bool from1904)
{
    if (code.isEmpty() || !std::isfinite(value))
        return generalNumberText(value);
    if (isDateFormat(code)) {
        const QString date = serialDateText(value, code, from1904);
        return date.isEmpty() ? generalNumberText(value) : date;
    }
    const int decimals = percentDecimals(code);
    if (decimals < 0)
        return generalNumberText(value);
    // Rounded half away from zero, as a sheet shows it.
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(value * 100 * scale) / scale;
    return QString::number(shown == 0 ? 0.0 : shown, 'f', decimals) + QLatin1Char('%');
}

double serialOfIsoText(const QString &text)
{
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(?:(\\d{4})-(\\d{2})-(\\d{2}))?(?:[T ]?(\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?)?\\s*$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return -1;
    double serial = 0;
    if (!m.captured(1).isEmpty()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return -1;
        qint64 days = QDate(1899, 12, 30).daysTo(date);
        // Before March 1900 the 1900 system is a day behind: it counts a
        // 29 February 1900.
        if (days < 61)
            days -= 1;
        if (days < 0)
            return -1;
        serial = double(days);
    }
    if (!m.captured(4).isEmpty()) {
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
        if (h > 23 || mi > 59 || s > 59)
            return -1;
        const double fraction = m.captured(7).isEmpty() ? 0 : (QStringLiteral("0.") + m.captured(7)).toDouble();
        serial += (h * 3600 + mi * 60 + s + fraction) / 86400.0;
    }
    return serial;
}

} // namespace workbook
