#include "privateserver.h"

#include "process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {
QString scriptsFolder()
{
    // A suite run from another checkout finds that checkout's scripts.
    const QString source = qEnvironmentVariable("SHOP_SOURCE_DIR");
    return source.isEmpty() ? QStringLiteral(SHOP_SCRIPTS_DIR) : source + QStringLiteral("/scripts");
}
} // namespace

PrivateServer::PrivateServer(QString script, const QString &folderPrefix)
    : m_script(scriptsFolder() + QLatin1Char('/') + script),
      m_dir(QDir::tempPath() + QLatin1Char('/') + folderPrefix + QStringLiteral("-XXXXXX"))
{
    // Under root the servers run as postgres or lp, which must reach the
    // folder; QTemporaryDir makes it private to its owner.
    if (m_dir.isValid())
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeGroup | QFile::ExeOther
                                                | QFile::ReadGroup | QFile::ReadOther);
}

PrivateServer::~PrivateServer()
{
    QString ignored;
    if (m_started)
        runScript(QStringLiteral("stop"), {}, &ignored);
}

bool PrivateServer::runScript(const QString &command, const QStringList &extra, QString *error, QString *output)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the server: %1").arg(m_dir.errorString());
        return false;
    }
    // Through bash, so a checkout without execute bits works too (both
    // scripts are plain sh or bash).
    const RunResult r = run(QStringLiteral("bash"), QStringList{m_script, command, m_dir.path()} + extra, {}, 120000);
    if (!r.ok()) {
        *error = QStringLiteral("%1 %2: %3").arg(QFileInfo(m_script).fileName(), command, r.output().trimmed());
        return false;
    }
    if (output)
        *output = r.out;
    return true;
}

bool PrivateServer::startScript(const QStringList &extra, QString *error)
{
    // Counted as started before it answers: a half-started server is
    // stopped on destruction too.
    m_started = true;
    return runScript(QStringLiteral("start"), extra, error);
}

bool PrivateServer::stop(QString *error)
{
    return runScript(QStringLiteral("stop"), {}, error);
}

} // namespace testsupport
