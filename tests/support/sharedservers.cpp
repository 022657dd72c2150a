/*
 * Reads the shared test servers' settings from environment variables and judges each server's
 * presence without connecting. A value starting with '/' is a socket path that must exist on disk;
 * any other value is a host name and passes unchecked. sharedPostgres and sharedCups each fill a
 * ServerPresence: required comes from a SHOP_REQUIRE_* variable, and the message is set only when
 * the server is not found. PostgresEndpoint carries the parsed settings back out, into this
 * process's environment or into a child's.
 */
#include "sharedservers.h"

#include "environment.h"

#include <QFileInfo>

namespace testsupport {

namespace {
bool flagSet(const char *name)
{
    // Only the exact text "1" turns a flag on; "0", an empty value or an unset variable leave it
    // off.
    return qEnvironmentVariable(name) == QLatin1String("1");
}

// A path names a local socket that must exist; anything else is a host name
// that only a connection can check.
bool socketPresent(const QString &path)
{
    return !path.startsWith(QLatin1Char('/')) || QFileInfo::exists(path);
}
} // namespace

void PostgresEndpoint::exportTo(EnvOverride &env) const
{
    env.set("SHOP_PG_HOST", host);
    env.set("SHOP_PG_PORT", QByteArray::number(port));
    env.set("SHOP_PG_USER", user);
}

QProcessEnvironment PostgresEndpoint::processEnvironment() const
{
    // The child starts from this process's full environment, so only the three SHOP_PG_* values
    // differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SHOP_PG_HOST"), host);
    env.insert(QStringLiteral("SHOP_PG_PORT"), QString::number(port));
    env.insert(QStringLiteral("SHOP_PG_USER"), user);
    return env;
}

PostgresEndpoint sharedPostgresEndpoint()
{
    PostgresEndpoint e;
    e.host = qEnvironmentVariable("SHOP_PG_HOST");
    bool ok = false;
    // A missing or non-numeric SHOP_PG_PORT keeps the default port instead of the 0 that toInt
    // returns on failure.
    const int port = qEnvironmentVariable("SHOP_PG_PORT").toInt(&ok);
    if (ok)
        e.port = port;
    // An unset SHOP_PG_USER keeps the default user.
    e.user = qEnvironmentVariable("SHOP_PG_USER", e.user);
    return e;
}

ServerPresence sharedPostgres()
{
    ServerPresence p;
    p.required = flagSet("SHOP_REQUIRE_PG");
    const PostgresEndpoint e = sharedPostgresEndpoint();
    if (e.host.isEmpty()) {
        p.message = QStringLiteral("No PostgreSQL server for the tests: SHOP_PG_HOST is not set. Start one with "
                                   "scripts/pg-server.sh start RUNDIR and set SHOP_PG_HOST=RUNDIR/pgsock "
                                   "SHOP_PG_PORT=55432 SHOP_PG_USER=shop.");
        return p;
    }
    // The socket is named after the port: host /run/pgsock with port 55432 gives
    // /run/pgsock/.s.PGSQL.55432.
    const QString socket = e.host + QStringLiteral("/.s.PGSQL.") + QString::number(e.port);
    // Only a socket folder is checked on disk; a host name is counted as found.
    if (e.host.startsWith(QLatin1Char('/')) && !QFileInfo::exists(socket)) {
        p.message = QStringLiteral("No PostgreSQL server listens on %1 (SHOP_PG_HOST): start it with "
                                   "scripts/pg-server.sh start RUNDIR.").arg(socket);
        return p;
    }
    p.found = true;
    return p;
}

QString sharedCupsServer()
{
    return qEnvironmentVariable("CUPS_SERVER");
}

ServerPresence sharedCups()
{
    ServerPresence p;
    p.required = flagSet("SHOP_REQUIRE_CUPS");
    const QString server = sharedCupsServer();
    // An empty CUPS_SERVER and a missing socket both give not found, each with its own message.
    if (server.isEmpty() || !socketPresent(server)) {
        p.message = server.isEmpty()
            ? QStringLiteral("No CUPS server for the tests: CUPS_SERVER is not set. Start one with "
                             "scripts/cups-server.sh start RUNDIR and set CUPS_SERVER=RUNDIR/cups/run/cups.sock.")
            : QStringLiteral("CUPS_SERVER names %1, where no CUPS server listens: start it with "
                             "scripts/cups-server.sh start RUNDIR.").arg(server);
        return p;
    }
    p.found = true;
    return p;
}

} // namespace testsupport
