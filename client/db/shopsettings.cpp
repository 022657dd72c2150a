/*
 * Reads single values out of tables by building a "Select * From" statement from names checked
 * against an identifier pattern, with any filter value bound as a parameter, then turns the text
 * found into booleans or 16-bit integers. LoadShopSettings calls ReadSetting once per setting and
 * lets each failed read or unreadable value fall back to an empty, false or zero default.
 */
#include "db/shopsettings.h"

#include "db/shopconnection.h"

#include <QRegularExpression>

namespace shopdb {

static bool isName(const QString &name, bool qualifiedAllowed)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression qualified(
            QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return (qualifiedAllowed ? qualified : plain).match(name).hasMatch();
}

std::optional<QString> ReadSetting(ShopConnection &db, const QString &table, const QString &column,
                                   const QString &filterColumn, const QString &filterValue,
                                   bool likeFlag, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    // An empty filter value means no Where clause at all, and filterColumn is then not checked.
    const bool filtered = !filterValue.isEmpty();
    if (!isName(table, true) || !isName(column, false) || (filtered && !isName(filterColumn, false))) {
        err = QStringLiteral("refused to read setting %1 of %2: not a plain table or column name")
                      .arg(column, table);
        return std::nullopt;
    }
    QString sql = QStringLiteral("Select * From ") + table + QStringLiteral(" ");
    QVariantList values;
    if (filtered && !likeFlag) {
        sql += QStringLiteral(" Where ") + filterColumn + QStringLiteral(" = ?");
        values << filterValue;
    } else if (filtered) {
        sql += QStringLiteral(" Where ") + filterColumn + QStringLiteral(" Like ?");
        // The value is wrapped in '%' on both sides, so the Like matches it anywhere in the
        // column.
        values << QString(u'%' + filterValue + u'%');
    }
    const ShopRows rows = db.select(sql, values);
    if (!rows.ok()) {
        err = rows.error();
        return std::nullopt;
    }
    // An empty result gives "0" before the column is looked up, so a misspelled column goes
    // unnoticed on an empty table.
    if (rows.isEmpty())
        return QStringLiteral("0");
    const int index = rows.indexOf(column);
    if (index < 0) {
        err = QStringLiteral("%1 has no column %2").arg(table, column);
        return std::nullopt;
    }
    return rows.text(0, index);
}

std::optional<bool> textToBoolean(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any text that reads as a number decides by zero: "1.5" and "-2" are true, "0.0" is false.
    const double n = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return n != 0.0;
}

std::optional<qint16> textToInt16(const QString &text)
{
    bool ok = false;
    // Texts outside -32768 to 32767, such as "40000", fail here and give nullopt.
    const short n = text.trimmed().toShort(&ok);
    if (!ok)
        return std::nullopt;
    return qint16(n);
}

ShopSettings LoadShopSettings(ShopConnection &db)
{
    ShopSettings s;
    const QString basic = QStringLiteral("Setting.BasicSetting");
    s.BusName = ReadSetting(db, basic, QStringLiteral("BusName")).value_or(QString());
    s.PhoneNumbers = ReadSetting(db, basic, QStringLiteral("PhoneNumbers")).value_or(QString());
    // A value that is read but is no 16-bit integer still ends up as 0.
    if (const auto model = ReadSetting(db, basic, QStringLiteral("ModelNumber")))
        s.ModelNumber = textToInt16(*model).value_or(0);
    if (const auto print = ReadSetting(db, QStringLiteral("Setting.Factor"), QStringLiteral("PrintNumber")))
        s.PrintNumber = textToBoolean(*print).value_or(false);
    return s;
}

} // namespace shopdb
