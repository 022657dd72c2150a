#include "ordernumbermodel.h"

namespace station {

OrderNumberModel::OrderNumberModel(QObject *parent) : QAbstractListModel(parent) {}

int OrderNumberModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_numbers.size();
}

QVariant OrderNumberModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_numbers.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_numbers.text(index.row());
    return QVariant();
}

void OrderNumberModel::setNumbers(const shopdb::TextColumn &numbers)
{
    beginResetModel();
    m_numbers = numbers;
    endResetModel();
}

void OrderNumberModel::appendNumbers(const shopdb::TextColumn &numbers)
{
    if (numbers.isEmpty())
        return;
    const int first = m_numbers.size();
    beginInsertRows(QModelIndex(), first, first + numbers.size() - 1);
    m_numbers.append(numbers);
    endInsertRows();
}

} // namespace station
