#pragma once
#include "db/shopconnection.h"
#include "db/testing/shopbuilder.h"
#include "support/sharedservers.h"

#include <QDate>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Fresh shop databases for tests, on real SQLite files or on the private
// PostgreSQL server (scripts/pg-server.sh) named by SHOP_PG_HOST,
// SHOP_PG_PORT and SHOP_PG_USER.
namespace shopdb::testing {

/// The day the demo shop's dates count back from in tests, so that dates
/// and accounting years do not move with the clock (Solar 1405/09, year "05").
QDate demoToday();

enum class Content {
    Demo,   ///< the demo shop (tools/shopdb/README.md lists its orders)
    Empty,  ///< tables and views only
    Orders, ///< settings and `orders` generated orders
};

/// Own: the project's schema scripts. Foreign: another program's layout
/// (other names for every column used by position, extra view columns,
/// 64-bit garment keys); a test that passes on one must pass on the other.
using builder::Names;
using builder::kLargeOrderNumber;
using builder::kWideGarmentKey;
using builder::kWideKeyOrderNumber;

/// Everything a test can ask of its shop. The defaults give the demo shop
/// on SQLite with the project's names, dated from demoToday().
struct ShopOptions {
    Backend backend = Backend::Sqlite;
    Names names = Names::Own;
    Content content = Content::Demo;
    int orders = 0;           ///< Content::Orders: how many
    QDate today = demoToday(); ///< the day every date counts back from (never the wall clock)
    /// > 0: adds order kLargeOrderNumber with that many garments (every
    /// third done, two services each, customer with a mobile).
    int largeOrderGarments = 0;
    /// Adds order kWideKeyOrderNumber whose one garment has key
    /// kWideGarmentKey (2147483648). Needs 64-bit keys: SQLite, or
    /// Names::Foreign on PostgreSQL.
    bool wideKeyOrder = false;
};

/// "SQLite", "PostgreSQL foreign names", ...: for _data() row names.
QString describe(Backend backend, Names names);

/// A shop that lives as long as this object: a SQLite folder in a temporary
/// directory, or a PostgreSQL database with a unique name that is dropped
/// again at the end.
class TestShop
{
public:
    ~TestShop();

    /// The opened connection.
    ShopConnection &db() { return *m_db; }
    Backend backend() const { return m_config.backend; }
    Names names() const { return m_names; }
    /// The accounting year ("05") of the options' today.
    QString year() const { return m_year; }
    /// Checksums of this shop's tables (see tableChecksums).
    QMap<QString, QByteArray> checksums();
    const ConnectionConfig &config() const { return m_config; }

    /// The four lines that reach this shop, with an absolute SQLite folder.
    const WinIni &winIni() const { return m_winIni; }
    QStringList winIniLines() const;
    /// Writes "win.ini" into the folder (for tests of a program's start).
    bool writeWinIni(const QString &folder, QString *error = nullptr) const;

    /// A second, independent connection to the same shop (another station,
    /// or the label printer).
    std::unique_ptr<ShopConnection> openAnother(QString *error = nullptr) const;

private:
    friend std::unique_ptr<TestShop> createShop(const ShopOptions &, QString *);
    TestShop() = default;

    Names m_names = Names::Own;
    QString m_year;
    std::unique_ptr<QTemporaryDir> m_dir;
    ConnectionConfig m_config;
    WinIni m_winIni;
    std::unique_ptr<ShopConnection> m_db;
};

/// Creates and opens a fresh shop. nullptr with *error set when that fails.
/// SQL Server is not offered: there is no server to test against here.
std::unique_ptr<TestShop> createShop(const ShopOptions &options, QString *error);
/// The same with the options spelled out (the project's own names).
std::unique_ptr<TestShop> createShop(Backend backend, QString *error, Content content = Content::Demo,
                                     int orders = 0, QDate today = demoToday());

/// The four combinations every db-level suite runs on, in a fixed order:
/// SQLite own, SQLite foreign, PostgreSQL own, PostgreSQL foreign.
struct ShopKind {
    Backend backend;
    Names names;
};
QList<ShopKind> allShopKinds();

/// "<row count>:<sha1 of the rows>" for every table of the shop (not the
/// views), keyed by the schema-qualified name. Row order does not matter.
QMap<QString, QByteArray> tableChecksums(ShopConnection &db, Names names = Names::Own);
/// Tables whose checksum differs between two snapshots.
QStringList changedTables(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after);

} // namespace shopdb::testing
