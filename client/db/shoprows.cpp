#include "db/shoprows.h"

#include <QDateTime>
#include <QSqlField>

namespace shopdb {

ShopRows ShopRows::failure(const QString &error)
{
    ShopRows rows;
    rows.m_error = error.isEmpty() ? QStringLiteral("unknown database error") : error;
    return rows;
}

void ShopRows::appendRow(const QVector<QVariant> &values)
{
    const int n = m_columns.count();
    for (int c = 0; c < n; ++c)
        m_values.append(c < values.size() ? values.at(c) : QVariant());
    ++m_rowCount;
}

QVariant ShopRows::value(int row, int column) const
{
    const int n = m_columns.count();
    if (row < 0 || row >= m_rowCount || column < 0 || column >= n)
        return {};
    return m_values.at(qsizetype(row) * n + column);
}

QVariant ShopRows::value(int row, const QString &columnName) const
{
    return value(row, indexOf(columnName));
}

QString ShopRows::text(int row, int column) const
{
    QString text = valueText(value(row, column));
    // PostgreSQL and SQL Server hand fixed-point money back with all four
    // decimals ("1250000.0000"); the shop's programs never showed those.
    if (column >= 0 && column < m_columns.count()
        && m_columns.field(column).metaType().id() == QMetaType::Double && text.contains(u'.')
        && !text.contains(u'e') && !text.contains(u'E')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

QString ShopRows::text(int row, const QString &columnName) const
{
    return text(row, indexOf(columnName));
}

QSqlRecord ShopRows::record(int row) const
{
    QSqlRecord rec = m_columns;
    for (int c = 0; c < rec.count(); ++c)
        rec.setValue(c, value(row, c));
    return rec;
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        break;
    }
    return value.toString();
}

} // namespace shopdb
