#include "db/shopconnection.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <libpq-fe.h>
#include <poll.h>

Q_LOGGING_CATEGORY(lcShopDb, "shop.db", QtWarningMsg)

namespace shopdb {

QString backendName(Backend backend)
{
    switch (backend) {
    case Backend::Sqlite: return QStringLiteral("SQLite");
    case Backend::PostgreSql: return QStringLiteral("PostgreSQL");
    case Backend::SqlServer: return QStringLiteral("SQL Server");
    }
    return {};
}

QString sqliteAnchorName()
{
    return QStringLiteral("Shop.db");
}

QStringList sqliteSchemaNames()
{
    return {QStringLiteral("FTR"), QStringLiteral("sms"), QStringLiteral("Setting"),
            QStringLiteral("velmora")};
}

// Text from "win.ini" as it can be shown in an error message: a NUL or
// another control character would end or garble the message where it is
// printed or shown, so it is written out as an escape.
static QString visible(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(0))
            out += QStringLiteral("\\0");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// "host", "host:5432", "[::1]:5432" as a URL authority; "/socket/dir" and
// "/socket/dir:5432" (libpq's socket folder with the port its socket file
// is named after) are no URL, so their port suffix is read here.
static void parsePostgresAddress(const QString &address, ConnectionConfig *config)
{
    const QString bad = QStringLiteral("the PostgreSQL address \"%1\" is not host[:port] or "
                                       "/socket/folder[:port]")
                                .arg(visible(address));
    if (address.startsWith(u'/')) {
        static const QRegularExpression portSuffix(QStringLiteral(":(\\d{1,5})$"));
        QString folder = address;
        const auto m = portSuffix.match(folder);
        if (m.hasMatch()) {
            config->port = m.captured(1).toInt();
            folder.chop(m.capturedLength());
        }
        if (folder.contains(u':')) {
            config->problem = bad;
            return;
        }
        config->host = folder;
    } else {
        const QUrl url(QStringLiteral("postgresql://") + address, QUrl::StrictMode);
        if (!url.isValid() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()
            || !url.userInfo().isEmpty()) {
            config->problem = url.isValid() || !url.errorString().contains(QLatin1String("port"))
                                      ? bad
                                      : QStringLiteral("bad port in the PostgreSQL address \"%1\"").arg(visible(address));
            return;
        }
        config->host = url.host();
        config->port = url.port(-1);
    }
    if (config->port == 0 || config->port > 65535)
        config->problem = QStringLiteral("bad port in the PostgreSQL address \"%1\"").arg(visible(address));
}

static ConnectionConfig parseWinIni(const WinIni &ini, const QString &programDir)
{
    ConnectionConfig config;
    const QString server = ini.server.trimmed();
    config.database = ini.database.trimmed();
    config.user = ini.user.trimmed();
    config.password = ini.password;
    const QByteArray driver = qgetenv("SHOP_ODBC_DRIVER");
    if (!driver.isEmpty())
        config.odbcDriver = QString::fromLocal8Bit(driver);

    if (server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        config.backend = Backend::Sqlite;
        const QString folder = server.mid(7);
        config.sqliteFolder = QDir::cleanPath(QDir(programDir).absoluteFilePath(
                folder.isEmpty() ? QStringLiteral(".") : folder));
        return config;
    }
    for (const QLatin1String scheme : {QLatin1String("postgresql://"), QLatin1String("postgres://")}) {
        if (server.startsWith(scheme, Qt::CaseInsensitive)) {
            config.backend = Backend::PostgreSql;
            parsePostgresAddress(server.mid(scheme.size()), &config);
            if (config.host.isEmpty() && config.problem.isEmpty())
                config.problem = QStringLiteral("no host in the PostgreSQL address \"%1\"").arg(visible(server));
            return config;
        }
    }
    config.backend = Backend::SqlServer;
    // SQL Server's own notation: host[\instance][,port]
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int port = server.mid(comma + 1).trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            config.problem = QStringLiteral("bad port in the SQL Server name \"%1\"").arg(visible(server));
        config.port = port;
        config.host = server.left(comma).trimmed();
    } else {
        config.host = server;
    }
    if (config.host.isEmpty() && config.problem.isEmpty())
        config.problem = QStringLiteral("the database server line is empty");
    return config;
}

ConnectionConfig ConnectionConfig::fromWinIni(const WinIni &ini, const QString &programDir)
{
    ConnectionConfig config = parseWinIni(ini, programDir);
    // The drivers take C strings: a NUL would quietly cut the server name
    // (reaching another server), the database, the user or the password.
    const QString lines[] = {ini.server, ini.database, ini.user, ini.password};
    for (int i = 0; i < 4 && config.problem.isEmpty(); ++i) {
        if (lines[i].contains(QChar(0))) {
            config.problem = i == 0 ? QStringLiteral("the database server line \"%1\" holds a NUL character")
                                              .arg(visible(ini.server))
                                    : QStringLiteral("line %1 of win.ini holds a NUL character").arg(i + 1);
        }
    }
    return config;
}

// ODBC connection string values: braced (with '}' doubled) whenever they hold
// characters that would otherwise end the value or start a new keyword.
static QString odbcValue(const QString &value)
{
    static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]()?,*!@]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

QString odbcConnectionString(const ConnectionConfig &config)
{
    QString driver = config.odbcDriver;
    driver.replace(u'}', QStringLiteral("}}"));
    QStringList parts;
    parts << QStringLiteral("DRIVER={%1}").arg(driver);
    parts << QStringLiteral("SERVER=") + odbcValue(config.host);
    if (config.port > 0)
        parts << QStringLiteral("PORT=%1").arg(config.port);
    parts << QStringLiteral("DATABASE=") + odbcValue(config.database);
    parts << QStringLiteral("UID=") + odbcValue(config.user);
    parts << QStringLiteral("PWD=") + odbcValue(config.password);
    parts << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    return parts.join(u';');
}

static QAtomicInt connectionCounter;

ShopConnection::ShopConnection(ConnectionConfig config)
    : m_config(std::move(config)),
      m_connectionName(QStringLiteral("shopdb-%1").arg(connectionCounter.fetchAndAddRelaxed(1) + 1))
{
}

ShopConnection::~ShopConnection()
{
    close();
}

QSqlDatabase ShopConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool ShopConnection::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void ShopConnection::close()
{
    // Prepared statements belong to the connection that prepared them.
    m_prepared.clear();
    m_unprepared = QSqlQuery();
    const bool midTransaction = m_transactionDepth > 0;
    m_transactionDepth = 0;
    endTransaction();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = database();
        // SQLite keeps the statistics its plans rest on only when asked:
        // on leaving, it refreshes those of the tables this connection used
        // that have none or have grown far past them. The limit keeps that
        // to a sample and closing never waits for another program's lock,
        // so it stays quick; a failure here (a shop on a read-only share, a
        // busy file) costs only the refresh.
        if (m_config.backend == Backend::Sqlite && db.isOpen() && !midTransaction) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
            q.exec(QStringLiteral("PRAGMA analysis_limit = 400"));
            q.exec(QStringLiteral("PRAGMA optimize"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void ShopConnection::fail(const QString &what, const QString &error)
{
    m_lastError = what.isEmpty() ? error : what + QStringLiteral(": ") + error;
    qCWarning(lcShopDb).noquote() << m_lastError;
}

static QString driverMessage(const QSqlError &error)
{
    QString text = error.text().trimmed();
    if (!error.nativeErrorCode().isEmpty())
        text += QStringLiteral(" (code %1)").arg(error.nativeErrorCode());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

bool ShopConnection::open()
{
    close();
    m_lastError.clear();
    const QString where = [this] {
        switch (m_config.backend) {
        case Backend::Sqlite: return QStringLiteral("SQLite shop folder %1").arg(visible(m_config.sqliteFolder));
        case Backend::PostgreSql:
            return QStringLiteral("PostgreSQL database \"%1\" on %2%3")
                    .arg(visible(m_config.database), visible(m_config.host),
                         m_config.port > 0 ? QStringLiteral(":%1").arg(m_config.port) : QString());
        case Backend::SqlServer:
            return QStringLiteral("SQL Server database \"%1\" on %2")
                    .arg(visible(m_config.database), visible(m_config.host));
        }
        return QString();
    }();
    const QString cannot = QStringLiteral("Cannot open the shop database (%1)").arg(where);
    if (!m_config.problem.isEmpty()) {
        fail(cannot, m_config.problem);
        return false;
    }

    const char *driver = m_config.backend == Backend::Sqlite       ? "QSQLITE"
                         : m_config.backend == Backend::PostgreSql ? "QPSQL"
                                                                   : "QODBC";
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(driver))) {
        fail(cannot, QStringLiteral("the Qt SQL driver %1 is not installed").arg(QLatin1String(driver)));
        return false;
    }

    if (m_config.backend == Backend::Sqlite) {
        // Attaching a missing file would silently create an empty shop.
        const QDir folder(m_config.sqliteFolder);
        if (!folder.exists()) {
            fail(cannot, QStringLiteral("the folder does not exist"));
            return false;
        }
        for (const QString &schema : sqliteSchemaNames()) {
            if (!QFileInfo(folder.filePath(schema + QStringLiteral(".db"))).isFile()) {
                fail(cannot, QStringLiteral("the file %1.db is missing").arg(schema));
                return false;
            }
        }
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(driver), m_connectionName);
    switch (m_config.backend) {
    case Backend::Sqlite:
        // The shop files hang off a file of their own: SQLite commits the
        // attached files of one transaction all together (through a
        // super-journal named after it) only when the main database is a
        // real file; under ":memory:" it commits them one by one.
        db.setDatabaseName(QDir(m_config.sqliteFolder).filePath(sqliteAnchorName()));
        // The label printer reads while the station writes: wait for a lock
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        break;
    case Backend::PostgreSql:
        db.setHostName(m_config.host);
        if (m_config.port > 0)
            db.setPort(m_config.port);
        db.setDatabaseName(m_config.database);
        db.setUserName(m_config.user);
        db.setPassword(m_config.password);
        break;
    case Backend::SqlServer:
        db.setDatabaseName(odbcConnectionString(m_config));
        break;
    }
    if (!db.open()) {
        fail(cannot, driverMessage(db.lastError()));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return false;
    }

    if (m_config.backend == Backend::Sqlite) {
        QString error;
        if (!attachShopFiles(&error)) {
            db = QSqlDatabase();
            close();
            fail(cannot, error);
            return false;
        }
    }
    m_lastAnswer.start();
    return true;
}

// Each shop file keeps a rollback journal, which SQLite can commit together
// with the other files' through the super-journal; write-ahead logs it
// commits file by file, so a crash between two of them would keep half of a
// clerk's action. A shop made in WAL mode is switched back here, which
// SQLite allows only while no other connection has that file open.
bool ShopConnection::attachShopFiles(QString *error)
{
    QSqlDatabase db = database();
    const QDir folder(m_config.sqliteFolder);
    for (const QString &schema : sqliteSchemaNames()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema));
        q.addBindValue(folder.filePath(schema + QStringLiteral(".db")));
        if (!q.exec()) {
            *error = QStringLiteral("%1.db: %2").arg(schema, driverMessage(q.lastError()));
            return false;
        }
        QString was;
        if (q.exec(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)) && q.next())
            was = q.value(0).toString().toLower();
        QString mode;
        if (q.exec(QStringLiteral("PRAGMA %1.journal_mode = TRUNCATE").arg(schema)) && q.next())
            mode = q.value(0).toString().toLower();
        if (mode != QLatin1String("truncate")) {
            *error = QStringLiteral("%1.db cannot leave its %2 journal mode (%3); another program still "
                                    "has the shop open: close it and try again")
                             .arg(schema, was.isEmpty() ? QStringLiteral("current") : was,
                                  q.lastError().isValid() ? driverMessage(q.lastError()) : mode);
            return false;
        }
        // A power cut must not lose a commit the clerk was told about.
        if (!q.exec(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(schema))) {
            *error = QStringLiteral("%1.db: %2").arg(schema, driverMessage(q.lastError()));
            return false;
        }
    }
    return true;
}

bool ShopConnection::check(const QVariantList &values, QString *error) const
{
    if (!isOpen()) {
        *error = QStringLiteral("the shop database is not open");
        return false;
    }
    if (m_config.backend == Backend::PostgreSql) {
        // PostgreSQL text cannot hold NUL; the driver would cut the value
        // there and store something else than was given.
        for (const QVariant &v : values) {
            if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0))) {
                *error = QStringLiteral("a value holds a NUL character, which PostgreSQL cannot store");
                return false;
            }
        }
    }
    return true;
}

// Text never goes in as NULL: the shop's programs had no null strings, and
// its text columns hold '' for "nothing". A lone surrogate (half of a
// character, as a broken scanner or paste can give) becomes U+FFFD, as it
// would in UTF-8 on the way to PostgreSQL; SQLite would otherwise join it
// with the character after it and store something else than was typed.
static QString storableText(const QString &text)
{
    if (text.isNull())
        return QStringLiteral("");
    for (const QChar c : text) {
        if (c.isSurrogate())
            return QString::fromUtf8(text.toUtf8());
    }
    return text;
}

QSqlQuery *ShopConnection::run(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery *query = nullptr;
    if (values.isEmpty()) {
        // A statement without values goes as it is: PostgreSQL cannot prepare
        // everything (schema statements, for one), and such statements are rare.
        m_unprepared = QSqlQuery(database());
        query = &m_unprepared;
        query->setForwardOnly(true);
        query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query->exec(sql)) {
            *error = driverMessage(query->lastError());
            return nullptr;
        }
        m_lastAnswer.start();
        return query;
    }
    // Each statement text is prepared once per connection: the clerk's
    // actions repeat the same few statements all day, and preparing costs
    // PostgreSQL two more round trips each time.
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery prepared(database());
        prepared.setForwardOnly(true);
        prepared.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!prepared.prepare(sql)) {
            *error = driverMessage(prepared.lastError());
            return nullptr;
        }
        it = m_prepared.insert(sql, prepared);
    }
    query = &it.value();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.typeId() == QMetaType::QString)
            query->bindValue(int(i), storableText(v.toString()));
        else
            query->bindValue(int(i), v);
    }
    if (!query->exec()) {
        *error = driverMessage(query->lastError());
        // A statement that failed may have failed with its connection; it
        // is prepared afresh next time.
        m_prepared.erase(it);
        return nullptr;
    }
    m_lastAnswer.start();
    return query;
}

// On PostgreSQL one failed statement aborts the whole transaction; a
// savepoint around each statement keeps the failure to that statement. The
// savepoint and its release cost two round trips per statement, twice what
// the statement itself costs, and almost every action has no failure: so
// statements run bare first (optimistic) and only a transaction that met a
// failure pays for savepoints.
bool ShopConnection::guarded() const
{
    return m_transactionDepth > 0 && m_config.backend == Backend::PostgreSql && m_savepoints;
}

bool ShopConnection::optimistic() const
{
    return m_transactionDepth > 0 && m_config.backend == Backend::PostgreSql && !m_savepoints;
}

void ShopConnection::endTransaction()
{
    m_savepoints = false;
    m_doomed.clear();
    m_steps.clear();
}

bool ShopConnection::refuseDoomed(const QString &sql)
{
    if (m_doomed.isEmpty())
        return false;
    fail(sql.simplified(), m_doomed);
    return true;
}

static bool sameRows(const ShopRows &a, const ShopRows &b)
{
    if (a.ok() != b.ok() || a.size() != b.size() || a.columnCount() != b.columnCount())
        return false;
    for (int r = 0; r < a.size(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            if (a.value(r, c) != b.value(r, c))
                return false;
        }
    }
    return true;
}

// A bare statement failed and took the transaction with it. The caller has
// already acted on what the statements before it gave, so they run again,
// each behind a savepoint, and must give the same; then the transaction is
// where the savepoint path would have left it. If another station changed
// those rows in between, the action cannot be finished as the caller saw it:
// it fails as a whole instead of storing half of what it meant.
bool ShopConnection::replayGuarded()
{
    const QList<Step> steps = std::exchange(m_steps, {});
    const QString failure = m_lastError;
    m_savepoints = true;
    for (auto &q : m_prepared)
        q.finish();
    m_unprepared = QSqlQuery();
    QSqlDatabase db = database();
    if (!db.rollback() || !db.transaction()) {
        m_doomed = QStringLiteral("the action's transaction could not be restarted after a failed "
                                  "statement (%1); nothing of it is stored")
                           .arg(driverMessage(db.lastError()));
        m_lastError = failure;
        return false;
    }
    for (const Step &step : steps) {
        bool same = false;
        if (step.isSelect) {
            same = sameRows(selectOnce(step.sql, step.values), step.rows);
        } else {
            const ExecResult again = executeOnce(step.sql, step.values);
            same = again.ok && again.rowsAffected == step.rowsAffected;
        }
        if (!same) {
            m_doomed = QStringLiteral("the shop changed during the action (\"%1\" gave another result "
                                      "the second time); nothing of it is stored")
                               .arg(step.sql.simplified());
            m_lastError = failure;
            return false;
        }
    }
    return true;
}

bool ShopConnection::plain(const QString &sql)
{
    QSqlQuery q(database());
    if (!q.exec(sql)) {
        fail(sql, driverMessage(q.lastError()));
        return false;
    }
    return true;
}

void ShopConnection::undoStatement()
{
    plain(QStringLiteral("ROLLBACK TO SAVEPOINT shop_statement"));
    plain(QStringLiteral("RELEASE SAVEPOINT shop_statement"));
}

bool ShopConnection::beginTransaction()
{
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return true;
    }
    if (!isOpen() || !database().transaction()) {
        fail(QStringLiteral("begin transaction"), isOpen() ? driverMessage(database().lastError())
                                                           : QStringLiteral("the shop database is not open"));
        return false;
    }
    m_transactionDepth = 1;
    endTransaction();
    return true;
}

bool ShopConnection::commitTransaction()
{
    if (m_transactionDepth == 0)
        return false;
    if (--m_transactionDepth > 0)
        return true;
    for (auto &q : m_prepared)
        q.finish();
    m_unprepared = QSqlQuery();
    if (!m_doomed.isEmpty()) {
        fail(QStringLiteral("commit"), m_doomed);
        endTransaction();
        database().rollback();
        return false;
    }
    endTransaction();
    if (!database().commit()) {
        fail(QStringLiteral("commit"), driverMessage(database().lastError()));
        database().rollback();
        return false;
    }
    return true;
}

void ShopConnection::rollbackTransaction()
{
    if (m_transactionDepth == 0)
        return;
    m_transactionDepth = 0;
    endTransaction();
    for (auto &q : m_prepared)
        q.finish();
    m_unprepared = QSqlQuery();
    database().rollback();
}

bool ShopConnection::ensureAlive()
{
    if (!isOpen())
        return open();
    if (m_config.backend == Backend::Sqlite || m_transactionDepth > 0)
        return true;
    // A restarted server closes the connection, which the socket shows
    // without a round trip; a network that dropped silently shows nothing,
    // so after a quiet spell the server is asked all the same.
    constexpr qint64 quietMs = 30 * 1000;
    if (m_config.backend == Backend::PostgreSql && m_lastAnswer.isValid()
        && m_lastAnswer.elapsed() < quietMs && !serverHungUp())
        return true;
    QSqlQuery ping(database());
    if (ping.exec(QStringLiteral("SELECT 1")) && ping.next()) {
        m_lastAnswer.start();
        return true;
    }
    close();
    return open();
}

// Anything waiting on an idle connection (the server's farewell, or the end
// of the stream) means it may be gone; so does a socket that cannot be read.
bool ShopConnection::serverHungUp() const
{
    const QVariant handle = database().driver()->handle();
    // The driver names the handle by libpq's struct, not by its typedef.
    const char *type = handle.typeName();
    if (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0)
        return true;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return true;
    pollfd fd{PQsocket(conn), POLLIN, 0};
    if (fd.fd < 0)
        return true;
    return ::poll(&fd, 1, 0) != 0;
}

ShopRows ShopConnection::select(const QString &sql, const QVariantList &values)
{
    QString error;
    if (refuseDoomed(sql))
        return ShopRows::failure(m_lastError);
    if (!check(values, &error)) {
        fail(sql.simplified(), error);
        return ShopRows::failure(m_lastError);
    }
    const bool bare = optimistic();
    const ShopRows rows = selectOnce(sql, values);
    if (!bare)
        return rows;
    if (rows.ok()) {
        m_steps.append({sql, values, true, rows, -1});
        return rows;
    }
    if (!replayGuarded())
        return ShopRows::failure(m_lastError);
    return selectOnce(sql, values);
}

ShopRows ShopConnection::selectOnce(const QString &sql, const QVariantList &values)
{
    QString error;
    if (guarded() && !plain(QStringLiteral("SAVEPOINT shop_statement")))
        return ShopRows::failure(m_lastError);
    ShopRows rows;
    QSqlQuery *query = run(sql, values, &error);
    if (query) {
        const QSqlRecord columns = query->record();
        rows.setColumns(columns);
        const int n = columns.count();
        QVector<QVariant> row(n);
        while (query->next()) {
            for (int c = 0; c < n; ++c)
                row[c] = query->value(c);
            rows.appendRow(row);
        }
        if (query->lastError().isValid())
            error = driverMessage(query->lastError());
        // Let go of the result so that a write through another alias (the
        // embedded backend) or the commit does not wait for it.
        query->finish();
    }
    if (!error.isEmpty()) {
        if (guarded())
            undoStatement();
        fail(sql.simplified(), error);
        return ShopRows::failure(m_lastError);
    }
    if (guarded())
        plain(QStringLiteral("RELEASE SAVEPOINT shop_statement"));
    return rows;
}

ColumnRead ShopConnection::selectColumn(const QString &sql, const QVariantList &values,
                                                       TextColumn &out)
{
    ColumnRead read;
    const int before = out.size();
    if (inTransaction()) {
        // Inside an action the statement must take part in the replay of a
        // PostgreSQL transaction, which keeps its rows: the ordinary path.
        const ShopRows rows = select(sql, values);
        if (!rows.ok()) {
            read.error = rows.error();
            return read;
        }
        for (int r = 0; r < rows.size(); ++r)
            out.append(rows.text(r, 0));
        read.rows = rows.size();
        if (read.rows > 0)
            read.last = rows.value(read.rows - 1, 0);
        read.ok = true;
        return read;
    }
    QString error;
    if (!check(values, &error)) {
        fail(sql.simplified(), error);
        read.error = m_lastError;
        return read;
    }
    if (QSqlQuery *query = run(sql, values, &error)) {
        while (query->next()) {
            read.last = query->value(0);
            out.append(read.last.typeId() == QMetaType::QString ? read.last.toString() : valueText(read.last));
            ++read.rows;
        }
        if (query->lastError().isValid())
            error = driverMessage(query->lastError());
        // A page must not hold the shop's shared lock once it is read: a
        // writer (this station's next action, another station) waits for it.
        query->finish();
    }
    if (!error.isEmpty()) {
        out.truncate(before);
        fail(sql.simplified(), error);
        read = ColumnRead();
        read.error = m_lastError;
        return read;
    }
    read.ok = true;
    return read;
}

ExecResult ShopConnection::execute(const QString &sql, const QVariantList &values)
{
    ExecResult result;
    QString error;
    if (refuseDoomed(sql) || !check(values, &error)) {
        if (!error.isEmpty())
            fail(sql.simplified(), error);
        result.error = m_lastError;
        return result;
    }
    const bool bare = optimistic();
    result = executeOnce(sql, values);
    if (!bare)
        return result;
    if (result.ok) {
        m_steps.append({sql, values, false, {}, result.rowsAffected});
        return result;
    }
    if (!replayGuarded()) {
        result.error = m_lastError;
        return result;
    }
    return executeOnce(sql, values);
}

ExecResult ShopConnection::executeOnce(const QString &sql, const QVariantList &values)
{
    ExecResult result;
    QString error;
    if (guarded() && !plain(QStringLiteral("SAVEPOINT shop_statement"))) {
        result.error = m_lastError;
        return result;
    }
    QSqlQuery *query = run(sql, values, &error);
    if (!query) {
        if (guarded())
            undoStatement();
        fail(sql.simplified(), error);
        result.error = m_lastError;
        return result;
    }
    result.ok = true;
    result.rowsAffected = query->numRowsAffected();
    query->finish();
    if (guarded())
        plain(QStringLiteral("RELEASE SAVEPOINT shop_statement"));
    return result;
}

ExecResult ShopConnection::appendRowByOrdinal(const QString &emptySelection, const QString &table,
                                              const QMap<int, QVariant> &valuesByOrdinal)
{
    ExecResult result;
    static const QRegularExpression tableName(
            QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!tableName.match(table).hasMatch()) {
        fail(QString(), QStringLiteral("refused to append to \"%1\": not a table name").arg(table));
        result.error = m_lastError;
        return result;
    }
    const ShopRows empty = select(emptySelection);
    if (!empty.ok()) {
        result.error = empty.error();
        return result;
    }
    QStringList columns;
    QStringList marks;
    QVariantList values;
    QSqlDriver *driver = database().driver();
    for (auto it = valuesByOrdinal.cbegin(); it != valuesByOrdinal.cend(); ++it) {
        if (it.key() < 0 || it.key() >= empty.columnCount()) {
            fail(table, QStringLiteral("the table has no column at ordinal %1 (it has %2 columns)")
                                .arg(it.key())
                                .arg(empty.columnCount()));
            result.error = m_lastError;
            return result;
        }
        columns << driver->escapeIdentifier(empty.columnName(it.key()), QSqlDriver::FieldName);
        marks << QStringLiteral("?");
        values << it.value();
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
    return execute(insert, values);
}

} // namespace shopdb
