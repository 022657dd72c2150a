#pragma once
#include "db/shopconnection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Creates shop databases from the schema scripts in db/ and fills them: the
// small demo shop, large generated shops for benchmarks, and the extra orders
// the tests need. Shared by the shopdb tool and the test-shop fixture.
namespace shopdb::builder {

/// Which schema scripts build the shop. Own: this project's db/*.sql. Foreign:
/// db/foreign/*.sql, a shop as another program could lay it out: every column
/// the programs use only by position has another name, the views carry extra
/// columns, the tables behind them differ, and garment keys are 64-bit.
/// Nothing in the programs may depend on which one a shop is.
enum class Names { Own, Foreign };

/// The statements of the schema script for a backend, in order; empty when
/// there is no such script (the foreign names exist for SQLite and PostgreSQL).
QStringList schemaStatements(Backend backend, Names names = Names::Own);

/// Makes an empty target: the SQLite folder with its four empty files, or a
/// new PostgreSQL / SQL Server database. With replace an existing shop there
/// is deleted first; without it an existing shop is an error.
bool createEmptyTarget(const ConnectionConfig &config, bool replace, QString *error);

/// Deletes a PostgreSQL or SQL Server database, or the files of a SQLite shop.
bool dropTarget(const ConnectionConfig &config, QString *error);

/// Runs the schema script on an open, empty shop.
bool createSchema(ShopConnection &db, QString *error, Names names = Names::Own);

/// The demo shop: settings, a dozen customers and about thirty orders of the
/// accounting year of `today` (and a few of the year before), described in
/// tools/shopdb/README.md. Dates count back from `today`.
bool seedDemo(ShopConnection &db, const QDate &today, QString *error, Names names = Names::Own);

using Progress = std::function<void(qint64 done, qint64 total)>;

/// Settings and `orders` generated orders (numbers 1 to orders, accounting
/// year of `today`, intake dates spread over the days before it).
bool seedOrders(ShopConnection &db, int orders, const QDate &today, const Progress &progress,
                QString *error, Names names = Names::Own);

/// Order number of seedLargeOrder's order (accounting year of `today`).
inline constexpr char kLargeOrderNumber[] = "7000";
/// Adds order kLargeOrderNumber, taken in today by a customer with a mobile,
/// paid, with `garments` garments (every third done), two services each.
/// Its keys lie far above those of the demo and generated orders.
bool seedLargeOrder(ShopConnection &db, const QDate &today, int garments, QString *error,
                    Names names = Names::Own);

/// Order number of seedWideKeyOrder's order.
inline constexpr char kWideKeyOrderNumber[] = "7001";
/// The key of its one garment: one past the largest 32-bit number.
inline constexpr qint64 kWideGarmentKey = 2147483648LL;
/// Adds order kWideKeyOrderNumber with one undone garment whose key is
/// kWideGarmentKey (customer with a mobile). Needs 64-bit garment keys: any
/// SQLite shop, or the foreign names on PostgreSQL.
bool seedWideKeyOrder(ShopConnection &db, const QDate &today, QString *error, Names names = Names::Own);

/// Every table (not view) of a shop built with these names, schema-qualified.
QStringList tables(Names names);

} // namespace shopdb::builder
