#pragma once
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

class EnvOverride;

/// Where a PostgreSQL server for the tests listens: a unix socket folder (or
/// a host name), a port and a user, as SHOP_PG_HOST, SHOP_PG_PORT and
/// SHOP_PG_USER name them.
struct PostgresEndpoint
{
    QString host;
    int port = 55432;
    QString user = QStringLiteral("shop");

    /// Points SHOP_PG_* of this process here for the life of env, so the
    /// code under test (test shops, the station) connects to this server.
    void exportTo(EnvOverride &env) const;
    /// This process's environment with SHOP_PG_* pointing here, for a child.
    QProcessEnvironment processEnvironment() const;
};

/// Whether a server the suite asked for is there, and what to tell the
/// developer when it is not. `required` comes from SHOP_REQUIRE_PG or
/// SHOP_REQUIRE_CUPS (make test sets both): absence is then a failure.
struct ServerPresence
{
    bool found = false;
    bool required = false;
    QString message;
};

/// The PostgreSQL server `make test` started (scripts/test-servers.sh):
/// SHOP_PG_HOST set and, when it is a socket folder, its socket there.
ServerPresence sharedPostgres();
PostgresEndpoint sharedPostgresEndpoint();

/// The CUPS server `make test` started: CUPS_SERVER set and, when it is a
/// domain socket, the socket there.
ServerPresence sharedCups();
QString sharedCupsServer();

} // namespace testsupport

/// In a test function: skip without the server, fail when it is required.
#define TESTSUPPORT_REQUIRE_SERVER(presenceExpr)                                                        \
    do {                                                                                                \
        const ::testsupport::ServerPresence presence_ = (presenceExpr);                                 \
        if (!presence_.found) {                                                                         \
            if (presence_.required)                                                                     \
                QFAIL(qPrintable(presence_.message));                                                   \
            QSKIP(qPrintable(presence_.message));                                                       \
        }                                                                                               \
    } while (false)

#define TESTSUPPORT_REQUIRE_POSTGRES() TESTSUPPORT_REQUIRE_SERVER(::testsupport::sharedPostgres())
#define TESTSUPPORT_REQUIRE_CUPS() TESTSUPPORT_REQUIRE_SERVER(::testsupport::sharedCups())
