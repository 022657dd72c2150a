#pragma once
#include "db/shoprows.h"
#include "db/textcolumn.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace shopdb {

class ShopConnection;

/// Every statement the station and the cover label printer send, each written
/// once. Values are bound parameters: quotes, semicolons, "--", NUL,
/// right-to-left marks or Persian digits in a number, year, date, note or
/// scanned text are data and never change what a statement does.
///
/// A statement that fails gives no rows (ok() false, error() says why); no
/// statement is retried.
namespace statements {

/// Filter tag of the "all orders" filter button: no StatusDo condition.
inline constexpr char kAllOrdersTag[] = "-";

/// Order numbers whose garment rows have StatusDo = filterTag ("1", "0"),
/// or every order number for the tag "-"; ascending, each number once.
ShopRows selectOrderNumbersByStatus(ShopConnection &db, const QString &filterTag);

/// As selectOrderNumbersByStatus, for orders taken in on the given date
/// (Solar Hijri "YYYY/MM/DD", compared as typed).
ShopRows selectOrderNumbersByDate(ShopConnection &db, const QString &filterTag,
                                  const QString &date);

/// What a list of order numbers is made from: a filter tag, and a date for
/// the list of one intake date (as typed).
struct OrderListQuery
{
    QString filterTag;            ///< "1", "0" or "-"
    std::optional<QString> date;
    bool operator==(const OrderListQuery &) const = default;
};

/// One page of a list: the list statement with "and FactorNumber > ?" and a
/// row limit, so pages read one after the other, each after the last number
/// of the page before (`after`, as the driver gave it; null for the first
/// page), give exactly the rows of the whole statement in its order. Each
/// page is a statement of its own that holds no lock once read.
/// A limit of 0 reads the rest of the list. SQL Server is sent the whole
/// statement as the first page (no row limit).
ColumnRead selectOrderNumberPage(ShopConnection &db, const OrderListQuery &query,
                                                const QVariant &after, int limit, TextColumn &out);

/// Whether the server sorts a NULL number after every other one, where the
/// pages cannot reach it ("> ?" is never true for NULL): the reader then
/// asks for it once the pages are done.
bool nullNumbersSortLast(const ShopConnection &db);

/// The NULL number of a list, if its rows have one (see nullNumbersSortLast).
ColumnRead selectNullOrderNumber(ShopConnection &db, const OrderListQuery &query,
                                                TextColumn &out);

/// The order header row(s) of FTR.FactorSells for a FactorID ("03-1234").
/// Callers treat anything but exactly one row as "not found".
ShopRows selectOrderHeader(ShopConnection &db, const QString &factorId);

/// Ordinal of the garment row key in the garment rows.
inline constexpr int kGarmentRowKeyOrdinal = 13;

/// The garment rows of an order (FTR.FactorSellDetailColorShow), read by
/// ordinal, in ascending order of their row keys (stable for equal keys).
ShopRows selectGarmentRows(ShopConnection &db, const QString &factorId);

/// The services booked on one garment row, in the order the shop's view
/// gives them; ordinal 4 is the service name.
ShopRows selectGarmentServices(ShopConnection &db, const QString &factorId,
                               const QVariant &rowIdColor);

/// The writable garment row (FTR.FactorSellColor) whose RowPK is the scanned
/// text; ordinal 9 is its FactorID. Callers accept exactly one row only.
/// Any whole number, of any width, is looked up; text that cannot be a key
/// finds nothing without asking the server (ok(), no rows).
ShopRows selectGarmentByRowKey(ShopConnection &db, const QString &scannedText);

/// FactorNumber of an order, for the number labels.
ShopRows selectOrderNumberForLabel(ShopConnection &db, const QString &factorId);

/// Order total (FactorSum of FTR.FactorSellPaymentsGeneral) as text, read
/// with the settings reader: "0" when the order has no totals row, nullopt
/// when the statement fails.
std::optional<QString> selectOrderTotal(ShopConnection &db, const QString &factorId);

/// Stores one garment's done and returned flags (1 or 0) and note.
ExecResult updateGarmentStatus(ShopConnection &db, const QString &rowKey, bool done,
                               bool returned, const QString &note);

/// Stores one garment's flags, leaving its note alone (the "all items" actions).
ExecResult updateGarmentFlags(ShopConnection &db, const QString &rowKey, bool done,
                              bool returned);

/// Appends a row to the status log velmora.Client.
ExecResult appendStatusLog(ShopConnection &db, const QString &rowKey, bool done,
                           bool returned, const QString &note);

/// Withdraws the pending notice requests of an order number (any year).
ExecResult deletePendingNotices(ShopConnection &db, const QString &factorNumber);

/// Queues a ready notice request in sms.RequestSendSMS. factorNumber is the
/// order number without the year (it goes into the column named FactorID).
ExecResult appendNoticeRequest(ShopConnection &db, const QString &mobile, const QString &text,
                               const QString &date, const QString &time,
                               const QString &factorNumber);

/// Appends a message event to sms.SMSBox (factorId with the year).
ExecResult appendMessageEvent(ShopConnection &db, const QString &factorId, const QString &title,
                              const QString &mobile);

/// The FTR.FactorSell row(s) of an order for the cover label, by FactorID.
/// The garment count is carried into the statement as the label template's
/// data expects it; both count parameters receive the same value.
ShopRows selectCoverLabelOrder(ShopConnection &db, const QString &factorId, int garmentCount);

/// The FTR.FactorSell row(s) of an order for the label designer, by number.
ShopRows selectCoverLabelOrderByNumber(ShopConnection &db, int factorNumber, int garmentCount);

} // namespace statements
} // namespace shopdb
