#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

/// A throw-away server in a temporary folder of its own, started and
/// stopped by one of the project's scripts (scripts/pg-server.sh,
/// scripts/cups-server.sh), so a suite that stops its server never disturbs
/// the one the other suites share. Stopped and removed on destruction.
class PrivateServer
{
public:
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;
    virtual ~PrivateServer();

    /// The run folder the script keeps the server's files in.
    QString runFolder() const { return m_dir.path(); }
    /// Stops the server; it may be started again (a restart keeps its data).
    bool stop(QString *error);

protected:
    PrivateServer(QString script, const QString &folderPrefix);
    bool runScript(const QString &command, const QStringList &extra, QString *error, QString *output = nullptr);
    bool startScript(const QStringList &extra, QString *error);

private:
    QString m_script;
    QTemporaryDir m_dir;
    bool m_started = false;
};

} // namespace testsupport
