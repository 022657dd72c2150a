#include "db/shopstatements.h"

#include <QRegularExpression>

#include "db/shopconnection.h"
#include "db/shopsettings.h"

namespace shopdb::statements {

namespace {

// Numbers that the shop's programs pasted into statement text unquoted
// (flags, row keys, filter tags) bind as integers when they read as one, so
// every backend compares them with its integer columns the same way; other
// text binds as text and simply matches nothing (or fails on a strict server).
QVariant numberOrText(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    return text;
}

QVariant numberOrText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return numberOrText(value.toString());
    return value;
}

int flag(bool on)
{
    return on ? 1 : 0;
}

} // namespace

ShopRows selectOrderNumbersByStatus(ShopConnection &db, const QString &filterTag)
{
    if (filterTag == QLatin1String(kAllOrdersTag)) {
        return db.select(QStringLiteral(
                "Select FactorNumber From FTR.FactorListClient Group by FactorNumber order by FactorNumber "));
    }
    return db.select(QStringLiteral("Select FactorNumber From FTR.FactorListClient  Where StatusDo = ? "
                                    "Group by FactorNumber order by FactorNumber "),
                     {numberOrText(filterTag)});
}

ShopRows selectOrderNumbersByDate(ShopConnection &db, const QString &filterTag, const QString &date)
{
    if (filterTag == QLatin1String(kAllOrdersTag)) {
        return db.select(QStringLiteral("Select FactorNumber From FTR.FactorListClient  Where  DateIN = ? "
                                        "Group by FactorNumber order by FactorNumber "),
                         {date});
    }
    return db.select(QStringLiteral("Select FactorNumber From FTR.FactorListClient  Where StatusDo = ? "
                                    "and DateIN = ? Group by FactorNumber order by FactorNumber "),
                     {numberOrText(filterTag), date});
}

namespace {

// The list statement with its conditions, as the catalogue writes it, and
// the page's own additions joined into the same Where.
struct ListStatement
{
    QStringList conditions;
    QVariantList values;
};

ListStatement listConditions(const OrderListQuery &query)
{
    ListStatement st;
    if (query.filterTag != QLatin1String(kAllOrdersTag)) {
        st.conditions << QStringLiteral("StatusDo = ?");
        st.values << numberOrText(query.filterTag);
    }
    if (query.date) {
        st.conditions << QStringLiteral("DateIN = ?");
        st.values << *query.date;
    }
    return st;
}

QString listText(const ListStatement &st, const QString &tail)
{
    QString sql = QStringLiteral("Select FactorNumber From FTR.FactorListClient ");
    if (!st.conditions.isEmpty())
        sql += QStringLiteral(" Where ") + st.conditions.join(QStringLiteral(" and ")) + QLatin1Char(' ');
    return sql + QStringLiteral("Group by FactorNumber order by FactorNumber ") + tail;
}

} // namespace

// The number is the group key: a condition on it before the grouping keeps
// or drops whole groups, so the pages hold the statement's own groups. Its
// comparison with the last number read uses the column's own collation and
// type (the value goes back as the driver gave it: text stays text, so
// "10" still comes before "9"), the one the ordering uses, so no number is
// read twice or skipped between pages.
ColumnRead selectOrderNumberPage(ShopConnection &db, const OrderListQuery &query, const QVariant &after,
                                 int limit, TextColumn &out)
{
    ListStatement st = listConditions(query);
    if (db.backend() == Backend::SqlServer) {
        // No row limit that this dialect shares with the others: the whole
        // list is its one page.
        if (!after.isNull())
            return ColumnRead{true, QString(), 0, QVariant()};
        return db.selectColumn(listText(st, QString()), st.values, out);
    }
    if (!after.isNull()) {
        st.conditions << QStringLiteral("FactorNumber > ?");
        st.values << after;
    }
    if (limit <= 0)
        return db.selectColumn(listText(st, QString()), st.values, out);
    st.values << limit;
    return db.selectColumn(listText(st, QStringLiteral(" limit ?")), st.values, out);
}

bool nullNumbersSortLast(const ShopConnection &db)
{
    return db.backend() == Backend::PostgreSql;
}

ColumnRead selectNullOrderNumber(ShopConnection &db, const OrderListQuery &query, TextColumn &out)
{
    ListStatement st = listConditions(query);
    st.conditions << QStringLiteral("FactorNumber is null");
    return db.selectColumn(listText(st, QString()), st.values, out);
}

ShopRows selectOrderHeader(ShopConnection &db, const QString &factorId)
{
    return db.select(QStringLiteral("Select * From  FTR.FactorSells where FactorID = ? "), {factorId});
}

// The garment rows are put in the order of their keys (ordinal 13) after
// reading: the order SQL Server gave them in through its clustered key, and
// one that stays put on PostgreSQL, which would otherwise move a row to the
// end once it is updated. The statement itself names no column for it: the
// shop's own name for that column is not ours to know.
ShopRows selectGarmentRows(ShopConnection &db, const QString &factorId)
{
    ShopRows rows = db.select(QStringLiteral("Select * From FTR.FactorSellDetailColorShow where FactorID = ? "),
                              {factorId});
    rows.stableSortByKey(kGarmentRowKeyOrdinal);
    return rows;
}

// Services come in the order the view gives them.
ShopRows selectGarmentServices(ShopConnection &db, const QString &factorId, const QVariant &rowIdColor)
{
    return db.select(
            QStringLiteral("Select * From FTR.FactorSellServiceList where FactorID = ? and RowIDColor = ? "),
            {factorId, numberOrText(rowIdColor)});
}

ShopRows selectGarmentByRowKey(ShopConnection &db, const QString &scannedText)
{
    // The shop's programs quoted the scan and let the server convert it to
    // the key column's type, so only a whole number can find a garment;
    // anything else is an unknown label and is not asked about at all.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = scannedText.trimmed();
    if (!wholeNumber.match(text).hasMatch())
        return ShopRows();
    bool fits = false;
    const qlonglong key = text.toLongLong(&fits);
    if (db.backend() == Backend::PostgreSql) {
        // Compared as bigint, a key column of any integer width keeps its
        // index and no number can be out of its range; wider numbers can
        // only be keys of a numeric column, which numeric compares exactly.
        if (fits)
            return db.select(QStringLiteral("Select * From  FTR.FactorSellColor where RowPK = CAST(? AS BIGINT) "),
                             {key});
        return db.select(QStringLiteral("Select * From  FTR.FactorSellColor where RowPK = CAST(? AS NUMERIC) "),
                         {text});
    }
    if (fits)
        return db.select(QStringLiteral("Select * From  FTR.FactorSellColor where RowPK = ? "), {key});
    // SQLite compares the text with its integer keys without complaint;
    // SQL Server would call it an overflow, and no key of its is that wide.
    if (db.backend() == Backend::SqlServer)
        return ShopRows();
    return db.select(QStringLiteral("Select * From  FTR.FactorSellColor where RowPK = ? "), {text});
}

ShopRows selectOrderNumberForLabel(ShopConnection &db, const QString &factorId)
{
    return db.select(QStringLiteral("SELECT FactorNumber  FROM FTR.FactorSell  Where  FactorID = ? "),
                     {factorId});
}

std::optional<QString> selectOrderTotal(ShopConnection &db, const QString &factorId)
{
    return ReadSetting(db, QStringLiteral("FTR.FactorSellPaymentsGeneral"), QStringLiteral("FactorSum"),
                       QStringLiteral("FactorID"), factorId, false);
}

ExecResult updateGarmentStatus(ShopConnection &db, const QString &rowKey, bool done, bool returned,
                               const QString &note)
{
    return db.execute(QStringLiteral("Update FTR.FactorSellColor Set StatusDo = ? , StatusDoBack = ? , "
                                     "StatusDoDescription = ?  Where RowPK = ?  "),
                      {flag(done), flag(returned), note, numberOrText(rowKey)});
}

ExecResult updateGarmentFlags(ShopConnection &db, const QString &rowKey, bool done, bool returned)
{
    return db.execute(
            QStringLiteral("Update FTR.FactorSellColor Set StatusDo = ? , StatusDoBack = ? Where RowPK = ?  "),
            {flag(done), flag(returned), numberOrText(rowKey)});
}

ExecResult appendStatusLog(ShopConnection &db, const QString &rowKey, bool done, bool returned,
                           const QString &note)
{
    return db.appendRowByOrdinal(QStringLiteral("select * from velmora.Client where RowID = 0"),
                                 QStringLiteral("velmora.Client"),
                                 {{0, numberOrText(rowKey)}, {1, flag(done)}, {2, flag(returned)}, {3, note}});
}

ExecResult deletePendingNotices(ShopConnection &db, const QString &factorNumber)
{
    return db.execute(QStringLiteral("Delete From sms.RequestSendSMS Where FactorID = ? "), {factorNumber});
}

ExecResult appendNoticeRequest(ShopConnection &db, const QString &mobile, const QString &text,
                               const QString &date, const QString &time, const QString &factorNumber)
{
    return db.appendRowByOrdinal(QStringLiteral("Select * From sms.RequestSendSMS Where SMSRowID = 0 "),
                                 QStringLiteral("sms.RequestSendSMS"),
                                 {{1, mobile}, {2, text}, {3, date}, {4, time}, {5, factorNumber}});
}

ExecResult appendMessageEvent(ShopConnection &db, const QString &factorId, const QString &title,
                              const QString &mobile)
{
    return db.appendRowByOrdinal(QStringLiteral("Select * From sms.SMSBox Where ID = 0"),
                                 QStringLiteral("sms.SMSBox"), {{1, factorId}, {2, title}, {3, mobile}});
}

// The count is compared with itself only so that it travels with the query
// to the label template; the casts let PostgreSQL type the two parameters.
ShopRows selectCoverLabelOrder(ShopConnection &db, const QString &factorId, int garmentCount)
{
    return db.select(QStringLiteral("select * from Ftr.FactorSell where FactorID = ? "
                                    "AND CAST(? AS INTEGER) = CAST(? AS INTEGER)"),
                     {factorId, garmentCount, garmentCount});
}

ShopRows selectCoverLabelOrderByNumber(ShopConnection &db, int factorNumber, int garmentCount)
{
    // FactorNumber is text: compare it with the number written out, as the
    // server's own conversion of an integer parameter did.
    return db.select(QStringLiteral("select * from Ftr.FactorSell where FactorNumber = ? "
                                    "AND CAST(? AS INTEGER) = CAST(? AS INTEGER)"),
                     {QString::number(factorNumber), garmentCount, garmentCount});
}

} // namespace shopdb::statements
