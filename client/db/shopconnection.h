#pragma once
#include "db/localfiles.h"
#include "db/shoprows.h"
#include "db/textcolumn.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace shopdb {

enum class Backend { Sqlite, PostgreSql, SqlServer };

QString backendName(Backend backend);

/// Where the shop database is, as the server line of "win.ini" says:
///   sqlite:<folder>              embedded files FTR.db, sms.db, Setting.db,
///                                velmora.db in <folder> (relative folders
///                                resolve against the program folder)
///   postgresql://host[:port]     PostgreSQL; host is a name, an address,
///   postgresql:///sock/dir[:port] [an:ipv6:address] or an absolute socket
///                                folder (the third slash begins the path)
///   anything else                Microsoft SQL Server "host[\instance][,port]"
///                                through ODBC (FreeTDS by default)
/// The database, user and password come from lines 2 to 4.
struct ConnectionConfig {
    Backend backend = Backend::Sqlite;
    QString sqliteFolder;  ///< absolute
    QString host;          ///< PostgreSQL host or socket folder; SQL Server host[\instance]
    int port = -1;         ///< -1: the driver's default
    QString database;
    QString user;
    QString password;
    QString odbcDriver = QStringLiteral("FreeTDS");
    /// Set when the server line cannot be read; open() then fails with it.
    QString problem;

    /// Reads the server line. programDir resolves relative SQLite folders.
    /// The ODBC driver name comes from SHOP_ODBC_DRIVER when set.
    static ConnectionConfig fromWinIni(const WinIni &ini, const QString &programDir);
};

/// The ODBC connection string for SQL Server. Every value is wrapped in
/// braces (closing braces doubled), so a password holding ';' or '}' cannot
/// add or change keywords of the string.
QString odbcConnectionString(const ConnectionConfig &config);

/// The schema files of an embedded shop, in the order they are attached.
QStringList sqliteSchemaNames();  // FTR, sms, Setting, velmora

/// The embedded shop's main database file, in the shop folder beside the
/// schema files. It holds no tables; the schema files are attached to it so
/// that one transaction over several of them commits all or nothing. It is
/// created by the first connection.
QString sqliteAnchorName();

/// The one database connection of a program. Every value reaches the server
/// as a bound parameter; statement texts only ever hold fixed SQL.
/// Not copyable; lives as long as the program (or the test) that owns it.
class ShopConnection
{
public:
    explicit ShopConnection(ConnectionConfig config);
    ~ShopConnection();
    ShopConnection(const ShopConnection &) = delete;
    ShopConnection &operator=(const ShopConnection &) = delete;

    /// Opens the connection; false with lastError() describing why (the
    /// backend, the server or file, and the driver's own message).
    bool open();
    bool isOpen() const;
    void close();

    Backend backend() const { return m_config.backend; }
    const ConnectionConfig &config() const { return m_config; }
    QString lastError() const { return m_lastError; }
    /// The Qt connection, for code that needs the driver itself.
    QSqlDatabase database() const;

    /// Runs a statement that returns rows and fetches them all. Values bind
    /// to the '?' placeholders in order.
    ShopRows select(const QString &sql, const QVariantList &values = {});
    /// Runs a statement that returns one column of texts and appends each
    /// value's text to `out` (NULL as empty text), without a row object per
    /// value. On failure `out` is left as it was.
    ColumnRead selectColumn(const QString &sql, const QVariantList &values, TextColumn &out);

    /// Runs a statement that returns no rows.
    ExecResult execute(const QString &sql, const QVariantList &values = {});

    /// One transaction per clerk's action: its rows reach the disk with one
    /// flush instead of one per statement. Inside it a failed statement
    /// undoes only itself, so what the action stored before and after it
    /// still commits, as it would have without the transaction. On
    /// PostgreSQL the statements run bare until one fails; the transaction
    /// is then rolled back and the statements before it run again, each
    /// behind a savepoint, as does the rest of the action. Should that
    /// second run not give what the first gave, the action fails as a
    /// whole: its further statements and its commit fail, nothing is stored.
    /// Nested calls join the open transaction.
    bool beginTransaction();
    /// False (with lastError()) when the commit failed: nothing of the
    /// transaction is stored then.
    bool commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_transactionDepth > 0; }

    /// Whether the server still answers; a connection a server restart or a
    /// network drop took away is reopened. Cheap on the embedded backend; on
    /// PostgreSQL the server is asked only when the connection stood idle
    /// for a while or the server has hung up on it.
    bool ensureAlive();

    /// Appends one row the way the shop's programs always have: open the
    /// (empty) selection, take its column names, and store the given values
    /// into the columns at the given ordinals (0 is the first column).
    /// Columns not given keep their defaults.
    ExecResult appendRowByOrdinal(const QString &emptySelection, const QString &table,
                                  const QMap<int, QVariant> &valuesByOrdinal);

private:
    /// A statement of the open PostgreSQL transaction that ran without a
    /// savepoint, with what it gave the caller.
    struct Step {
        QString sql;
        QVariantList values;
        bool isSelect = false;
        ShopRows rows;
        int rowsAffected = -1;
    };

    bool attachShopFiles(QString *error);
    bool check(const QVariantList &values, QString *error) const;
    void fail(const QString &what, const QString &error);
    /// Runs the statement, prepared once per connection when it has values.
    /// Returns the query that ran, or nullptr with the error in *error.
    QSqlQuery *run(const QString &sql, const QVariantList &values, QString *error);
    bool guarded() const;
    bool optimistic() const;
    bool plain(const QString &sql);
    void undoStatement();
    ShopRows selectOnce(const QString &sql, const QVariantList &values);
    ExecResult executeOnce(const QString &sql, const QVariantList &values);
    bool replayGuarded();
    bool refuseDoomed(const QString &sql);
    void endTransaction();
    bool serverHungUp() const;

    ConnectionConfig m_config;
    QString m_connectionName;
    QString m_lastError;
    QHash<QString, QSqlQuery> m_prepared;
    QSqlQuery m_unprepared;
    int m_transactionDepth = 0;
    bool m_savepoints = false;   // this transaction already had a failure
    QString m_doomed;            // why this transaction can only be rolled back
    QList<Step> m_steps;
    QElapsedTimer m_lastAnswer;  // since the server last answered
};

} // namespace shopdb
