#pragma once
#include "db/shopconnection.h"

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
    friend std::unique_ptr<TestShop> createShop(Backend, QString *, Content, int, QDate);
    TestShop() = default;

    std::unique_ptr<QTemporaryDir> m_dir;
    ConnectionConfig m_config;
    WinIni m_winIni;
    std::unique_ptr<ShopConnection> m_db;
};

/// Creates and opens a fresh shop. nullptr with *error set when that fails.
/// SQL Server is not offered: there is no server to test against here.
std::unique_ptr<TestShop> createShop(Backend backend, QString *error, Content content = Content::Demo,
                                     int orders = 0, QDate today = demoToday());

/// True when SHOP_PG_HOST names a PostgreSQL server for the tests.
bool postgresConfigured();
/// True when SHOP_REQUIRE_PG=1: tests must fail, not skip, without a server.
bool postgresRequired();
/// Says which variables are missing and how to start the private server.
QString postgresMissingMessage();

/// "<row count>:<sha1 of the rows>" for every table of the shop (not the
/// views), keyed by the schema-qualified name. Row order does not matter.
QMap<QString, QByteArray> tableChecksums(ShopConnection &db);
/// Tables whose checksum differs between two snapshots.
QStringList changedTables(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after);

} // namespace shopdb::testing

/// In a test function or initTestCase: skip when no PostgreSQL server is
/// configured, or fail when SHOP_REQUIRE_PG=1.
#define SHOP_REQUIRE_POSTGRES()                                                                       \
    do {                                                                                              \
        if (!shopdb::testing::postgresConfigured()) {                                                 \
            if (shopdb::testing::postgresRequired())                                                  \
                QFAIL(qPrintable(shopdb::testing::postgresMissingMessage()));                         \
            QSKIP(qPrintable(shopdb::testing::postgresMissingMessage()));                             \
        }                                                                                             \
    } while (false)
