#pragma once
#include "privateserver.h"

#include <QProcessEnvironment>

namespace testsupport {

class EnvOverride;

/// A cupsd of the suite's own (scripts/cups-server.sh in a temporary folder),
/// for suites that need an empty server, stop it, or must not see the shared
/// server's queues. Root has admin rights over its socket, other users not.
class PrivateCups : public PrivateServer
{
public:
    enum class Queues {
        Standard, ///< the script's test queues, including shop-label (kept in a file)
        None      ///< an empty server
    };

    PrivateCups();
    bool start(QString *error, Queues queues = Queues::None);
    /// The domain socket clients reach it on (the CUPS_SERVER value).
    QString socketPath() const;
    /// Where the shop-label queue keeps what it printed.
    QString outputFolder() const;

    /// Points CUPS_SERVER of this process here for the life of env. libcups
    /// reads CUPS_SERVER once per thread: do this before the first CUPS call,
    /// or call cupsSetServer(nullptr) afterwards.
    void exportTo(EnvOverride &env) const;
    /// This process's environment with CUPS_SERVER pointing here, for a child.
    QProcessEnvironment processEnvironment() const;
};

} // namespace testsupport
