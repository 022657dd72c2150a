#include "ordernumbermodel.h"

namespace station {

OrderNumberModel::OrderNumberModel(QObject *parent) : QAbstractListModel(parent) {}

int OrderNumberModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant OrderNumberModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_numbers.text(index.row());
    return QVariant();
}

bool OrderNumberModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_inserting && m_shown < m_numbers.size();
}

// Each fetch at least doubles what the view has, so a clerk dragging to the
// end of a long list reaches it in a few steps.
void OrderNumberModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    showUpTo(m_shown + qMax(m_shown, kShownAtFirst) - 1);
}

void OrderNumberModel::showUpTo(int row)
{
    const int last = qMin(row, m_numbers.size() - 1);
    if (last < m_shown || m_inserting)
        return;
    // Whoever hears of the insertion (or of a reset) may ask for more rows
    // at once; they come with the next fetch, never inside this change.
    m_inserting = true;
    beginInsertRows(QModelIndex(), m_shown, last);
    m_shown = last + 1;
    endInsertRows();
    m_inserting = false;
}

void OrderNumberModel::setNumbers(const shopdb::TextColumn &numbers, int shownRows)
{
    m_inserting = true;
    beginResetModel();
    m_numbers = numbers;
    m_shown = qMin(qMax(shownRows, kShownAtFirst), m_numbers.size());
    endResetModel();
    m_inserting = false;
}

void OrderNumberModel::appendNumbers(const shopdb::TextColumn &numbers)
{
    m_numbers.append(numbers);
    // A short list is shown whole as it comes.
    if (m_shown < kShownAtFirst)
        showUpTo(kShownAtFirst - 1);
}

} // namespace station
