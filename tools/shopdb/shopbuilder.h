#pragma once
#include "db/shopconnection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Creates shop databases from the schema scripts in db/ and fills them: the
// small demo shop, or large generated shops for benchmarks. Shared by the
// shopdb tool and the test-support library.
namespace shopdb::builder {

/// The statements of the schema script for a backend, in order.
QStringList schemaStatements(Backend backend);

/// Makes an empty target: the SQLite folder with its four empty files, or a
/// new PostgreSQL / SQL Server database. With replace an existing shop there
/// is deleted first; without it an existing shop is an error.
bool createEmptyTarget(const ConnectionConfig &config, bool replace, QString *error);

/// Deletes a PostgreSQL or SQL Server database, or the files of a SQLite shop.
bool dropTarget(const ConnectionConfig &config, QString *error);

/// Runs the schema script on an open, empty shop.
bool createSchema(ShopConnection &db, QString *error);

/// The demo shop: settings, a dozen customers and about thirty orders of the
/// accounting year of `today` (and a few of the year before), described in
/// tools/shopdb/README.md. Dates count back from `today`.
bool seedDemo(ShopConnection &db, const QDate &today, QString *error);

using Progress = std::function<void(qint64 done, qint64 total)>;

/// Settings and `orders` generated orders (numbers 1 to orders, accounting
/// year of `today`, intake dates spread over the days before it).
bool seedOrders(ShopConnection &db, int orders, const QDate &today, const Progress &progress,
                QString *error);

} // namespace shopdb::builder
