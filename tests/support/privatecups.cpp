/*
 * Runs a private cupsd through the shared server script runner and derives client paths from its
 * run folder. exportTo and processEnvironment hand the socket path as CUPS_SERVER to this process
 * or to a child.
 */
#include "privatecups.h"

#include "environment.h"

namespace testsupport {

PrivateCups::PrivateCups() : PrivateServer(QStringLiteral("cups-server.sh"), QStringLiteral("shopcups")) {}

bool PrivateCups::start(QString *error, Queues queues)
{
    // None passes --no-queues; Standard passes no extra arguments.
    return startScript(queues == Queues::None ? QStringList{QStringLiteral("--no-queues")} : QStringList{}, error);
}

QString PrivateCups::socketPath() const
{
    return runFolder() + QStringLiteral("/cups/run/cups.sock");
}

QString PrivateCups::outputFolder() const
{
    return runFolder() + QStringLiteral("/cups/out");
}

void PrivateCups::exportTo(EnvOverride &env) const
{
    env.set("CUPS_SERVER", socketPath());
}

QProcessEnvironment PrivateCups::processEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert replaces any CUPS_SERVER inherited from this process.
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    return env;
}

} // namespace testsupport
