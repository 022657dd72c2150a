/*
 * Changes environment variables for a test and puts them back afterwards, and gives CUPS a private
 * home folder. EnvOverride records each name's prior state before changing it. IsolatedHome uses
 * one to point HOME at a temporary folder; being declared after the folder, it is destroyed first,
 * so HOME is restored before the folder goes.
 */
#include "environment.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace testsupport {

EnvOverride::~EnvOverride()
{
    // Reverse order applies the earliest record, which holds the true original, last.
    std::for_each(m_saved.crbegin(), m_saved.crend(), [](const Saved &s) {
        if (s.wasSet)
            qputenv(s.name.constData(), s.value);
        else
            qunsetenv(s.name.constData());
    });
}

void EnvOverride::remember(const char *name)
{
    // Each call appends a record, even for a repeated name.
    m_saved.append({QByteArray(name), qgetenv(name), qEnvironmentVariableIsSet(name)});
}

void EnvOverride::set(const char *name, const QByteArray &value)
{
    remember(name);
    qputenv(name, value);
}

void EnvOverride::unset(const char *name)
{
    remember(name);
    qunsetenv(name);
}

IsolatedHome::IsolatedHome() : m_dir(QDir::tempPath() + QStringLiteral("/shophome-XXXXXX"))
{
    // On an invalid folder nothing is overridden, and HOME stays the real one.
    if (!m_dir.isValid())
        return;
    QDir().mkpath(m_dir.filePath(QStringLiteral(".cups")));
    m_env.set("HOME", m_dir.path());
    m_env.unset("LPDEST");
    m_env.unset("PRINTER");
}

QString IsolatedHome::lpoptionsPath() const
{
    return m_dir.filePath(QStringLiteral(".cups/lpoptions"));
}

void IsolatedHome::clearCupsUserDefaults() const
{
    QFile::remove(lpoptionsPath());
    // Older CUPS versions read ~/.lpoptions as well.
    QFile::remove(m_dir.filePath(QStringLiteral(".lpoptions")));
}

} // namespace testsupport
