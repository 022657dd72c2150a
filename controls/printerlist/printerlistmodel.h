#pragma once

#include "plistctl_export.h"
#include "printericons.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

namespace plist {

// The rows of the printer list as they were written by the last fill: the
// texts are taken when a row is written, not when it is painted, so a view
// shows what the list held at that moment.
class PLISTCTL_EXPORT PrinterListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int MaxColumns = 20;

    explicit PrinterListModel(QObject *parent = nullptr);

    struct Row
    {
        RowImage image = RowImagePrinter;
        QStringList cells; // one per column, position 0 the printer name
    };

    // Column headers are fixed once inserted.
    void setColumns(const QStringList &headers);
    void setRows(std::vector<Row> rows);
    void clearRows();

    const Row &row(int r) const { return m_rows[size_t(r)]; }
    QString cell(int r, int c) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    std::vector<Row> m_rows;
    std::array<QIcon, 4> m_icons;
};

} // namespace plist
