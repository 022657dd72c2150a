#pragma once
#include "db/textcolumn.h"

#include <QAbstractListModel>
#include <QStringList>

namespace station {

/// The list of order numbers the clerk picks from. It holds the numbers in
/// one compact column and makes the text of a row only when the view asks
/// for it, so a list of every order of a large shop costs a few bytes per
/// number instead of a string object each.
///
/// The view is shown the rows as the clerk scrolls to them (fetchMore): it
/// keeps a position for every row it has and lays all of them out again
/// whenever rows come, which for a million numbers would cost more memory
/// and time than the numbers themselves.
class OrderNumberModel : public QAbstractListModel
{
    Q_OBJECT
public:
    /// Rows shown at first, and at least as many more at each fetch.
    static constexpr int kShownAtFirst = 256;

    explicit OrderNumberModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// Every number of the list (also those the view has not reached yet).
    const shopdb::TextColumn &numbers() const { return m_numbers; }
    int numberCount() const { return m_numbers.size(); }
    /// Replaces the list; the view is shown at least `shownRows` of it.
    void setNumbers(const shopdb::TextColumn &numbers, int shownRows = kShownAtFirst);
    /// Adds numbers at the end, as a list is read page by page; the view
    /// meets them when the clerk scrolls there.
    void appendNumbers(const shopdb::TextColumn &numbers);
    /// Shows the view rows up to and including `row`.
    void showUpTo(int row);
    /// Gives back the room reserved for more rows (the list is whole).
    void squeezeNumbers() { m_numbers.squeeze(); }

    /// The row showing this number, or -1.
    int rowOf(const QString &number) const { return m_numbers.indexOf(number); }
    /// Every number as text (a copy; for checks, not for the screen).
    QStringList stringList() const { return m_numbers.toStringList(); }

private:
    shopdb::TextColumn m_numbers;
    int m_shown = 0;
    bool m_inserting = false;
};

} // namespace station
