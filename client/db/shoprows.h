#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

namespace shopdb {

/// A result fetched whole from the server, so the row count is exact and the
/// rows can be walked in any order (the station relies on both).
class ShopRows
{
public:
    ShopRows() = default;
    static ShopRows failure(const QString &error);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    int size() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }
    int columnCount() const { return m_columns.count(); }
    QString columnName(int column) const { return m_columns.fieldName(column); }
    /// Column index by name without regard to case; -1 when absent.
    int indexOf(const QString &name) const { return m_columns.indexOf(name); }
    /// The column names and types, without values.
    const QSqlRecord &columns() const { return m_columns; }

    /// Null QVariant for a row or column out of range.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &columnName) const;
    /// The value as the shop's programs show it: NULL is empty text, a
    /// Boolean is "True" or "False", numbers and money in plain digits.
    QString text(int row, int column) const;
    QString text(int row, const QString &columnName) const;
    /// One row as a record with names and values.
    QSqlRecord record(int row) const;

    /// Puts the rows in ascending order of the keys at `column`, keeping the
    /// order the server gave for equal keys. Whole numbers compare by value
    /// whatever their width or type; anything else as text, after them.
    void stableSortByKey(int column);

    // Filled by ShopConnection.
    void setColumns(const QSqlRecord &columns) { m_columns = columns; }
    /// Appends one row; values beyond the column count are dropped, missing ones are null.
    void appendRow(const QVector<QVariant> &values);

private:
    QSqlRecord m_columns;
    QVector<QVariant> m_values;  // row after row; large lists stay one allocation
    int m_rowCount = 0;
    QString m_error;
};

/// Outcome of a statement that returns no rows.
struct ExecResult {
    bool ok = false;
    int rowsAffected = -1;
    QString error;
};

/// The text of a value as the shop's programs show it (see ShopRows::text).
QString valueText(const QVariant &value);

} // namespace shopdb
