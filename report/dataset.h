#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace shop::report {

/// The rows a report prints from: a name (what templates call it), the field
/// names in order, and the rows. Field names match without regard to case,
/// as the shop's databases do.
class DataSet
{
public:
    DataSet() = default;
    DataSet(QString name, QStringList fields);

    QString name() const { return m_name; }
    QStringList fields() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    int fieldIndex(const QString &field) const;
    /// Adds a field (a calculated one, say) with the same value in every row.
    void addField(const QString &field, const QVariant &valueForEveryRow);
    /// Appends a row; missing trailing values are null, extra ones dropped.
    void appendRow(QVariantList values);

    QVariant value(int row, const QString &field) const;
    /// The value as a label shows it; empty for a missing row or field.
    QString text(int row, const QString &field) const;

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

/// Replaces [DataSet."Field"] and [Field] references of `text` with the
/// values of `row`. A reference to a field the data set lacks becomes empty;
/// brackets that are no reference stay as they are.
QString expandFields(const QString &text, const DataSet *data, int row);

} // namespace shop::report
