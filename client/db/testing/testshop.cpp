/*
 * Gives each test its own fresh shop database and compares table contents before and after.
 * createShop picks the location (a temporary folder for SQLite, a uniquely named PostgreSQL
 * database), turns it into a WinIni and a ConnectionConfig, then creates the empty target, opens a
 * connection, runs the schema script and seeds content in that order. It returns nullptr at the
 * first failure. TestShop owns the temporary folder and the connection, and its destructor drops
 * the PostgreSQL database. tableChecksums and changedTables give an order-independent way to see
 * which tables a test changed.
 */
#include "db/testing/testshop.h"

#include "solarcalendar.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>

namespace shopdb::testing {

QDate demoToday()
{
    return QDate(2026, 12, 12);
}

// Counts shops created in this process, so calls from different threads still get different
// database names.
static QAtomicInt shopCounter;

QString describe(Backend backend, Names names)
{
    return backendName(backend) + (names == Names::Foreign ? QStringLiteral(" foreign names") : QString());
}

// Callers rely on this order to name their data rows.
QList<ShopKind> allShopKinds()
{
    return {{Backend::Sqlite, Names::Own},
            {Backend::Sqlite, Names::Foreign},
            {Backend::PostgreSql, Names::Own},
            {Backend::PostgreSql, Names::Foreign}};
}

// Names, largeOrderGarments and wideKeyOrder keep their ShopOptions defaults.
std::unique_ptr<TestShop> createShop(Backend backend, QString *error, Content content, int orders, QDate today)
{
    ShopOptions options;
    options.backend = backend;
    options.content = content;
    options.orders = orders;
    options.today = today;
    return createShop(options, error);
}

std::unique_ptr<TestShop> createShop(const ShopOptions &options, QString *error)
{
    // A null error pointer is allowed; messages then go into a local that is discarded.
    QString dummy;
    QString &err = error ? *error : dummy;
    const Backend backend = options.backend;
    // Built with new because the constructor is private and only this function is a friend.
    std::unique_ptr<TestShop> shop(new TestShop);
    shop->m_names = options.names;
    // Characters 2 and 3 of the solar date text, which year() returns.
    shop->m_year = modCalendar::ToSolarDate(options.today).mid(2, 2);
    WinIni ini;
    if (backend == Backend::Sqlite) {
        shop->m_dir = std::make_unique<QTemporaryDir>();
        if (!shop->m_dir->isValid()) {
            err = QStringLiteral("cannot create a temporary folder: ") + shop->m_dir->errorString();
            return nullptr;
        }
        // The shop folder "shop" inside the temporary directory is not made here;
        // createEmptyTarget creates it.
        ini.server = QStringLiteral("sqlite:") + shop->m_dir->filePath(QStringLiteral("shop"));
        ini.database = QStringLiteral("TeyraDryCleaningSystem");
    } else if (backend == Backend::PostgreSql) {
        // The shared server is checked before the environment is read, and its message is passed
        // on as is.
        if (const auto server = testsupport::sharedPostgres(); !server.found) {
            err = server.message;
            return nullptr;
        }
        const QString host = qEnvironmentVariable("SHOP_PG_HOST");
        const QString port = qEnvironmentVariable("SHOP_PG_PORT");
        ini.server = QStringLiteral("postgresql://") + host + (port.isEmpty() ? QString() : u':' + port);
        // Unique per process and call, so test programs running side by side
        // never meet in one database.
        ini.database = QStringLiteral("shoptest_%1_%2_%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(shopCounter.fetchAndAddRelaxed(1) + 1)
                               .arg(QRandomGenerator::global()->bounded(0x100000), 5, 16, QChar(u'0'));
        ini.user = qEnvironmentVariable("SHOP_PG_USER", QStringLiteral("shop"));
        ini.password = qEnvironmentVariable("SHOP_PG_PASSWORD");
    } else {
        // Fails without trying to connect anywhere.
        err = QStringLiteral("no SQL Server to create a test shop on");
        return nullptr;
    }
    shop->m_winIni = ini;
    shop->m_config = ConnectionConfig::fromWinIni(ini, QDir::currentPath());
    // replace is false, so a target that already exists is an error and is never deleted.
    if (!builder::createEmptyTarget(shop->m_config, false, &err))
        return nullptr;
    // From here on a failed step returns nullptr, which destroys the shop and runs its destructor.
    shop->m_db = std::make_unique<ShopConnection>(shop->m_config);
    if (!shop->m_db->open()) {
        err = shop->m_db->lastError();
        return nullptr;
    }
    const Names names = options.names;
    ShopConnection &db = *shop->m_db;
    if (!builder::createSchema(db, &err, names))
        return nullptr;
    bool ok = true;
    // Content::Empty seeds nothing. The large and wide-key orders are added after whatever content
    // was chosen, each only if the step before succeeded.
    if (options.content == Content::Demo)
        ok = builder::seedDemo(db, options.today, &err, names);
    else if (options.content == Content::Orders)
        ok = builder::seedOrders(db, options.orders, options.today, {}, &err, names);
    if (ok && options.largeOrderGarments > 0)
        ok = builder::seedLargeOrder(db, options.today, options.largeOrderGarments, &err, names);
    if (ok && options.wideKeyOrder)
        ok = builder::seedWideKeyOrder(db, options.today, &err, names);
    if (!ok)
        return nullptr;
    return shop;
}

TestShop::~TestShop()
{
    // The connection is closed and released first, so this object holds no session on the database
    // while it is dropped.
    if (m_db)
        m_db->close();
    m_db.reset();
    // SQLite files go away with m_dir. A failed drop can only be logged, because a destructor
    // cannot report it.
    if (m_config.backend == Backend::PostgreSql && !m_config.database.isEmpty()) {
        QString error;
        if (!builder::dropTarget(m_config, &error))
            qWarning("could not drop the test database %s: %s", qPrintable(m_config.database),
                     qPrintable(error));
    }
}

QStringList TestShop::winIniLines() const
{
    // Order: server, database, user, password.
    return {m_winIni.server, m_winIni.database, m_winIni.user, m_winIni.password};
}

bool TestShop::writeWinIni(const QString &folder, QString *error) const
{
    // QSaveFile replaces an existing win.ini only when commit succeeds, so a failed write leaves
    // the old file in place.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("win.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(winIniText(m_winIni)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Uses the same config as the shop but a separate ShopConnection that the caller owns.
std::unique_ptr<ShopConnection> TestShop::openAnother(QString *error) const
{
    auto db = std::make_unique<ShopConnection>(m_config);
    if (!db->open()) {
        if (error)
            *error = db->lastError();
        return nullptr;
    }
    return db;
}

QMap<QString, QByteArray> TestShop::checksums()
{
    return tableChecksums(*m_db, m_names);
}

// Each value is percent-encoded, so it cannot contain the 0x1f separator or a newline, and NULL is
// written as "\N". Row (1, NULL, "a b") becomes "1␟\N␟a%20b␟", where ␟ is 0x1f. Rows are sorted
// before hashing, so their order does not matter. A failing select stores "error: " plus the
// message, so that table shows as changed whenever the outcome differs.
QMap<QString, QByteArray> tableChecksums(ShopConnection &db, Names names)
{
    QMap<QString, QByteArray> sums;
    for (const QString &table : builder::tables(names)) {
        const ShopRows rows = db.select(QStringLiteral("SELECT * FROM ") + table);
        if (!rows.ok()) {
            sums.insert(table, QByteArray("error: ") + rows.error().toUtf8());
            continue;
        }
        QList<QByteArray> lines;
        lines.reserve(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QByteArray line;
            for (int c = 0; c < rows.columnCount(); ++c) {
                const QVariant v = rows.value(r, c);
                line += v.isNull() ? QByteArray("\\N") : valueText(v).toUtf8().toPercentEncoding();
                line += '\x1f';
            }
            lines << line;
        }
        std::sort(lines.begin(), lines.end());
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QByteArray &line : lines) {
            hash.addData(line);
            hash.addData(QByteArrayView("\n"));
        }
        sums.insert(table, QByteArray::number(rows.size()) + ':' + hash.result().toHex());
    }
    return sums;
}

// Uses the keys of both maps. A table missing from one side reads as an empty value, and a
// checksum is never empty, so that table is reported as changed.
QStringList changedTables(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList changed;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        if (before.value(key) != after.value(key))
            changed << key;
    }
    return changed;
}

} // namespace shopdb::testing
