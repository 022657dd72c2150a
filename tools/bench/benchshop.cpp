/*
 * Prepares a generated shop database for the benchmark and picks the orders it works on. shopYear
 * gives the year, ensureLargeOrders adds the missing large orders of a hundred garments each, one
 * transaction per order, and findLargeOrders maps them, in number order, onto the load order and
 * the per-side orders of LargeOrders. ordersWithGarments and scanTargets pick orders spread evenly
 * over the shop whose phone text holds a mobile number, and resetState puts those orders' garments
 * back into the starting state in one transaction. Failures are reported through *error, which
 * ensureLargeOrders and findLargeOrders test for emptiness, so it must be empty on entry.
 */
#include "benchshop.h"

#include "db/shopconnection.h"
#include "mobilenumber.h"

namespace bench {

using shopdb::ShopConnection;

namespace {

// Copies the backend's error into *error only on failure, so a successful call never clears an
// earlier error; the returned flag lets calls chain with &&.
bool run(ShopConnection &db, const QString &sql, const QVariantList &values, QString *error)
{
    const auto result = db.execute(sql, values);
    if (!result.ok)
        *error = result.error;
    return result.ok;
}

// Builds the placeholder list for an IN clause, one question mark per key: n = 3 gives "?,?,?".
// inChunks never passes an empty chunk, so the empty result for n = 0 never reaches a statement.
QString marks(qsizetype n)
{
    QStringList m;
    m.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(u',');
}

// Statements with a list of keys, cut so that no backend meets its limit of
// bound values.
template<typename Fn>
bool inChunks(const QVariantList &keys, Fn &&fn)
{
    // With 450 keys fn sees 200, 200 and then the remaining 50, since mid clips the last chunk. An
    // empty key list never calls fn and counts as success, and the first failing chunk stops the
    // rest.
    constexpr qsizetype chunk = 200;
    for (qsizetype i = 0; i < keys.size(); i += chunk) {
        if (!fn(keys.mid(i, chunk)))
            return false;
    }
    return true;
}

} // namespace

// On a failed query *error is set but the cell text is still returned, so callers must check
// *error rather than the text.
QString shopYear(ShopConnection &db, QString *error)
{
    const auto rows = db.select(QStringLiteral("select max(FactorYear) from FTR.FactorSell"));
    if (!rows.ok())
        *error = rows.error();
    return rows.text(0, 0);
}

// Lists the load order first, then for each side its all-items and its scan-on-screen order. This
// interleaves them, unlike the numbering in findLargeOrders: load, allItems[0], scanOnScreen[0],
// allItems[1] and so on.
QStringList LargeOrders::all() const
{
    QStringList out{load};
    for (int side = 0; side < SideCount; ++side)
        out << allItems[side] << scanOnScreen[side];
    return out;
}

namespace {

// One load order plus an all-items and a scan-on-screen order for each side: 1 + 2 × 3 = 7 with
// the three sides of Side.
constexpr int kLargeOrderCount = 1 + 2 * SideCount;

// Finds a year's large orders by their reserved customer number, sorted numerically so that "10"
// follows "9". The position in this list is what findLargeOrders maps onto the fields of
// LargeOrders.
QStringList largeOrderNumbers(ShopConnection &db, const QString &year, QString *error)
{
    const auto rows = db.select(QStringLiteral("select FactorNumber from FTR.FactorSell "
                                               "where CustomerID = ? and FactorYear = ? "
                                               "order by cast(FactorNumber as integer)"),
                                {kLargeOrderCustomer, year});
    if (!rows.ok())
        *error = rows.error();
    QStringList numbers;
    for (int i = 0; i < rows.size(); ++i)
        numbers << rows.text(i, 0);
    return numbers;
}

bool addLargeOrder(ShopConnection &db, const QString &year, const QString &number, const QString &date,
                   qlonglong *nextRow, qlonglong *nextService, qlonglong *nextPayment, QString *error)
{
    // The order key joins year and number: year Y and number 5001 give "Y-5001". The garment,
    // service and payment rows all refer to the order by this key.
    const QString id = year + u'-' + number;
    // Each large order goes in its own transaction, so a failure leaves no half-built order
    // behind, while orders added before it stay.
    if (!run(db, QStringLiteral("begin"), {}, error))
        return false;
    bool ok = run(db,
                  QStringLiteral("insert into FTR.FactorSell (FactorID, FactorNumber, FactorYear, DateIN, "
                                 "TimeIN, CustomerID, CustomerName, CustomerPhone, FactorSum) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {id, number, year, date, QStringLiteral("10:30"), kLargeOrderCustomer,
                   QStringLiteral(u"مشتری عمده"), QStringLiteral("021-44556677 - 09121234567"),
                   QStringLiteral("25000000")},
                  error);
    // Each garment gets one row with RowID and RowIDColor both equal to its position g, plus two
    // service rows that point back to it by RowIDColor. With 100 garments that makes 300 inserts
    // besides the order and payment rows. The ok test in each loop condition stops at the first
    // failure.
    for (int g = 1; ok && g <= kLargeGarments; ++g) {
        // Row keys come from the caller's counters and advance on every insert, so consecutive
        // orders never reuse a key.
        ok = run(db,
                 QStringLiteral("insert into FTR.FactorSellColor (RowPK, RowID, ClothingID, ClothingName, "
                                "RowIDColor, ColorID, ColorName, Descriptions, FactorNumber, FactorID, Price) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {(*nextRow)++, g, 3, QStringLiteral(u"پیراهن مردانه"), g, 2, QStringLiteral(u"سفید"),
                  QStringLiteral(u"آهار کم"), number, id, QStringLiteral("250000")},
                 error);
        for (int s = 0; ok && s < 2; ++s) {
            ok = run(db,
                     QStringLiteral("insert into FTR.FactorSellService (RowPK, FactorID, RowIDColor, "
                                    "ServiceID, ServiceName, Price) values (?, ?, ?, ?, ?, ?)"),
                     {(*nextService)++, id, g, s + 1,
                      s == 0 ? QStringLiteral(u"خشکشویی") : QStringLiteral(u"اتو"), QStringLiteral("125000")},
                     error);
        }
    }
    // The payment is added only when every garment and service row went in.
    ok = ok
         && run(db, QStringLiteral("insert into FTR.FactorSellPayment (RowPK, FactorID, Amount) values (?, ?, ?)"),
                {(*nextPayment)++, id, QStringLiteral("10000000")}, error);
    if (!ok) {
        // The rollback's own error goes to a throwaway string, so *error keeps the first failure.
        QString ignored;
        run(db, QStringLiteral("rollback"), {}, &ignored);
        return false;
    }
    return run(db, QStringLiteral("commit"), {}, error);
}

} // namespace

// Adds only the missing large orders, numbered after the shop's current highest number: with 4
// already present, 3 more are added.
bool ensureLargeOrders(ShopConnection &db, const QString &year, QString *error)
{
    const QStringList numbers = largeOrderNumbers(db, year, error);
    // largeOrderNumbers reports failure only through *error, so a non-empty *error on entry would
    // also read as failure here.
    if (!error->isEmpty())
        return false;
    if (numbers.size() >= kLargeOrderCount)
        return true;
    const auto date = db.select(QStringLiteral("select max(DateIN) from FTR.FactorSell"));
    // Numbered after every order of the shop: the generator numbers its
    // orders from 1 up, so any fixed number would sooner or later be one of them.
    const auto highest = db.select(QStringLiteral("select max(cast(FactorNumber as integer)) from FTR.FactorSell"));
    const auto rowKey = db.select(QStringLiteral("select max(RowPK) from FTR.FactorSellColor"));
    const auto serviceKey = db.select(QStringLiteral("select max(RowPK) from FTR.FactorSellService"));
    const auto paymentKey = db.select(QStringLiteral("select max(RowPK) from FTR.FactorSellPayment"));
    if (!date.ok() || !highest.ok() || !rowKey.ok() || !serviceKey.ok() || !paymentKey.ok()) {
        *error = db.lastError();
        return false;
    }
    // Order numbers and the three row-key counters each start one above the highest value now in
    // their table.
    qlonglong next = highest.value(0, 0).toLongLong() + 1;
    qlonglong nextRow = rowKey.value(0, 0).toLongLong() + 1;
    qlonglong nextService = serviceKey.value(0, 0).toLongLong() + 1;
    qlonglong nextPayment = paymentKey.value(0, 0).toLongLong() + 1;
    // The last number handed out is next plus the missing count minus one. For example, with a
    // highest number of 9999995 and no large orders, next is 9999996 and the seventh order would
    // be 10000002. That is past the seven-digit limit, so nothing is added.
    if (next + kLargeOrderCount - numbers.size() - 1 > 9999999) {
        *error = QStringLiteral("no seven-digit order numbers are left for the large orders");
        return false;
    }
    for (qsizetype i = numbers.size(); i < kLargeOrderCount; ++i) {
        // Every new order takes the latest DateIN of the shop as its date.
        if (!addLargeOrder(db, year, QString::number(next++), date.text(0, 0), &nextRow, &nextService,
                           &nextPayment, error))
            return false;
    }
    return true;
}

bool findLargeOrders(ShopConnection &db, const QString &year, LargeOrders *orders, QString *error)
{
    const QStringList numbers = largeOrderNumbers(db, year, error);
    if (numbers.size() < kLargeOrderCount) {
        // An empty *error after a short list means the query worked but orders are missing, so a
        // message with the count is written; a query error is left as it is.
        if (error->isEmpty())
            *error = QStringLiteral("the shop has %1 of the %2 large orders; prepare it first")
                             .arg(numbers.size())
                             .arg(kLargeOrderCount);
        return false;
    }
    // Positions follow the numeric order. With seven numbers, the first is the load order, the
    // next three are the all-items orders of Station, Naive and Floor, and the last three are
    // their scan-on-screen orders. Any extra orders past the seventh are ignored.
    orders->load = numbers.at(0);
    for (int side = 0; side < SideCount; ++side) {
        orders->allItems[side] = numbers.at(1 + side);
        orders->scanOnScreen[side] = numbers.at(1 + SideCount + side);
    }
    return true;
}

// Groups garment rows by order and keeps orders with exactly `garments` rows. The phone comes from
// the order row, and an order is kept only when findMobileNumber returns something for it.
QStringList ordersWithGarments(ShopConnection &db, int garments, int count, QString *error)
{
    const auto rows = db.select(QStringLiteral("select c.FactorID, f.CustomerPhone from FTR.FactorSellColor c "
                                               "join FTR.FactorSell f on f.FactorID = c.FactorID "
                                               "group by c.FactorID, f.CustomerPhone having count(*) = ? "
                                               "order by c.FactorID"),
                                {garments});
    if (!rows.ok()) {
        *error = rows.error();
        return {};
    }
    QStringList all;
    for (int i = 0; i < rows.size(); ++i) {
        if (!station::findMobileNumber(rows.text(i, 1)).isEmpty())
            all << rows.text(i, 0);
    }
    QStringList picked;
    // Takes every step-th candidate to spread the picks over the shop: 1000 candidates and count
    // 10 give step 100 and indices 0, 100, … 900. With fewer candidates than count the step is 1
    // and all are taken, and a count of 0 or less returns none.
    const qsizetype step = qMax<qsizetype>(1, all.size() / qMax(1, count));
    for (qsizetype i = 0; i < all.size() && picked.size() < count; i += step)
        picked << all.at(i);
    return picked;
}

QVector<ScanTarget> scanTargets(ShopConnection &db, int count, QString *error)
{
    // min(RowPK) picks the garment with the lowest row key in each order of three to five
    // garments. That garment is the one the scan reads and the one resetState keeps open.
    const auto rows = db.select(QStringLiteral("select c.FactorID, min(c.RowPK), f.CustomerPhone "
                                               "from FTR.FactorSellColor c "
                                               "join FTR.FactorSell f on f.FactorID = c.FactorID "
                                               "group by c.FactorID, f.CustomerPhone "
                                               "having count(*) between 3 and 5 order by c.FactorID"));
    if (!rows.ok()) {
        *error = rows.error();
        return {};
    }
    QVector<ScanTarget> all;
    for (int i = 0; i < rows.size(); ++i) {
        if (!station::findMobileNumber(rows.text(i, 2)).isEmpty())
            all.append({rows.text(i, 0), rows.text(i, 1)});
    }
    QVector<ScanTarget> picked;
    // Spreads the picks over the shop the same way ordersWithGarments does.
    const qsizetype step = qMax<qsizetype>(1, all.size() / qMax(1, count));
    for (qsizetype i = 0; i < all.size() && picked.size() < count; i += step)
        picked.append(all.at(i));
    return picked;
}

bool resetState(ShopConnection &db, const QStringList &openOrders, const QVector<ScanTarget> &targets,
                QString *error)
{
    // Every order named, whether an open order or a scan target, first has all its garments reset
    // to not done.
    QVariantList orders;
    for (const QString &id : openOrders)
        orders << id;
    for (const ScanTarget &t : targets)
        orders << t.factorId;
    QVariantList closingOrders, keepOpen;
    // Targets at even indices 0, 2, 4 … become nearly finished orders: the whole order is marked
    // done, then only the target garment is reopened. With four targets, the first and third
    // orders need only the scan to complete, while the second and fourth stay fully open.
    for (qsizetype i = 0; i < targets.size(); i += 2) {
        closingOrders << targets.at(i).factorId;
        keepOpen << targets.at(i).rowPK.toLongLong();
    }
    // The steps run in one transaction and must keep this order. If the done marks came before the
    // first reset they would be undone, and the scanned garment can only be reopened after its
    // order is marked done. The three deletes empty their tables entirely. && stops at the first
    // failure, which is then rolled back.
    const bool ok = run(db, QStringLiteral("begin"), {}, error)
            && inChunks(orders, [&](const QVariantList &chunk) {
                   return run(db,
                              QStringLiteral("update FTR.FactorSellColor set StatusDo = 0, StatusDoBack = 0 "
                                             "where FactorID in (%1)")
                                      .arg(marks(chunk.size())),
                              chunk, error);
               })
            && inChunks(closingOrders, [&](const QVariantList &chunk) {
                   return run(db,
                              QStringLiteral("update FTR.FactorSellColor set StatusDo = 1 where FactorID in (%1)")
                                      .arg(marks(chunk.size())),
                              chunk, error);
               })
            && inChunks(keepOpen, [&](const QVariantList &chunk) {
                   return run(db,
                              QStringLiteral("update FTR.FactorSellColor set StatusDo = 0 where RowPK in (%1)")
                                      .arg(marks(chunk.size())),
                              chunk, error);
               })
            && run(db, QStringLiteral("delete from velmora.Client"), {}, error)
            && run(db, QStringLiteral("delete from sms.RequestSendSMS"), {}, error)
            && run(db, QStringLiteral("delete from sms.SMSBox"), {}, error)
            && run(db, QStringLiteral("commit"), {}, error);
    if (!ok) {
        // As in addLargeOrder, the rollback's error is discarded so *error keeps the cause.
        QString ignored;
        run(db, QStringLiteral("rollback"), {}, &ignored);
    }
    return ok;
}

} // namespace bench
