#include "bases/updatesql.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *const SetLine =
    "set IndexUn = :IndexUn, Reference = :Reference, Descriptio = :Descriptio, Country= :Country, "
    "Year2 = :Year2, Note = :Note, Picture1 = :Picture1, Picture2 = :Picture2, Alias = :Alias, "
    "Type = :Type, Quantity = :Quantity, Frequency = :Frequency, Mode = :Mode, Builder = :Builder, "
    "Supply = :Supply, Use = :Use, Power = :Power, Tubes = :Tubes, Range = :Range, Weight = :Weight, "
    "Doc = :Doc, QteCollect = :QteCollect, Etat = :Etat, Schema2 = :Schema2, NumSerie = :NumSerie";

const char *const ColumnLine =
    "(IndexUn, Reference, Descriptio, Country, Year2, Note, Picture1, Picture2, Alias, Type, Quantity, "
    "Frequency, Mode, Builder, Supply, Use, Power, Tubes, Range, Weight, Doc, QteCollect, Etat, Schema2, NumSerie)";

const char *const ValuesLine =
    "values (:IndexUn, :Reference, :Descriptio, :Country, :Year2, :Note, :Picture1, :Picture2, :Alias, "
    ":Type, :Quantity, :Frequency, :Mode, :Builder, :Supply, :Use, :Power, :Tubes, :Range, :Weight, "
    ":Doc, :QteCollect, :Etat, :Schema2, :NumSerie)";

const char *const WhereLine = "where IndexUn = :OLD_IndexUn";

} // namespace

UpdateStatements buildUpdateStatements(const QString &table)
{
    UpdateStatements s;
    s.ModifySQL = {QStringLiteral("update ") + table, QLatin1String(SetLine), QLatin1String(WhereLine)};
    s.InsertSQL = {QStringLiteral("insert into ") + table, QLatin1String(ColumnLine), QLatin1String(ValuesLine)};
    s.DeleteSQL = {QStringLiteral("delete from ") + table, QLatin1String(WhereLine)};
    return s;
}

QString updateFailedMessage()
{
    return QStringLiteral("Echec de la mise à jour");
}

void runUpdateStatement(QSqlDatabase db, const QStringList &lines, const PendingChange &change)
{
    const QString sql = lines.join(QLatin1Char('\n'));
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DatabaseError(q.lastError().text());
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    auto it = param.globalMatch(sql);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        QVariant value;
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            const QString field = name.mid(4);
            value = field.compare(QLatin1String("IndexUn"), Qt::CaseInsensitive) == 0
                        ? change.oldIndexUn : change.record.value(field);
        } else {
            value = fitToField(name, change.record.value(name));
        }
        const int t = fields::tableIndexOf(name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name);
        if (t >= 0 && fields::TableOrder[t].kind == fields::Kind::Float)
            value = value.isNull() || value.toString().isEmpty() ? QVariant(QMetaType(QMetaType::Double))
                                                                  : QVariant(value.toDouble());
        q.bindValue(QLatin1Char(':') + name, value);
    }
    if (!q.exec())
        throw DatabaseError(q.lastError().text());
    if (q.numRowsAffected() != 1)
        throw DatabaseError(updateFailedMessage());
}
