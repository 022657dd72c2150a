/*
 * Holds the printer list's rows and column headers as plain data and serves them to a Qt view.
 * setColumns and setRows replace their whole contents inside a model reset, so an attached view
 * rebuilds completely after each fill. A cell is read back from the texts stored when the row was
 * written. Column 0 also carries the row's icon, and every cell is left-aligned and vertically
 * centred.
 */
#include "printerlistmodel.h"

namespace plist {

PrinterListModel::PrinterListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The four row icons are built once here, one per RowImage value 0 to 3, so data() only
    // indexes m_icons by a row's image.
    for (int i = 0; i < 4; ++i)
        m_icons[size_t(i)] = rowIcon(RowImage(i));
}

void PrinterListModel::setColumns(const QStringList &headers)
{
    // A reset rather than a column insert: the header count changes columnCount(), and the view
    // must drop its old sections.
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void PrinterListModel::setRows(std::vector<Row> rows)
{
    // A reset on each fill also clears the view's selection and current index, which the control
    // then has to put back itself.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PrinterListModel::clearRows()
{
    setRows({});
}

QString PrinterListModel::cell(int r, int c) const
{
    if (r < 0 || r >= rowCount() || c < 0)
        return QString();
    const QStringList &cells = m_rows[size_t(r)].cells;
    // A row with fewer cells than the column asked for answers an empty text instead of failing.
    return c < cells.size() ? cells.at(c) : QString();
}

int PrinterListModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PrinterListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant PrinterListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell(index.row(), index.column());
    case Qt::DecorationRole:
        // Only the name column gets the icon; other columns answer an empty variant.
        if (index.column() == 0)
            return m_icons[size_t(m_rows[size_t(index.row())].image)];
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant PrinterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections answer nothing, so the view shows no row numbers.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

} // namespace plist
