/*
 * Holds a named table of rows whose fields are found without regard to case, and fills bracketed
 * field references in template text from one row. A DataSet keeps every row exactly as wide as its
 * field list, so value() can index a row directly once fieldIndex() has found the column.
 */
#include "dataset.h"

#include <QRegularExpression>

namespace shop::report {

DataSet::DataSet(QString name, QStringList fields)
    : m_name(std::move(name)), m_fields(std::move(fields))
{
}

// Linear scan that returns the first match, so with duplicate names differing only in case the
// earlier field wins; -1 when absent.
int DataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataSet::addField(const QString &field, const QVariant &valueForEveryRow)
{
    m_fields << field;
    // A row shorter than the old field count is padded with nulls first, so the new value always
    // lands in the new last column.
    for (QVariantList &row : m_rows) {
        while (row.size() < m_fields.size() - 1)
            row << QVariant();
        row << valueForEveryRow;
    }
}

void DataSet::appendRow(QVariantList values)
{
    // resize() pads with null QVariants or drops extra values, keeping every row the width of
    // m_fields.
    values.resize(m_fields.size());
    m_rows << values;
}

QVariant DataSet::value(int row, const QString &field) const
{
    const int col = fieldIndex(field);
    // A bad row or unknown field gives a null QVariant, which text() turns into an empty string.
    if (row < 0 || row >= m_rows.size() || col < 0)
        return {};
    return m_rows.at(row).at(col);
}

QString DataSet::text(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'f', -1);
    return v.toString();
}

QString expandFields(const QString &text, const DataSet *data, int row)
{
    // [frxDBDataset1."FactorNumber"] as templates write it, or a bare [FactorNumber].
    static const QRegularExpression ref(QStringLiteral(R"re(\[\s*(?:([A-Za-z_][\w]*)\s*\.\s*)?"?([A-Za-z_][\w]*)"?\s*\])re"));
    QString out;
    qsizetype last = 0;
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString set = m.captured(1);
        const QString field = m.captured(2);
        // Copies the plain text between the previous match and this one.
        out += text.mid(last, m.capturedStart() - last);
        if (!set.isEmpty()) {
            // A reference to another data set has nothing to show here.
            if (data && set.compare(data->name(), Qt::CaseInsensitive) == 0)
                out += data->text(row, field);
        } else if (data && data->fieldIndex(field) >= 0) {
            out += data->text(row, field);
        } else {
            // A bare reference to a field the set lacks, or any reference with no data set, is
            // kept literally: "[Note]" stays "[Note]".
            out += m.captured(0); // brackets in plain text
        }
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

} // namespace shop::report
