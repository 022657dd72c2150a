#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The yardstick the station is measured against: the same statements and the
// same steps, written the way the shop's old programs sent them. Every value
// is pasted into the statement text, every statement is a new query that the
// server parses and plans again, rows come back through a scrollable
// (caching) result, and it runs on a copy of the shop without its indexes.
// It exists only to be timed; it never runs against a shop in use.
namespace bench {

class NaiveStation
{
public:
    NaiveStation(QSqlDatabase db, QString year);

    /// The last statement that failed ("" when none did): a run with a
    /// failure is not a valid measurement.
    QString error() const { return m_error; }

    void loadSettings();
    QStringList filterList(int filter);
    QStringList dateList(int filter, const QString &date);
    bool loadFactor(const QString &number);
    int garmentCount() const { return int(m_rows.size()); }
    QStringList rowKeys() const;
    /// Marks the garment with this key done; false when it is not on screen
    /// after finding and loading its order.
    bool scan(const QString &rowKey);
    /// The all-items status press.
    void pressAllStatus();

private:
    struct Row {
        QStringList columns;
        QString rowPK;
        QString note;
        bool done = false;
        bool returned = false;
    };
    using Rows = QVector<QVector<QVariant>>;

    QString literal(const QVariant &value) const;
    Rows select(const QString &sql, QStringList *columnNames = nullptr);
    void execute(const QString &sql);
    void appendByOrdinal(const QString &emptySelection, const QString &table,
                         const QVector<QPair<int, QVariant>> &values);
    QString readSetting(const QString &table, const QString &column, const QString &where = {});
    void pressStatus(int index);
    void readyNoticeCheck();

    QSqlDatabase m_db;
    QString m_year;
    QString m_error;
    QString m_busName;
    QString m_number;
    QString m_mobile;
    QString m_header;
    QString m_count;
    bool m_allDone = false;
    QVector<Row> m_rows;
};

} // namespace bench
