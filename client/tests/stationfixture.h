#pragma once
#include "counterstation.h"
#include "db/testing/testshop.h"
#include "shopclock.h"

#include <QStringList>
#include <memory>

// A CounterStation on a fresh demo shop, with its own connection (as a
// station at the counter has) and a fixed clock; the shop's first
// connection reads what the station stored.
namespace stationtest {

/// The moment the demo shop's "today" is seen at in the tests.
QDateTime demoNow();
/// 23:59:59 on the last day of the Solar year "today" falls in.
QDateTime lastSecondOfSolarYear();

/// "sqlite" or "postgres" as a data column, so each case runs on both.
shopdb::Backend backendNamed(const QString &name);
QStringList backendNames();

/// Rows of a query, each row's values as text; a failed query warns and
/// gives no rows.
QList<QStringList> textRows(shopdb::ShopConnection &db, const QString &sql, const QVariantList &values = {});

class Counter : public station::StationListener
{
public:
    /// nullptr with *error; a PostgreSQL counter without a configured
    /// server sets *skip instead.
    /// wideKeyOrder adds the fixture's order with a garment key beyond 32
    /// bits (not on the project's own PostgreSQL schema: 32-bit keys).
    static std::unique_ptr<Counter> create(const QString &kind, QString *error,
                                           const QDateTime &now = demoNow(), bool wideKeyOrder = false);
    ~Counter() override;

    station::CounterStation &station() { return *m_station; }
    shopdb::ShopConnection &db() { return m_shop->db(); }
    shopdb::ShopConnection &stationDb() { return *m_stationDb; }
    shopdb::testing::TestShop &shop() { return *m_shop; }
    shop::FixedClock &clock() { return m_clock; }

    /// The demo shop's accounting year.
    QString year() const { return m_year; }

    /// The garment keys of an order, in key order, read through the garment
    /// view at the position the station reads them.
    QStringList garmentKeys(const QString &factorId);
    /// Every row of a table, the values at the given positions as text (the
    /// rows the station appends are written by position).
    QList<QStringList> rowsAt(const QString &table, const QList<int> &positions);
    /// Checksums of every table, for "nothing was written".
    QMap<QString, QByteArray> checksums();

    /// Rows of a query on the checking connection, each row's values as text.
    QList<QStringList> rows(const QString &sql, const QVariantList &values = {});
    int count(const QString &sql, const QVariantList &values = {});
    /// Runs a statement on the checking connection; false (and a warning) on error.
    bool exec(const QString &sql, const QVariantList &values = {});

    /// Whether the order on screen shows what the database holds: each
    /// garment's flags and the count line; or, when it is not shown, no rows.
    bool screenMatchesDatabase(QString *why);

    QStringList errors;
    int loads = 0;

    void stationError(const QString &message, const QString &detail) override;
    void orderLoaded() override { ++loads; }

private:
    Counter() : m_clock(QDateTime()) {}
    std::unique_ptr<shopdb::testing::TestShop> m_shop;
    std::unique_ptr<shopdb::ShopConnection> m_stationDb;
    shop::FixedClock m_clock;
    std::unique_ptr<station::CounterStation> m_station;
    QString m_year;
};

} // namespace stationtest

/// Makes a Counter for the data row's backend, or skips/fails the row.
#define STATION_COUNTER(var, kind, now)                                                                  \
    if (stationtest::backendNamed(kind) == shopdb::Backend::PostgreSql)                                 \
        TESTSUPPORT_REQUIRE_POSTGRES();                                                                         \
    QString var##Error;                                                                                  \
    auto var = stationtest::Counter::create(kind, &var##Error, now);                                     \
    QVERIFY2(var, qPrintable(var##Error))
