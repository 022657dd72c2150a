/*
 * Implements the per-user registry store on the regfile text format. Every query loads and parses
 * the whole file afresh. Every change goes through update, which takes a lock file, loads, lets a
 * lambda edit the parsed File, and saves only when the lambda reports Change::Made. save writes
 * through QSaveFile, so the old file is replaced only on commit, after the old file's owner and
 * mode have been copied onto the new one. Name checks run before the lock is taken, so a refused
 * name never touches the file.
 */
#include "registrystore.h"

#include "registryfile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace shop {

RegistryStore::RegistryStore(QString filePath) : m_path(std::move(filePath)) {}

QString RegistryStore::userFilePath()
{
    // An explicit file path wins over the XDG location; a set but empty variable counts as unset
    // and falls through.
    const QByteArray env = qgetenv("SHOP_REGISTRY_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config, so with a home of /home/a the
    // store is /home/a/.config/drycleaning/registry.txt.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/drycleaning/registry.txt");
}

RegistryStore RegistryStore::user() { return RegistryStore(userFilePath()); }

bool RegistryStore::load(regfile::File &file) const
{
    m_error.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        // A missing file is not an error: it reads as an empty registry, so a first run sees no
        // keys instead of a failure. An existing file that cannot be opened, for example for lack
        // of permission, does fail.
        if (!f.exists()) {
            file = regfile::File();
            return true; // an empty registry
        }
        m_error = QStringLiteral("cannot read %1: %2").arg(m_path, f.errorString());
        return false;
    }
    QString why;
    if (!regfile::parse(f.readAll(), file, &why)) {
        // parse reports "line N: what", so the path is put in front to tell which file is damaged.
        m_error = m_path + QLatin1Char(' ') + why;
        return false;
    }
    return true;
}

bool RegistryStore::save(const regfile::File &file)
{
    auto failed = [this](const QString &why) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_path, why);
        return false;
    };
    // The new file replaces the old one by rename, so it must carry the old
    // one's owner and mode: root changing a clerk's setting must leave the
    // clerk able to read it.
    struct stat old {};
    // stat must run before QSaveFile opens, while m_path still names the old file; existed also
    // decides whether owner and mode are copied at all, so a first write keeps whatever the new
    // file was created with.
    const bool existed = ::stat(QFile::encodeName(m_path).constData(), &old) == 0;
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return failed(f.errorString());
    const QByteArray text = regfile::serialise(file);
    if (f.write(text) != text.size())
        return failed(f.errorString());
    if (existed) {
        struct stat now {};
        if (::fstat(f.handle(), &now) != 0)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
        // fchown is attempted only when uid or gid differ, so a user rewriting their own file
        // never needs the right to change ownership.
        if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(f.handle(), old.st_uid, old.st_gid) != 0) {
            // Renaming would hand the file to us; better to write nothing.
            return failed(QStringLiteral("cannot keep its owner (uid %1, gid %2): %3")
                              .arg(old.st_uid).arg(old.st_gid).arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits that st_mode also carries. This runs after fchown because a change of
        // owner may clear setuid and setgid bits.
        if (::fchmod(f.handle(), old.st_mode & 07777) != 0)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Until commit renames the temporary file over m_path, the old file stays whole; returning
    // earlier leaves it untouched.
    if (!f.commit())
        return failed(f.errorString());
    return true;
}

// Read, change and write under the lock, so a change made by another
// program between our read and our rename is never overwritten.
template<typename Edit>
bool RegistryStore::update(Edit edit)
{
    m_error.clear();
    // The directory must exist before either the lock file or the saved file can be created on a
    // first run; a failure here shows up at tryLock or save.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Waits up to kLockWaitMs (10 s) for another holder to finish before giving up.
    if (!lock.tryLock(kLockWaitMs)) {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        // LockFailedError means another process still holds the lock, so its application name and
        // pid go into the message; any other error is reported as a lock-file problem.
        m_error = lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("%1 is being changed by another program (%2, pid %3); try again").arg(m_path, app).arg(pid)
            : QStringLiteral("cannot lock %1.lock: %2").arg(m_path,
                  lock.error() == QLockFile::PermissionError ? QStringLiteral("permission denied") : QStringLiteral("unknown error"));
        return false;
    }
    regfile::File file;
    if (!load(file))
        return false;
    // Failed keeps whatever m_error the edit set; None returns true without writing, so the file
    // stays as it was; Made saves while the lock is still held, because the lock is released only
    // when this function returns.
    switch (edit(file)) {
    case Change::Failed: return false;
    case Change::None: return true;
    case Change::Made: return save(file);
    }
    return false;
}

bool RegistryStore::keyExists(const QString &key) const
{
    regfile::File file;
    // A load failure reads as "absent"; only lastError tells the two cases apart.
    return load(file) && file.find(regfile::normaliseKey(key));
}

bool RegistryStore::createKey(const QString &key)
{
    const QString name = regfile::normaliseKey(key);
    const QString problem = regfile::keyNameProblem(name);
    if (!problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    return update([&](regfile::File &file) {
        Change made = Change::None;
        // Parents exist as keys too, as they would in the desktop registry.
        QString path;
        // For "A\B\C" this checks "A", then "A\B", then "A\B\C", adding each missing one in that
        // order, so parents come before children in the file. If all of them exist, None is
        // returned and nothing is written.
        for (const QString &part : name.split(QLatin1Char('\\'))) {
            path = path.isEmpty() ? part : path + QLatin1Char('\\') + part;
            if (!file.find(path)) {
                file.add(path);
                made = Change::Made;
            }
        }
        return made;
    });
}

bool RegistryStore::deleteKey(const QString &key)
{
    bool removed = false;
    const bool ok = update([&](regfile::File &file) {
        // Reports true only when at least one key went; a missing key gives false with lastError
        // left empty by update.
        removed = file.removeTree(regfile::normaliseKey(key)) > 0;
        return removed ? Change::Made : Change::None;
    });
    return ok && removed;
}

QStringList RegistryStore::keys() const
{
    regfile::File file;
    QStringList out;
    // Keys come in file order; a load failure gives an empty list that looks like an empty
    // registry apart from lastError.
    if (load(file))
        for (const auto &k : file.keys)
            out << k.name;
    return out;
}

QList<std::pair<QString, QString>> RegistryStore::values(const QString &key) const
{
    regfile::File file;
    QList<std::pair<QString, QString>> out;
    if (!load(file))
        return out;
    // Only the key path is normalised; the value name is passed to Key::find as given.
    if (const regfile::Key *k = file.find(regfile::normaliseKey(key)))
        for (const auto &v : k->values)
            out.append({v.name, v.data});
    return out;
}

QStringList RegistryStore::valueNames(const QString &key) const
{
    QStringList out;
    // Built from values, so the names come from one read of the file.
    for (const auto &v : values(key))
        out << v.first;
    return out;
}

std::optional<QString> RegistryStore::value(const QString &key, const QString &name) const
{
    regfile::File file;
    // std::nullopt covers a load failure, a missing key and a missing value alike.
    if (!load(file))
        return std::nullopt;
    regfile::Key *k = file.find(regfile::normaliseKey(key));
    const regfile::Value *v = k ? k->find(name) : nullptr;
    if (!v)
        return std::nullopt;
    return v->data;
}

bool RegistryStore::setValue(const QString &key, const QString &name, const QString &data)
{
    // The name is checked before locking, so a refused name costs no lock or read.
    const QString problem = regfile::valueNameProblem(name);
    if (!problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    return update([&](regfile::File &file) {
        regfile::Key *k = file.find(regfile::normaliseKey(key));
        // The key is not created here; a missing key fails and the message quotes the key as the
        // caller spelled it.
        if (!k) {
            m_error = QStringLiteral("key %1 does not exist").arg(key);
            return Change::Failed;
        }
        k->setValue(name, data);
        // Always Made, so writing the same data again still rewrites the file.
        return Change::Made;
    });
}

bool RegistryStore::deleteValue(const QString &key, const QString &name)
{
    bool removed = false;
    const bool ok = update([&](regfile::File &file) {
        regfile::Key *k = file.find(regfile::normaliseKey(key));
        // A missing key and a missing value both give false, without writing.
        removed = k && k->removeValue(name);
        return removed ? Change::Made : Change::None;
    });
    return ok && removed;
}

} // namespace shop
