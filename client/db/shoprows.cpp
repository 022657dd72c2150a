/*
 * Holds a fetched result as one flat vector of values, row after row, with the column count of the
 * stored record as the stride, so each cell sits at row * columns + column and every accessor
 * answers null outside the range. Column names and types come from setColumns, which must precede
 * appendRow: each appended row is padded or cut to the column count at that moment. The text forms
 * go through valueText, and text() also trims the trailing zeros of double columns.
 * stableSortByKey reorders the flat vector through a permutation of row indices.
 */
#include "db/shoprows.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlField>
#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace shopdb {

ShopRows ShopRows::failure(const QString &error)
{
    ShopRows rows;
    // ok() tests only for an empty message, so an empty error must be replaced or the failed
    // result would read as a success.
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

// A whole number as its sign and its digits without leading zeros, so that
// keys wider than 64 bits still compare by value; nullopt for anything else.
static std::optional<std::pair<bool, QString>> wholeNumberParts(const QString &text)
{
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Strips leading zeros but keeps the last digit, so "007" becomes "7" and "000" becomes "0".
    while (t.size() > 1 && t.front() == u'0')
        t = t.mid(1);
    // A negative zero counts as non-negative, so "-0" and "0" compare equal.
    return std::make_pair(negative && t != u"0", t.toString());
}

static int compareKeys(const QString &a, const QString &b)
{
    const auto x = wholeNumberParts(a);
    const auto y = wholeNumberParts(b);
    // Whole numbers sort before anything else; two non-numbers compare as plain, case-sensitive
    // text.
    if (!x || !y) {
        if (x || y)
            return x ? -1 : 1;
        return a.compare(b);
    }
    if (x->first != y->first)
        return x->first ? -1 : 1;
    // With equal signs the longer digit string has the larger magnitude; equal lengths compare
    // digit by digit as text, e.g. "12" against "9" gives 1.
    int magnitude = x->second.size() != y->second.size() ? (x->second.size() < y->second.size() ? -1 : 1)
                                                         : x->second.compare(y->second);
    // For negatives the magnitude order flips: -12 against -9 gives -1, so -12 comes first.
    return x->first ? -magnitude : magnitude;
}

void ShopRows::stableSortByKey(int column)
{
    const int n = m_columns.count();
    if (column < 0 || column >= n || m_rowCount < 2)
        return;
    // Keys are taken once through valueText, so a NULL key becomes empty text and sorts with the
    // non-numbers, after every number.
    QVector<QString> keys(m_rowCount);
    for (int r = 0; r < m_rowCount; ++r)
        keys[r] = valueText(value(r, column));
    QVector<int> order(m_rowCount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareKeys(keys.at(a), keys.at(b)) < 0; });
    QVector<QVariant> sorted;
    sorted.reserve(m_values.size());
    // Rebuilds the flat vector by copying each source row's cells in the sorted order.
    for (const int r : order) {
        for (int c = 0; c < n; ++c)
            sorted.append(m_values.at(qsizetype(r) * n + c));
    }
    m_values = std::move(sorted);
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
    // Trimming applies only to in-range double columns holding a point and no exponent:
    // "1250000.0000" becomes "1250000", "12.50" becomes "12.5".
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
    // Starting from the column record keeps the names and types; only the values are filled in.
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
        // The shortest text that reads back as the same number, never with an
        // exponent: a total of 16 digits must reach the notice as digits.
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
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
