/*
 * Replays a garment station's order steps against the database, writing every value into the
 * statement text so the run can be timed. select and execute each run a fresh QSqlQuery and keep
 * the last failure's text in m_error instead of stopping. loadFactor fills m_rows and the header,
 * mobile and count texts for one order. pressStatus, scan and pressAllStatus then flip row flags,
 * write them back and call readyNoticeCheck, which queues or withdraws the ready notice. Those
 * calls act on whatever order was loaded last, and scan loads the right order first when the key
 * belongs to another one.
 */
#include "naivestation.h"

#include "mobilenumber.h"
#include "stationtext.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "solarcalendar.h"

namespace bench {

// Both arguments are moved in; m_year is later combined with an order number by station::factorId
// to build FactorID values.
NaiveStation::NaiveStation(QSqlDatabase db, QString year)
    : m_db(std::move(db))
    , m_year(std::move(year))
{
}

// The old programs pasted values between quotes; the driver's own quoting
// keeps even this yardstick from being an injection hole.
QString NaiveStation::literal(const QVariant &value) const
{
    // The field carries the value's type so formatValue writes it in the driver's form for that
    // type, e.g. a string quoted with its inner quotes escaped, an integer bare.
    QSqlField field(QStringLiteral("v"), value.metaType());
    field.setValue(value);
    return m_db.driver()->formatValue(field);
}

// Each row comes back as QVariants in column order. On a failing statement no rows are returned,
// columnNames is left untouched and the error text is kept.
NaiveStation::Rows NaiveStation::select(const QString &sql, QStringList *columnNames)
{
    QSqlQuery query(m_db);
    // Money as the server writes it: a double would print 600000 as "6e+05".
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    Rows rows;
    if (!query.exec(sql)) {
        m_error = query.lastError().text();
        return rows;
    }
    // The record is read before stepping, so column names are known even when no row comes back,
    // which appendByOrdinal relies on.
    const QSqlRecord record = query.record();
    if (columnNames) {
        columnNames->clear();
        for (int c = 0; c < record.count(); ++c)
            *columnNames << record.fieldName(c);
    }
    while (query.next()) {
        QVector<QVariant> row;
        for (int c = 0; c < record.count(); ++c)
            row << query.value(c);
        rows << row;
    }
    return rows;
}

// Used for statements without a result; a failure only overwrites m_error, so the statements after
// it still run.
void NaiveStation::execute(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        m_error = query.lastError().text();
}

// Builds an INSERT that names columns by position: emptySelection should select from the table
// with a condition no row meets, so only its column names return. With columns A, B, C, D and
// ordinals 0 and 3 the statement is INSERT INTO table (A, D) VALUES (x, y). An ordinal past the
// last column yields an empty name.
void NaiveStation::appendByOrdinal(const QString &emptySelection, const QString &table,
                                   const QVector<QPair<int, QVariant>> &values)
{
    QStringList names;
    select(emptySelection, &names);
    QStringList columns, texts;
    for (const auto &[ordinal, value] : values) {
        columns << names.value(ordinal);
        texts << literal(value);
    }
    execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(QStringLiteral(", ")), texts.join(QStringLiteral(", "))));
}

// Reads the named column, matched case-insensitively, from the first row of table, optionally
// filtered by where. Returns the text "0" when no row comes back or no column matches.
QString NaiveStation::readSetting(const QString &table, const QString &column, const QString &where)
{
    QStringList names;
    const Rows rows = select(QStringLiteral("Select * From ") + table + QStringLiteral(" ") + where, &names);
    if (rows.isEmpty())
        return QStringLiteral("0");
    for (int c = 0; c < names.size(); ++c) {
        if (names.at(c).compare(column, Qt::CaseInsensitive) == 0)
            return rows.first().value(c).toString();
    }
    return QStringLiteral("0");
}

void NaiveStation::loadSettings()
{
    // Only the bus name is kept; the other three reads run and their results are discarded.
    m_busName = readSetting(QStringLiteral("Setting.BasicSetting"), QStringLiteral("BusName"));
    readSetting(QStringLiteral("Setting.BasicSetting"), QStringLiteral("PhoneNumbers"));
    readSetting(QStringLiteral("Setting.BasicSetting"), QStringLiteral("ModelNumber"));
    readSetting(QStringLiteral("Setting.Factor"), QStringLiteral("PrintNumber"));
}

// An empty row gives an empty string, since QVector::value returns a default QVariant.
static QStringList firstColumn(const QVector<QVector<QVariant>> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.value(0).toString();
    return out;
}

// Filter 0 selects StatusDo 1, filter 1 selects StatusDo 0, and any other value gives "-", meaning
// no status condition.
static QString tagOf(int filter)
{
    return filter == 0 ? QStringLiteral("1") : filter == 1 ? QStringLiteral("0") : QStringLiteral("-");
}

// One entry per order number, sorted. The tag goes in unquoted because it can only be "1" or "0"
// here.
QStringList NaiveStation::filterList(int filter)
{
    const QString tag = tagOf(filter);
    if (tag == QLatin1String("-"))
        return firstColumn(select(QStringLiteral(
                "Select FactorNumber From FTR.FactorListClient Group by FactorNumber order by FactorNumber ")));
    return firstColumn(select(QStringLiteral("Select FactorNumber From FTR.FactorListClient  Where StatusDo = ")
                              + tag + QStringLiteral(" Group by FactorNumber order by FactorNumber ")));
}

// Same as filterList, further restricted to DateIN equal to date, passed through literal as a
// string.
QStringList NaiveStation::dateList(int filter, const QString &date)
{
    const QString tag = tagOf(filter);
    if (tag == QLatin1String("-"))
        return firstColumn(select(QStringLiteral("Select FactorNumber From FTR.FactorListClient  Where  DateIN = ")
                                  + literal(date) + QStringLiteral(" Group by FactorNumber order by FactorNumber ")));
    return firstColumn(select(QStringLiteral("Select FactorNumber From FTR.FactorListClient  Where StatusDo = ")
                              + tag + QStringLiteral(" and DateIN = ") + literal(date)
                              + QStringLiteral(" Group by FactorNumber order by FactorNumber ")));
}

// The rows are cleared and the number recorded before querying, so a failed load leaves an empty
// order under that number. The header must match exactly one FactorSells row, otherwise false.
bool NaiveStation::loadFactor(const QString &number)
{
    m_rows.clear();
    m_number = number;
    const QString id = literal(station::factorId(m_year, number));
    const Rows header = select(QStringLiteral("Select * From  FTR.FactorSells where FactorID = ") + id);
    if (header.size() != 1)
        return false;
    const auto &h = header.first();
    // Header fields are taken by position: 7, 8 and 3 feed the header text and 9 is searched for a
    // mobile number.
    m_header = station::orderHeaderText(h.value(7).toString(), h.value(8).toString(), number, h.value(3).toString());
    m_mobile = station::findMobileNumber(h.value(9).toString());
    // Resetting this on every load means the first all-items press on a new order marks every row
    // done.
    m_allDone = false;

    const Rows garments =
            select(QStringLiteral("Select * From FTR.FactorSellDetailColorShow where FactorID = ") + id);
    // One services query per garment, keyed by its column 4, so an order with 5 garments costs 7
    // statements.
    for (const auto &g : garments) {
        Row row;
        // After the insert at index 3 the row reads c0, c1, c7, services, c6, c4, c3, c11, c13,
        // c15, c16.
        for (int c : {0, 1, 7, 6, 4, 3, 11, 13, 15, 16})
            row.columns << g.value(c).toString();
        const Rows services = select(QStringLiteral("Select * From FTR.FactorSellServiceList where FactorID = ") + id
                                     + QStringLiteral(" and RowIDColor = ") + g.value(4).toString());
        QStringList names;
        for (const auto &s : services)
            names << s.value(4).toString();
        row.columns.insert(3, names.join(QStringLiteral(" , ")));
        // The key, flags and note reuse columns 13, 11, 15 and 16, already copied into columns.
        row.rowPK = g.value(13).toString();
        row.done = station::readFlag(g.value(11).toString());
        row.returned = station::readFlag(g.value(15).toString());
        row.note = g.value(16).toString();
        m_rows << row;
    }
    // In key order, as the station shows them.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Row &a, const Row &b) { return a.rowPK.toLongLong() < b.rowPK.toLongLong(); });
    // Rebuilt from the done flags; with 3 of 5 rows done this is readyCountText(3, 5).
    const auto ready = std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.done; });
    m_count = station::readyCountText(int(ready), int(m_rows.size()));
    return true;
}

// A positive index is 1-based and toggles one row; 0 or below toggles all. Marking a row done
// clears its returned flag. Its flags and note are written to FactorSellColor and also appended as
// a new velmora.Client row.
void NaiveStation::pressStatus(int index)
{
    if (index >= 1) {
        Row &row = m_rows[index - 1];
        row.done = !row.done;
        if (row.done)
            row.returned = false;
        execute(QStringLiteral("Update FTR.FactorSellColor Set StatusDo = %1 , StatusDoBack = %2 , "
                               "StatusDoDescription = %3  Where RowPK = %4  ")
                        .arg(row.done ? 1 : 0)
                        .arg(row.returned ? 1 : 0)
                        .arg(literal(row.note), literal(row.rowPK)));
        appendByOrdinal(QStringLiteral("select * from velmora.Client where RowID = 0"), QStringLiteral("velmora.Client"),
                        {{0, row.rowPK.toLongLong()}, {1, row.done ? 1 : 0}, {2, row.returned ? 1 : 0}, {3, row.note}});
    } else {
        // The all press toggles m_allDone, not each row, so rows set one at a time are overwritten
        // with that value. Returned flags are written unchanged and notes are not written.
        m_allDone = !m_allDone;
        for (Row &row : m_rows) {
            row.done = m_allDone;
            execute(QStringLiteral("Update FTR.FactorSellColor Set StatusDo = %1 , StatusDoBack = %2 Where RowPK = %3  ")
                            .arg(row.done ? 1 : 0)
                            .arg(row.returned ? 1 : 0)
                            .arg(literal(row.rowPK)));
        }
    }
    // The notice check runs on the flags just written, before the count text is rebuilt.
    readyNoticeCheck();
    const auto ready = std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.done; });
    m_count = station::readyCountText(int(ready), int(m_rows.size()));
}

// Without a mobile number nothing happens. If any row is not done, pending requests for this order
// are deleted. Otherwise one row is appended to sms.RequestSendSMS and one to sms.SMSBox, again on
// every press that leaves all rows done. An order with no rows counts as all done.
void NaiveStation::readyNoticeCheck()
{
    if (m_mobile.isEmpty())
        return;
    const bool allDone = std::all_of(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.done; });
    if (!allDone) {
        execute(QStringLiteral("Delete From sms.RequestSendSMS Where FactorID = ") + literal(m_number));
        return;
    }
    const QString smsText = readSetting(QStringLiteral("Setting.SMSIDCaller"), QStringLiteral("SMSText"));
    const QString flag = readSetting(QStringLiteral("Setting.SMSIDCaller"), QStringLiteral("SMSTextDetailFlag"));
    // Details are included only when the flag, trimmed, is exactly "1". The total then comes from
    // FactorSum, or "0" when no payments row exists.
    const bool withDetails = flag.trimmed() == QLatin1String("1");
    QString total;
    if (withDetails) {
        total = readSetting(QStringLiteral("FTR.FactorSellPaymentsGeneral"), QStringLiteral("FactorSum"),
                            QStringLiteral(" Where FactorID = ") + literal(station::factorId(m_year, m_number)));
    }
    const QString text = station::readyNoticeText(smsText, withDetails, m_number, total);
    // Ordinals start at 1, so column 0 is left out of the INSERT and gets the server's value.
    appendByOrdinal(QStringLiteral("Select * From sms.RequestSendSMS Where SMSRowID = 0 "), QStringLiteral("sms.RequestSendSMS"),
                    {{1, m_mobile},
                     {2, text},
                     {3, modCalendar::ToSolarDate(QDate::currentDate())},
                     {4, station::requestTimeText(QTime::currentTime())},
                     {5, m_number}});
    appendByOrdinal(QStringLiteral("Select * From sms.SMSBox Where ID = 0"), QStringLiteral("sms.SMSBox"),
                    {{1, station::factorId(m_year, m_number)}, {2, QStringLiteral("itemReady")}, {3, m_mobile}});
}

// Column 9 of the garment holds an ID whose text after the first '-' is the order number, so
// "abc-517" gives "517". With no '-', indexOf returns -1 and the whole ID is used.
bool NaiveStation::scan(const QString &rowKey)
{
    const Rows found = select(QStringLiteral("Select * From  FTR.FactorSellColor where RowPK = ") + literal(rowKey));
    if (found.size() != 1)
        return false;
    const QString id = found.first().value(9).toString();
    const QString number = id.mid(id.indexOf(u'-') + 1);
    // If this load fails, m_rows is empty and the loop below returns false.
    if (number != m_number)
        loadFactor(number);
    for (int i = 1; i <= m_rows.size(); ++i) {
        if (m_rows.at(i - 1).rowPK != rowKey)
            continue;
        // A garment already done is left alone but still counts as found, since pressStatus would
        // toggle it back.
        if (!m_rows.at(i - 1).done)
            pressStatus(i);
        return true;
    }
    return false;
}

// Keys come in the sorted display order set by loadFactor.
QStringList NaiveStation::rowKeys() const
{
    QStringList keys;
    for (const Row &r : m_rows)
        keys << r.rowPK;
    return keys;
}

// Index 0 takes the all-rows branch of pressStatus.
void NaiveStation::pressAllStatus()
{
    pressStatus(0);
}

} // namespace bench
