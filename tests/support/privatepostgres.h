#pragma once
#include "privateserver.h"
#include "sharedservers.h"

namespace testsupport {

/// A PostgreSQL cluster of the suite's own (scripts/pg-server.sh in a
/// temporary folder), for suites that stop, restart or break their server.
/// The cluster is created at the first start (a few seconds) and keeps its
/// data across stop and start.
///
///     testsupport::PrivatePostgres server;
///     QString error;
///     if (!server.start(&error))
///         TESTSUPPORT_SKIP_OR_FAIL_POSTGRES(error);
///     testsupport::EnvOverride env;
///     server.endpoint().exportTo(env);   // test shops now land on it
class PrivatePostgres : public PrivateServer
{
public:
    PrivatePostgres();
    bool start(QString *error) { return startScript({}, error); }
    /// The socket folder, port and user of this cluster.
    PostgresEndpoint endpoint() const;
};

} // namespace testsupport

/// After a failed start of a private server: fail when make test asked for
/// PostgreSQL (SHOP_REQUIRE_PG=1), else skip (no server binaries here).
#define TESTSUPPORT_SKIP_OR_FAIL_POSTGRES(error)                                                        \
    do {                                                                                                \
        if (qEnvironmentVariable("SHOP_REQUIRE_PG") == QLatin1String("1"))                              \
            QFAIL(qPrintable(error));                                                                   \
        QSKIP(qPrintable(error));                                                                       \
    } while (false)
