#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

/// Sets or clears environment variables of this process and puts back what
/// was there when it is destroyed (in reverse order, so a name changed twice
/// ends as it began).
class EnvOverride
{
public:
    EnvOverride() = default;
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;
    ~EnvOverride();

    void set(const char *name, const QByteArray &value);
    void set(const char *name, const QString &value) { set(name, value.toLocal8Bit()); }
    void unset(const char *name);

private:
    void remember(const char *name);
    struct Saved { QByteArray name; QByteArray value; bool wasSet; };
    QList<Saved> m_saved;
};

/// A private HOME for the process, so CUPS user defaults (~/.cups/lpoptions)
/// and anything else a program keeps under HOME never reach the real user's.
/// LPDEST and PRINTER are cleared too: libcups prefers them to lpoptions, so
/// a developer's own default printer would leak into the suite.
///
/// libcups reads HOME once, at its first call in the process: create this
/// before anything talks to CUPS (initTestCase, or a member of the test
/// object).
class IsolatedHome
{
public:
    IsolatedHome();
    IsolatedHome(const IsolatedHome &) = delete;
    IsolatedHome &operator=(const IsolatedHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    /// ~/.cups/lpoptions, where lpoptions -d and the printer list write the
    /// user's default printer and options.
    QString lpoptionsPath() const;
    /// Forgets the user's default printer and options (call it in init()).
    void clearCupsUserDefaults() const;

private:
    QTemporaryDir m_dir;
    EnvOverride m_env;
};

} // namespace testsupport
