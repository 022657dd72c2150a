#include "privatepostgres.h"

namespace testsupport {

PrivatePostgres::PrivatePostgres() : PrivateServer(QStringLiteral("pg-server.sh"), QStringLiteral("shoppg")) {}

PostgresEndpoint PrivatePostgres::endpoint() const
{
    // The script's fixed port and user: it listens on a socket folder of its
    // own, so the same port never clashes with the shared server.
    PostgresEndpoint e;
    e.host = runFolder() + QStringLiteral("/pgsock");
    e.port = 55432;
    e.user = QStringLiteral("shop");
    return e;
}

} // namespace testsupport
