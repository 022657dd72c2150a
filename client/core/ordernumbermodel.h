#pragma once
#include "db/textcolumn.h"

#include <QAbstractListModel>
#include <QStringList>

namespace station {

/// The list of order numbers the clerk picks from. It holds the numbers in
/// one compact column and makes the text of a row only when the view asks
/// for it, so a list of every order of a large shop costs a few bytes per
/// number instead of a string object each.
class OrderNumberModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit OrderNumberModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const shopdb::TextColumn &numbers() const { return m_numbers; }
    /// Replaces the list.
    void setNumbers(const shopdb::TextColumn &numbers);
    /// Adds rows at the end, as a list is read page by page.
    void appendNumbers(const shopdb::TextColumn &numbers);

    /// The row showing this number, or -1.
    int rowOf(const QString &number) const { return m_numbers.indexOf(number); }
    /// Every number as text (a copy; for checks, not for the screen).
    QStringList stringList() const { return m_numbers.toStringList(); }

private:
    shopdb::TextColumn m_numbers;
};

} // namespace station
