/*
 * Creates empty shop targets and builds their tables from the schema scripts. For SQLite a target
 * is a folder of database files that are deleted and recreated; for PostgreSQL and SQL Server it
 * is a database that a short-lived ServerConnection creates or drops from the server's maintenance
 * database. schemaStatements reads the resource script chosen by backend and Names and splits it
 * into single statements, which createSchema then runs in order on an already opened
 * ShopConnection. tables gives the fixed list of tables whose contents the test fixture compares.
 */
#include "db/testing/shopbuilder.h"

#include "solarcalendar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace shopdb::builder {

namespace {

// Qt resource path of the script; the Foreign scripts sit in a subfolder. A backend outside the
// switch gives an empty path, so the QFile open in schemaStatements fails and it returns an empty
// list.
QString resourceFor(Backend backend, Names names)
{
    const QString folder = names == Names::Foreign ? QStringLiteral(":/shopdb/schema/foreign/")
                                                   : QStringLiteral(":/shopdb/schema/");
    switch (backend) {
    case Backend::Sqlite: return folder + QStringLiteral("sqlite.sql");
    case Backend::PostgreSql: return folder + QStringLiteral("postgresql.sql");
    case Backend::SqlServer: return folder + QStringLiteral("sqlserver.sql");
    }
    return {};
}

// Accepts 1 to 63 characters: a letter or '_' first, then up to 62 letters, digits or '_'.
// Anything else, including an empty name, is rejected before it can reach statement text.
bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

// Falls back to "unknown error" when the driver gives blank text, so a failure message is never
// empty.
QString sqlError(const QSqlError &e)
{
    return e.text().trimmed().isEmpty() ? QStringLiteral("unknown error") : e.text().trimmed();
}

// A connection to the server's maintenance database, for creating and
// dropping shop databases.
class ServerConnection
{
public:
    // The UUID makes each connection name unique, so several instances can be registered at once.
    // PostgreSQL goes to the "postgres" database; any other backend uses ODBC to "master" through
    // a copy of the config, which leaves the caller's database name unchanged. Nothing is opened
    // here.
    explicit ServerConnection(const ConnectionConfig &config)
        : m_name(QStringLiteral("shopdb-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        if (config.backend == Backend::PostgreSql) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(config.host);
            if (config.port > 0)
                db.setPort(config.port);
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(config.user);
            db.setPassword(config.password);
        } else {
            ConnectionConfig master = config;
            master.database = QStringLiteral("master");
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
            db.setDatabaseName(odbcConnectionString(master));
        }
    }
    // The inner block destroys the local QSqlDatabase handle before removeDatabase, which expects
    // no handles to that connection to still exist.
    ~ServerConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool open(QString *error)
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.open()) {
            *error = QStringLiteral("cannot reach the database server: ") + sqlError(db.lastError());
            return false;
        }
        return true;
    }
    // Runs the text as is, with no bound values, so callers build it only from names that
    // openServer has checked.
    bool exec(const QString &sql, QString *error)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) {
            *error = sqlError(q.lastError());
            return false;
        }
        return true;
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The database name goes into the statement text (it cannot be a bound
// value), so only plain names are accepted.
bool openServer(const ConnectionConfig &config, ServerConnection &server, QString *quoted, QString *error)
{
    // The name is checked before any network access, so a bad name fails fast. It is quoted only
    // after open() because the quoting comes from the connected driver.
    if (!isPlainName(config.database)) {
        *error = QStringLiteral("the database name \"%1\" must be letters, digits and '_'").arg(config.database);
        return false;
    }
    if (!server.open(error))
        return false;
    *quoted = server.db().driver()->escapeIdentifier(config.database, QSqlDriver::TableName);
    return true;
}

// Both forms treat a missing database as success. The PostgreSQL form also ends other sessions on
// it. The SQL Server form looks the raw name up with DB_ID and drops it under the quoted name.
QString dropDatabaseSql(const ConnectionConfig &config, const QString &quoted)
{
    return config.backend == Backend::PostgreSql
                   ? QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted)
                   : QStringLiteral("IF DB_ID(N'%1') IS NOT NULL DROP DATABASE %2").arg(config.database, quoted);
}

// Every file an embedded shop consists of, journals included.
QStringList sqliteFiles(const QString &folder)
{
    // Lists the four files that can belong to each schema (.db, -wal, -shm, -journal), the anchor
    // file, and any anchor "-mj*" super-journals already in the folder. Most of these may not
    // exist; callers check each one.
    const QDir dir(folder);
    QStringList files;
    for (const QString &schema : sqliteSchemaNames()) {
        const QString base = dir.filePath(schema + QStringLiteral(".db"));
        files << base << base + QStringLiteral("-wal") << base + QStringLiteral("-shm")
              << base + QStringLiteral("-journal");
    }
    files << dir.filePath(sqliteAnchorName());
    const QStringList superJournals = dir.entryList({sqliteAnchorName() + QStringLiteral("-mj*")}, QDir::Files);
    for (const QString &name : superJournals)
        files << dir.filePath(name);
    return files;
}

} // namespace

// A statement ends at a line whose trimmed text ends in ';'. Whole-line "--" comments, blank lines
// and GO separators are skipped, so "CREATE TABLE a (", "  x int", ");" becomes "CREATE TABLE a
// (\n  x int\n)". A ';' in the middle of a line does not split, and a missing or unreadable script
// gives an empty list.
QStringList schemaStatements(Backend backend, Names names)
{
    QFile file(resourceFor(backend, names));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))
            || line.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            continue;
        // The raw, untrimmed line is kept so the statement keeps its layout.
        current += raw + u'\n';
        if (line.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);  // drivers differ on a trailing ';'
            statements << current;
            current.clear();
        }
    }
    // Trailing text without a closing ';' is still returned as a last statement.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool createEmptyTarget(const ConnectionConfig &config, bool replace, QString *error)
{
    // A problem already found while building the config is reported before anything is touched.
    if (!config.problem.isEmpty()) {
        *error = config.problem;
        return false;
    }
    if (config.backend == Backend::Sqlite) {
        QDir folder(config.sqliteFolder);
        if (!folder.exists() && !QDir().mkpath(config.sqliteFolder)) {
            *error = QStringLiteral("cannot create the folder %1").arg(config.sqliteFolder);
            return false;
        }
        // Any leftover file, even a lone journal, counts as an existing shop. Deletion stops at
        // the first failure, and files removed before it stay removed.
        for (const QString &file : sqliteFiles(config.sqliteFolder)) {
            if (!QFileInfo::exists(file))
                continue;
            if (!replace) {
                *error = QStringLiteral("a shop database already exists in %1 (use --replace)")
                                 .arg(config.sqliteFolder);
                return false;
            }
            if (!QFile::remove(file)) {
                *error = QStringLiteral("cannot delete %1").arg(file);
                return false;
            }
        }
        // Empty files: the first connection attaches them and lays out the tables.
        for (const QString &schema : sqliteSchemaNames()) {
            QFile file(folder.filePath(schema + QStringLiteral(".db")));
            // NewOnly makes the open fail if the file exists again, so an existing file is never
            // overwritten.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                *error = QStringLiteral("cannot create %1: %2").arg(file.fileName(), file.errorString());
                return false;
            }
        }
        return true;
    }

    ServerConnection server(config);
    QString quoted;
    if (!openServer(config, server, &quoted, error))
        return false;
    // Without replace an existing database makes CREATE fail, and its error is wrapped with the
    // database name.
    if (replace && !server.exec(dropDatabaseSql(config, quoted), error))
        return false;
    if (!server.exec(QStringLiteral("CREATE DATABASE %1").arg(quoted), error)) {
        *error = QStringLiteral("cannot create the database %1: %2").arg(config.database, *error);
        return false;
    }
    return true;
}

bool dropTarget(const ConnectionConfig &config, QString *error)
{
    // Files that do not exist are skipped, so a missing or already emptied folder counts as
    // success.
    if (config.backend == Backend::Sqlite) {
        for (const QString &file : sqliteFiles(config.sqliteFolder)) {
            if (QFileInfo::exists(file) && !QFile::remove(file)) {
                *error = QStringLiteral("cannot delete %1").arg(file);
                return false;
            }
        }
        return true;
    }
    ServerConnection server(config);
    QString quoted;
    return openServer(config, server, &quoted, error) && server.exec(dropDatabaseSql(config, quoted), error);
}

bool createSchema(ShopConnection &db, QString *error, Names names)
{
    // An empty list covers both a missing resource and a script with no statements. Statements run
    // in script order and stop at the first failure; the ones before it are not undone here.
    const QStringList statements = schemaStatements(db.backend(), names);
    if (statements.isEmpty()) {
        *error = QStringLiteral("there is no %1schema script for %2")
                         .arg(names == Names::Foreign ? QStringLiteral("foreign-names ") : QString(),
                              backendName(db.backend()));
        return false;
    }
    for (const QString &sql : statements) {
        const ExecResult r = db.execute(sql);
        if (!r.ok) {
            *error = r.error;
            return false;
        }
    }
    return true;
}

// Eight tables are common to both layouts, and each layout adds two of its own, so either list has
// ten names in a fixed order.
QStringList tables(Names names)
{
    const QStringList common = {QStringLiteral("FTR.FactorSell"),       QStringLiteral("FTR.FactorSellColor"),
                                QStringLiteral("sms.RequestSendSMS"),    QStringLiteral("sms.SMSBox"),
                                QStringLiteral("Setting.BasicSetting"),  QStringLiteral("Setting.Factor"),
                                QStringLiteral("Setting.SMSIDCaller"),   QStringLiteral("velmora.Client")};
    if (names == Names::Foreign)
        return common + QStringList{QStringLiteral("FTR.ItemTreatment"), QStringLiteral("FTR.CashReceipt")};
    return common + QStringList{QStringLiteral("FTR.FactorSellService"), QStringLiteral("FTR.FactorSellPayment")};
}

} // namespace shopdb::builder
