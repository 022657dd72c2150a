#include "drivercache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <cups/cups.h>

#include <ctime>
#include <mutex>

namespace plist {

namespace {

struct DriverOptions
{
    qint64 configChangeTime = 0;
    bool hasPpd = false;
    PpdOption pageSize, inputSlot, duplex, colorModel, resolution, quality;
};

QHash<QString, DriverOptions> &driverCache()
{
    static QHash<QString, DriverOptions> cache;
    return cache;
}

std::mutex &driverCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString cacheKey(const QString &queue)
{
    return QString::fromUtf8(cupsServer()) + QLatin1Char('\n') + queue;
}

// The time has whole seconds: a change within the current second may not
// have moved it yet, so options read then are not trusted later. "Now" is
// the server's clock when it says it: ours may run ahead of a print
// server's, and a change made in the same second would then be missed.
// A server that does not report the change time gets no caching at all.
bool trustworthy(const QueueModel &m)
{
    const qint64 now = m.serverTime > 0 ? m.serverTime : qint64(time(nullptr));
    return m.configChangeTime > 0 && m.configChangeTime < now - 1;
}

// Driver options also outlive the process, so a program that starts and
// lists the printers does not wait for every driver file again.
QString diskCachePath(const QString &key)
{
    static const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                               + QStringLiteral("/drycleaning/plistctl-drivers");
    return dir + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".drv");
}

// 2: options carry the driver's own option keyword.
constexpr qint32 kDiskCacheVersion = 2;

QDataStream &operator<<(QDataStream &out, const PpdOption &o)
{
    out << o.keyword << o.defaultChoice << qint32(o.choices.size());
    for (const PpdChoice &c : o.choices)
        out << c.keyword << c.text;
    return out;
}

QDataStream &operator>>(QDataStream &in, PpdOption &o)
{
    qint32 count = 0;
    in >> o.keyword >> o.defaultChoice >> count;
    o.choices.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PpdChoice c;
        in >> c.keyword >> c.text;
        o.choices.append(c);
    }
    return in;
}

bool readDiskCache(const QString &key, DriverOptions *options)
{
    QFile file(diskCachePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    qint32 version = 0;
    QString storedKey;
    DriverOptions o;
    in >> version;
    if (version != kDiskCacheVersion)
        return false;
    in >> storedKey >> o.configChangeTime >> o.hasPpd >> o.pageSize >> o.inputSlot >> o.duplex >> o.colorModel
        >> o.resolution >> o.quality;
    if (in.status() != QDataStream::Ok || storedKey != key)
        return false;
    *options = std::move(o);
    return true;
}

void writeDiskCache(const QString &key, const DriverOptions &o)
{
    const QString path = diskCachePath(key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return; // a cache that cannot be written only costs time
    QDataStream out(&file);
    out << kDiskCacheVersion << key << o.configChangeTime << o.hasPpd << o.pageSize << o.inputSlot << o.duplex
        << o.colorModel << o.resolution << o.quality;
    file.commit();
}

} // namespace

bool driverFromCache(QueueModel &m)
{
    if (!trustworthy(m))
        return false;
    const QString key = cacheKey(m.name);
    DriverOptions o;
    {
        std::lock_guard lock(driverCacheMutex());
        const auto it = driverCache().constFind(key);
        if (it != driverCache().constEnd())
            o = *it;
    }
    if (o.configChangeTime != m.configChangeTime) {
        if (!readDiskCache(key, &o) || o.configChangeTime != m.configChangeTime)
            return false;
        std::lock_guard lock(driverCacheMutex());
        driverCache().insert(key, o);
    }
    m.hasPpd = o.hasPpd;
    m.pageSize = o.pageSize;
    m.inputSlot = o.inputSlot;
    m.duplex = o.duplex;
    m.colorModel = o.colorModel;
    m.resolution = o.resolution;
    m.quality = o.quality;
    return true;
}

void rememberDriver(const QueueModel &m)
{
    const QString key = cacheKey(m.name);
    const DriverOptions o{m.configChangeTime, m.hasPpd, m.pageSize, m.inputSlot, m.duplex,
                          m.colorModel, m.resolution, m.quality};
    {
        std::lock_guard lock(driverCacheMutex());
        driverCache().insert(key, o);
    }
    if (trustworthy(m))
        writeDiskCache(key, o);
}

void forgetDriver(const QString &queue)
{
    const QString key = cacheKey(queue);
    {
        std::lock_guard lock(driverCacheMutex());
        driverCache().remove(key);
    }
    QFile::remove(diskCachePath(key));
}

} // namespace plist
