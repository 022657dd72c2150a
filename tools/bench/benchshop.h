#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace shopdb { class ShopConnection; }

// Preparing a generated shop for the benchmark: the large orders it times,
// the naive copy without indexes, and the state every run starts from.
namespace bench {

/// What each side of a comparison works on: the station, the naive path
/// and the floor each mark their own garments, so the three start from the
/// same state and never undo each other's work.
enum Side { Station, Naive, Floor, SideCount };

/// The large orders the benchmark adds to a generated shop (the generator
/// makes orders of one to five garments only). They are numbered after the
/// shop's highest number, so they meet no generated order at any size.
struct LargeOrders {
    QString load;                   ///< loaded by all three sides, never marked
    QString allItems[SideCount];    ///< the all-items action, one order per side
    QString scanOnScreen[SideCount]; ///< scanned while on screen, one order per side
    QStringList all() const;
};
inline constexpr int kLargeGarments = 100;
/// The customer number that marks the large orders (generated customers start at 1000).
inline constexpr int kLargeOrderCustomer = 999;

/// A garment the scan benchmark reads off a label.
struct ScanTarget {
    QString factorId;
    QString rowPK;
};

/// The accounting year of the generated orders ("" when the shop is empty).
QString shopYear(shopdb::ShopConnection &db, QString *error);

/// Adds the large orders (100 garments, two services each, a mobile number,
/// a payment) unless they are there already; false with *error when they
/// cannot be added (also when the seven-digit numbers run out).
bool ensureLargeOrders(shopdb::ShopConnection &db, const QString &year, QString *error);

/// The large orders ensureLargeOrders added; false when they are not all there.
bool findLargeOrders(shopdb::ShopConnection &db, const QString &year, LargeOrders *orders, QString *error);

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
