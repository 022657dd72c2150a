#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace shopdb { class ShopConnection; }

// Preparing a generated shop for the benchmark: the large orders it times,
// the naive copy without indexes, and the state every run starts from.
namespace bench {

/// Order numbers of the large orders the benchmark adds to a generated shop
/// (the generator makes orders of one to five garments only).
inline const QString kLargeLoadOrder = QStringLiteral("900001");     // 100 garments, loaded
inline const QString kLargeAllItemsOrder = QStringLiteral("900002"); // 100 garments, all-items action
inline const QString kLargeScanOrder = QStringLiteral("900003");     // 100 garments, scanned on screen
inline constexpr int kLargeGarments = 100;

/// A garment the scan benchmark reads off a label.
struct ScanTarget {
    QString factorId;
    QString rowPK;
};

/// The accounting year of the generated orders ("" when the shop is empty).
QString shopYear(shopdb::ShopConnection &db, QString *error);

/// Adds the large orders (100 garments, two services each, a mobile number,
/// a payment) unless they are there already.
bool ensureLargeOrders(shopdb::ShopConnection &db, const QString &year, QString *error);

/// Drops every index that is not a primary key and refreshes the planner's
/// statistics: the naive copy keeps its tables' keys and nothing else.
bool dropSecondaryIndexes(shopdb::ShopConnection &db, QStringList *dropped, QString *error);

/// Orders with exactly `garments` garment rows and a mobile number in their
/// phone text, spread over the shop; at most `count`.
QStringList ordersWithGarments(shopdb::ShopConnection &db, int garments, int count, QString *error);

/// One garment each of `count` orders of three to five garments with a
/// mobile number, spread over the shop.
QVector<ScanTarget> scanTargets(shopdb::ShopConnection &db, int count, QString *error);

/// The state every run starts from: the given orders' garments all open
/// except, for every second scan target, all but the scanned garment done
/// (so half the scans complete their order and queue a ready notice), and
/// no log rows or notices left by an earlier run.
bool resetState(shopdb::ShopConnection &db, const QStringList &openOrders,
                const QVector<ScanTarget> &targets, QString *error);

} // namespace bench
